// Phrase elements (b, span, font, ...), paragraphs, headings, dt and summary: the misnesting
// repairs, nested emphasis, stray paragraph ends and the blocks that end inline content.
#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "lexer/doctype.h"
#include "lexer/inline_stack.h"
#include "parser/parser.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// The versions struck from the candidates when a paragraph is kept inside an address.
constexpr VersionSet StrictVersions = Html40Strict | Html401Strict | Xhtml10Strict;

// Text nodes hold a half-open range of the lexer's buffer: with start 4 and end 9 the last byte is
// at 8. An empty range has no last byte and answers false.
bool endsInSpaceOrNewline(const TreeBuilder& b, const Node* text) {
    if (text->end <= text->start) return false;
    uint8_t last = b.lexer->textBuffer[text->end - 1];
    return last == ' ' || last == '\n';
}

bool selfOrAncestorIs(const Node* node, TagId id) { return tagIs(node, id) || hasAncestorId(node, id); }

void retag(Document* doc, Node* node, TagId id) {
    node->tag = lookupTagDef(doc, id);
    releaseElementName(doc, node);
    node->element = duplicateString(doc->treeAllocator, node->tag ? node->tag->name : nullptr);
}

}  // namespace

// <font><a href>t</a></font> becomes <a href><font>t</font></a>: the a takes the font's
// place and the font keeps the a's former children.
void swapFontAndAnchor(Node* font) {
    // The caller has checked that the a is the only child. It is unlinked first, while the font's
    // child pointers still describe it. The children moved up still name the a as parent until the
    // loop corrects them, and the a must be empty before it takes the font as its child.
    Node* anchor = font->firstChild;
    removeNode(anchor);
    font->firstChild = anchor->firstChild;
    font->lastChild = anchor->lastChild;
    for (Node* child = font->firstChild; child; child = child->next) child->parent = font;
    anchor->firstChild = anchor->lastChild = nullptr;
    insertAsParent(font, anchor);
}

bool anchorHoldsOnlyInlines(const Node* font) {
    if (!font->firstChild || font->firstChild != font->lastChild || !tagIs(font->firstChild, TagA)) return false;
    // A font holds no block: an anchor holding one keeps the font around it.
    for (const Node* child = font->firstChild->firstChild; child; child = child->next)
        if (isElement(child) && child->tag && !hasModel(child, ModelInline)) return false;
    return true;
}

void parseInline(TreeBuilder& b, Node* element, LexMode mode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    if (hasModel(element, ModelEmpty)) return;
    // An element written inside one of its own kind, and ins or del, get no entry of their
    // own on the inline stack; a re-opened one is represented by the entry it came from.
    bool ownEntry = element->implicit;
    if ((hasModel(element, ModelBlock) || tagIs(element, TagDt)) && !hasModel(element, ModelMixed)) {
        reopenInlines(doc, nullptr);
    } else if (hasModel(element, ModelInline)) {
        uint32_t entries = lexer->inlineStackCount;
        pushOpenInline(doc, element);
        ownEntry = ownEntry || lexer->inlineStackCount > entries;
    }
    OpenInlineScope openAround(lexer, hasModel(element, ModelMixed));  // menuitem, ins, del
    if (tagIs(element, TagNobr)) doc->advice.layoutAdvice |= 0x4;
    if (tagIs(element, TagFont)) doc->advice.layoutAdvice |= 0x8;

    LexMode textMode = mode == LexPreformatted ? LexPreformatted : LexMixed;
    // An element of mixed content holds blocks, except in preformatted text, where a block
    // would bring its line ends into the text: there the block ends it, as any other.
    const bool holdsBlocks = hasModel(element, ModelMixed) && textMode != LexPreformatted;
    Node* el = element;  // a heading split by a block goes on in a copy of itself
    // However the element ends, a font holding only an anchor goes inside it: a second run
    // would read the font closed by its own end tag, and swap them then.
    auto swapAnchorOut = [&] {
        if (holdsOnlyAnAnchor(el)) swapFontAndAnchor(el);
    };
    auto close = [&] {
        if (textMode != LexPreformatted) trimElementSpaces(b, el);
        swapAnchorOut();
    };
    auto continueIn = [&](Node* copy) {
        el = copy;
        setCurrentElement(b, copy);
    };

    // White space after a line break, and in an inline element of mixed content beside a
    // block it holds, is no content (it would end or begin a line): the line ends printed
    // there must not come back as spaces.
    bool afterBlock = false;
    for (Node* node; (node = nextToken(b, textMode));) {
        if (afterBlock && node->kind == TextNode && textMode != LexPreformatted) skipLeadingSpace(b, node);
        afterBlock = false;
        if (isEndTag(node) && sameTag(node->tag, el->tag)) {
            if (hasModel(el, ModelInline)) popOpenInline(doc, node);
            freeNode(doc, node);
            if (textMode != LexPreformatted) trimElementSpaces(b, el);
            swapAnchorOut();
            el->closed = true;
            trimElementSpaces(b, el);
            return;
        }
        // A re-opened element counts as written here: printed, it is written when read again.
        if (isStartTag(node) && sameTag(node->tag, el->tag) && !node->implicit &&
            hasModel(node, ModelInline) && !nestsFreely(node) && b.coerceEndtags && isOnInlineStack(doc, node)) {
            Node* last = el->lastChild;
            if (last && !node->attributes && isText(last) && !endsInSpaceOrNewline(b, last)) {
                // <b>bold<b> can only mean the end of the bold.
                report(doc, el, node, COERCE_TO_ENDTAG);
                node->kind = EndTagNode;
                unget(b);
                continue;
            }
            if (!(node->attributes && el->attributes)) report(doc, el, node, NESTED_EMPHASIS);
        } else if (isStartTag(node) && tagIs(node, TagQ) && isOnInlineStack(doc, node)) {
            if (apparentVersion(doc) != Html5) report(doc, el, node, NESTED_QUOTATION);
        }
        if (node->kind == TextNode) {
            if (textMode != LexPreformatted) collapseWithPrevious(b, el, node);
            if (node->start < node->end)
                insertAtEnd(el, node);
            else
                freeNode(doc, node);
            continue;
        }
        if (placeMiscNode(b, el, node)) continue;
        if (!node->tag) {
            discardToken(b, el, node);
            continue;
        }
        if (tagIs(node, TagHtml)) {
            if (isEndTag(node)) {
                unget(b);
                close();
                return;
            }
            if (isElement(node)) {
                discardToken(b, el, node);
                continue;
            }
        }
        if (isStartTag(node) && tagIs(node, TagP)) {
            if (textMode == LexPreformatted || selfOrAncestorIs(el, TagDt)) {
                // A paragraph cannot stand here: a line break does, and the change is told.
                Node* described = inferElement(doc, TagBr);
                report(doc, node, described, REPLACING_ELEMENT);
                freeNode(doc, described);
                retag(doc, node, TagBr);
                trimBeforeBreak(b, el);
                insertAtEnd(el, node);
                continue;
            }
            if (hasAncestorId(el, TagAddress)) {
                removeVersions(b, StrictVersions);
                insertAtEnd(el, node);
                // The paragraph stands inside the inline elements open around it: it
                // re-opens none of them (each run would nest them once more).
                OpenInlineScope openAround(lexer, true);
                runParser(b, ParseInline, node, textMode);
                afterBlock = true;  // the line end after it is no content
                continue;
            }
        }
        if (tagIs(node, TagParam)) {
            discardToken(b, el, node);
            continue;
        }
        if (isEndTag(node)) {
            if (tagIs(node, TagBr)) {
                node->kind = StartTagNode;  // </br> stands for a line break
            } else if (tagIs(node, TagP) && !hasAncestorId(el, TagP)) {
                // A stray paragraph end becomes a line break, followed by a second one.
                coerceNode(doc, node, TagBr, false, false);
                trimBeforeBreak(b, el);
                insertAtEnd(el, node);
                insertAtEnd(el, inferElement(doc, TagBr));
                continue;
            } else if (hasModel(node, ModelInline) && !tagIs(node, TagA) && !hasModel(node, ModelObject) &&
                       hasModel(el, ModelInline) && (ownEntry || !hasAncestorTag(el, node->tag))) {
                // Misnested inline end tag: <b><i>x</b>. An element without an entry of its
                // own has none to swap: the end tag of an element around it ends it below,
                // and goes on to that element.
                if (!tagIs(el, TagA) && !sameTag(node->tag, el->tag) && isOnInlineStack(doc, el) &&
                    isOnInlineStack(doc, node) && swapInlineEntries(doc, el, node)) {
                    report(doc, el, node, NON_MATCHING_ENDTAG);
                    unget(b);
                    reopenInlinesFrom(doc, nullptr, el);
                    close();
                    return;
                }
                popOpenInline(doc, el);
                if (!tagIs(el, TagA)) {
                    report(doc, el, node, NON_MATCHING_ENDTAG);
                    freeNode(doc, node);
                    close();
                    return;
                }
                discardToken(b, el, node);
                continue;
            } else if (lexer->movedFromTable && (hasModel(node, ModelTable) || tagIs(node, TagTable))) {
                unget(b);
                trimElementSpaces(b, el);
                swapAnchorOut();
                return;
            }
        }
        if (isHeading(node) && isHeading(el)) {
            if (sameTag(node->tag, el->tag)) {
                report(doc, el, node, NON_MATCHING_ENDTAG);
                freeNode(doc, node);
            } else {
                report(doc, el, node, MISSING_ENDTAG_BEFORE);
                unget(b);
            }
            close();
            return;
        }
        if (tagIs(node, TagA) && !node->implicit && selfOrAncestorIs(el, TagA)) {
            if (isEndTag(node) || node->attributes || !b.coerceEndtags) {
                unget(b);
                report(doc, el, node, MISSING_ENDTAG_BEFORE);
                close();
                return;
            }
            node->kind = EndTagNode;
            report(doc, el, node, COERCE_TO_ENDTAG);
            unget(b);
            continue;
        }
        if (isHeading(el) && (tagIs(node, TagCenter) || tagIs(node, TagDiv))) {
            if (!isElement(node)) {
                discardToken(b, el, node);
                continue;
            }
            report(doc, el, node, TAG_NOT_ALLOWED_IN);
            if (!canNestChild(b)) {  // too deep to wrap: the enclosing block takes it
                unget(b);
                close();
                return;
            }
            if (!el->firstChild) {
                insertAsParent(el, node);
                setCurrentElement(b, el);
                continue;
            }
            insertAfter(el, node);
            if (textMode != LexPreformatted) trimElementSpaces(b, el);
            Node* copy = cloneNode(doc, el, CopyIds::Drop);
            insertAtEnd(node, copy);
            continueIn(copy);
            continue;
        }
        if (tagIs(node, TagHr) && (isHeading(el) || tagIs(el, TagDt))) {
            if (!isElement(node)) {
                discardToken(b, el, node);
                continue;
            }
            report(doc, el, node, TAG_NOT_ALLOWED_IN);
            Node* placed = node;
            if (tagIs(el, TagDt)) {  // a rule in a term goes into a description of its own
                placed = inferElement(doc, TagDd);
                insertAtEnd(placed, node);
            }
            if (!el->firstChild) {
                insertBefore(el, placed);
                continue;
            }
            insertAfter(el, placed);
            if (textMode != LexPreformatted || tagIs(el, TagDt)) trimElementSpaces(b, el);
            Node* copy = cloneNode(doc, el, CopyIds::Drop);
            insertAfter(placed, copy);
            continueIn(copy);
            continue;
        }
        if (isEndTag(node) && hasAncestorTag(el, node->tag)) {
            if (!hasOptionalEnd(el) && !el->implicit) report(doc, el, node, MISSING_ENDTAG_BEFORE);
            if (isTopOfInlineStack(doc, el, node)) popOpenInline(doc, el);
            unget(b);
            close();
            return;
        }
        if (!hasModel(node, ModelInline) && !holdsBlocks && !(tagIs(node, TagMeta) && tagIs(el, TagSpan))) {
            if (isEndTag(node)) {
                discardToken(b, el, node);
                continue;
            }
            if (selfOrAncestorIs(el, TagDatalist))
                removeVersions(b, Html5 | Xhtml5);
            else if (!hasOptionalEnd(el))
                report(doc, el, node, MISSING_ENDTAG_BEFORE);
            if (hasModel(node, ModelHead) && !hasModel(node, ModelBlock)) {
                moveElementToHead(b, el, node);
                continue;
            }
            if (tagIs(el, TagA) && isHeading(node) && !el->firstChild) {
                // The empty anchor goes; it stays on the inline stack and is re-opened
                // inside the heading.
                unget(b);
                removeNode(el);
                freeNode(doc, el);
                return;
            }
            if (tagIs(el, TagA)) popOpenInline(doc, el);
            unget(b);
            close();
            return;
        }
        // An element of mixed content holds blocks, not the parts of lists and tables: an
        // item or a cell ends it where its list or table is open around it, and gets a list
        // or table of its own where none is (as in a block), unless the element stands in a
        // list (<ul><del><li>).
        if (holdsBlocks && isElement(node) && !hasModel(node, ModelInline | ModelBlock) &&
            hasModel(node, ModelList | ModelDefList | ModelTable | ModelRow | ModelRowGroup) &&
            parserOf(el->parent) != ParseList && !tagIs(el->parent, TagDl)) {
            bool list = hasModel(node, ModelList), defList = hasModel(node, ModelDefList);
            bool open = list      ? hasAncestorId(el, TagLi)
                        : defList ? hasAncestorId(el, TagDd) || hasAncestorId(el, TagDt) || hasAncestorId(el, TagDl)
                                  : lexer->movedFromTable || hasAncestorId(el, TagTable);
            if (open) {
                report(doc, el, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                close();
                return;
            }
            if (canNestChild(b)) {
                unget(b);
                node = inferElement(doc, list ? TagUl : defList ? TagDl : TagTable);
                if (list) decorateInferredList(b, node);
            }
        }
        if (isElement(node)) {
            if (node->implicit) report(doc, el, node, INSERTING_TAG);
            bool block = !hasModel(node, ModelInline) && holdsBlocks;
            bool lineBreak = tagIs(node, TagBr);
            if (lineBreak) trimBeforeBreak(b, el);
            if (block) dropSpaceBeforeBlock(b, el);
            insertAtEnd(el, node);
            parseElementContent(b, node, textMode);  // may free the node (an empty anchor)
            afterBlock = block || lineBreak;  // a line starts after either
            continue;
        }
        discardToken(b, el, node);
    }
    // The end of the input closes the element as its end tag would: with the same
    // treatment of the spaces at its edges, or the output would change when read again.
    close();
    if (!hasOptionalEnd(el)) report(doc, el, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace vesk
