// Block containers (div, blockquote, form, li, td, object, the sectioning elements, and a
// under the HTML5 reading) and void elements.
#include <cstring>

#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "lexer/inline_stack.h"
#include "parser/parser.h"
#include "tree/document_record.h"
#include "vesk/options.h"
#include "dictionaries/style_rules.h"

namespace vesk {

namespace {

// Text placed directly in a container accepted by isStrictOnlyContainer makes parseBlock pass this
// set to removeVersions.
constexpr VersionSet StrictVersions = Html40Strict | Html401Strict | Xhtml10Strict;
constexpr const char* InferredListStyle = "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex";

// An object-like element opens a frame of the inline stack: inline elements left open
// outside it are not re-opened inside. Every exit of the parser restores the frame.
struct InlineFrame {
    // Null while no frame is open, which turns popAll and close into no-ops.
    Lexer* lexer = nullptr;
    uint32_t savedBase = 0;
    void open(Lexer* lx) {
        lexer = lx;
        savedBase = lx->inlineStackBase;
        // Raising the base to the current count makes the frame start empty. With base 2 and count
        // 5 the base becomes 5, popAll later cuts back to 5, and close restores 2.
        lx->inlineStackBase = lx->inlineStackCount;
    }
    // Pops what was opened inside the frame.
    void popAll(Document* doc) {
        if (lexer) popInlineStackTo(doc, lexer->inlineStackBase);
    }
    void close() {
        if (!lexer) return;
        // The base must not exceed the count, so if the stack has shrunk below the saved base, the
        // count is used: saved 4 with 3 entries left gives 3.
        lexer->inlineStackBase = savedBase < lexer->inlineStackCount ? savedBase : lexer->inlineStackCount;
        // Clearing the pointer lets an exit close the frame early, before trimming, without the
        // destructor restoring it a second time.
        lexer = nullptr;
    }
    ~InlineFrame() { close(); }
};

}  // namespace

void decorateInferredList(TreeBuilder& b, Node* list) {
    if (!b.decorateInferredUl) return;
    // Cleaning turns every style into a class anyway; the rule is made at once.
    if (b.clean)
        addStyleClass(b.doc, list, InferredListStyle);
    else
        addStyleProperty(b.doc, list, InferredListStyle);
}

void parseEmpty(TreeBuilder& b, Node* element, LexMode mode) {
    if (!b.lexer->isXhtml) return;
    // The token after the element is read as its parent reads what follows an inline
    // element: the space between two images is content, not white space to skip.
    if (mode == LexSkipWhitespace && hasModel(element, ModelInline)) mode = LexMixed;
    Node* node = nextToken(b, mode);
    if (!node) return;
    if (isEndTag(node) && sameTag(node->tag, element->tag))
        freeNode(b.doc, node);
    else
        unget(b);
}

void parseBlock(TreeBuilder& b, Node* element, LexMode mode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    if (hasModel(element, ModelEmpty)) return;
    if (tagIs(element, TagForm) && hasAncestorId(element, TagForm)) report(doc, element, nullptr, ILLEGAL_NESTING);

    bool object = hasModel(element, ModelObject);
    InlineFrame frame;
    if (object) frame.open(lexer);
    bool mixed = hasModel(element, ModelMixed);
    // An inline-level element (an a, a map, a button read as HTML 4) stands inside the
    // inline elements open where it is: they are not re-opened inside it.
    bool inlineLevel = hasModel(element, ModelInline);
    // With a token pushed back for it (the item a list inferred for an a), that token comes
    // first: the re-opening waits for the first inline content, which it then precedes,
    // instead of landing inside that token.
    if (!inlineLevel && !lexer->pushed) reopenInlines(doc, nullptr);
    OpenInlineScope openAround(lexer, inlineLevel);

    // In preformatted content (a link or an object in a pre) text stays as written, in the
    // element and in what it holds, as the pre's own text does.
    const bool preformatted = mode == LexPreformatted;
    LexMode textMode = LexSkipWhitespace;
    if (preformatted)
        textMode = LexPreformatted;
    else if (isPlainInline(element))
        textMode = mode == LexSkipWhitespace ? LexMixed : mode;
    const LexMode afterText = preformatted ? LexPreformatted : LexMixed;
    bool reopen = true;
    bool afterBlock = false;  // the last child placed is a break, or a block in a plain inline element
    bool optional = hasOptionalEnd(element);

    // Leaving as at end of input: the element was not closed by its own end tag.
    auto endUnclosed = [&](Node* token) {
        if (!optional) report(doc, element, token, MISSING_ENDTAG_FOR);
        if (object) frame.popAll(doc);
        frame.close();
        trimElementSpaces(b, element);
    };

    for (Node* node; (node = nextToken(b, textMode));) {
        if (isEndTag(node) && node->tag &&
            (sameTag(node->tag, element->tag) || (element->formerTag && node->tag->id == element->formerTag))) {
            freeNode(doc, node);
            if (object) frame.popAll(doc);
            frame.close();
            element->closed = true;
            trimElementSpaces(b, element);
            return;
        }
        if (tagIs(node, TagHtml) || tagIs(node, TagHead) || tagIs(node, TagBody)) {
            if (isElement(node)) report(doc, element, node, DISCARDING_UNEXPECTED);
            mergeRepeatedStartTag(b, node);
            freeNode(doc, node);
            continue;
        }
        if (isEndTag(node)) {
            if (!node->tag) {
                discardToken(b, element, node);
                continue;
            }
            if (tagIs(node, TagBr)) {
                node->kind = StartTagNode;
            } else if (tagIs(node, TagP)) {
                node->kind = StartEndTagNode;
                node->implicit = true;
            } else if (hasAncestorTag(element, node->tag)) {
                unget(b);
                endUnclosed(node);
                return;
            } else if (lexer->movedFromTable && (hasModel(node, ModelTable) || tagIs(node, TagTable))) {
                unget(b);
                trimElementSpaces(b, element);
                return;
            }
        }
        if (node->kind == TextNode) {
            if (afterBlock) {
                // The line end printed after the block is no content: a plain inline
                // element reads on in LexMixed, so that the space before its end tag stays.
                skipLeadingSpace(b, node);
                // A space alone goes, and the text after a comment that follows it still
                // starts the line.
                if (node->start == node->end) {
                    freeNode(doc, node);
                    continue;
                }
                afterBlock = false;
            }
            if (reopen) {
                reopen = false;
                if (!mixed && reopenInlines(doc, node) > 0) continue;
            }
            if (textMode != LexPreformatted) {
                collapseWithPrevious(b, element, node);
                if (node->start == node->end) {
                    freeNode(doc, node);
                    continue;
                }
            }
            insertAtEnd(element, node);
            textMode = afterText;
            if (isStrictOnlyContainer(element)) removeVersionsAsRead(b, StrictVersions);
            continue;
        }
        if (placeMiscNode(b, element, node)) continue;
        if (tagIs(node, TagParam) || tagIs(node, TagArea)) {
            bool fits = isElement(node) && (tagIs(node, TagParam) ? hasModel(element, ModelParam) : tagIs(element, TagMap));
            if (fits)
                insertAtEnd(element, node);
            else
                discardToken(b, element, node);
            continue;
        }

        // A token without a tag (an unknown element, a doctype, a second XML declaration)
        // is no block that could end the element: it is discarded where it is.
        if (!node->tag) {
            discardToken(b, element, node);
            continue;
        }

        if (!hasModel(node, ModelInline)) {
            if (isEndTag(node)) {
                if (tagIs(node, TagForm)) doc->advice.formAdvice |= 0x1;
                discardToken(b, element, node);
                continue;
            }
            if (tagIs(element, TagLi) && (tagIs(node, TagFrame) || tagIs(node, TagFrameset) ||
                                          tagIs(node, TagOptgroup) || tagIs(node, TagOption))) {
                discardToken(b, element, node);
                continue;
            }
            if (tagIs(element, TagTd) || tagIs(element, TagTh)) {
                if (hasModel(node, ModelHead)) {
                    moveElementToHead(b, element, node);
                    continue;
                }
                TagId wrapper = hasModel(node, ModelList) ? TagUl : hasModel(node, ModelDefList) ? TagDl : TagUnknown;
                if (wrapper != TagUnknown && canNestChild(b)) {
                    unget(b);
                    node = inferElement(doc, wrapper);
                    if (wrapper == TagUl) decorateInferredList(b, node);
                    lexer->barBlocks = true;
                }
                if (!hasModel(node, ModelBlock) && wrapper == TagUnknown) {
                    unget(b);
                    frame.close();
                    trimElementSpaces(b, element);
                    return;
                }
            } else if (!hasModel(node, ModelBlock)) {
                if (hasModel(node, ModelHead)) {
                    moveElementToHead(b, element, node);
                    continue;
                }
                Node* cell = element->parent;
                if (tagIs(element, TagForm) && cell && tagIs(cell, TagTd) && cell->implicit) {
                    if (tagIs(node, TagTd)) {
                        discardToken(b, element, node);
                        continue;
                    }
                    if (tagIs(node, TagTh)) {
                        discardToken(b, element, node);
                        cell->tag = lookupTagDef(doc, TagTh);
                        releaseElementName(doc, cell);
                        cell->element = duplicateString(doc->treeAllocator, "th");
                        continue;
                    }
                }
                // The token ends the element.
                TagId wrapper = TagUnknown;
                // An item ends the item it is met in, in a list or not, as a browser ends
                // it: a list inferred inside a stray item would nest the next item in it,
                // which the item's end tag left out (omit-optional-tags) would not say.
                if (hasModel(node, ModelList)) {
                    if (parserOf(element->parent) != ParseList && !tagIs(element, TagLi)) wrapper = TagUl;
                } else if (hasModel(node, ModelDefList)) {
                    if (!tagIs(element->parent, TagDl) && !hasModel(element, ModelDefList)) wrapper = TagDl;
                } else if (hasModel(node, ModelTable | ModelRow)) {
                    // Inside a table a row or cell ends the block and goes to the table's
                    // own parsers; only outside one does it need a table of its own.
                    if (!lexer->movedFromTable && !hasAncestorId(element, TagTable)) wrapper = TagTable;
                }
                if (wrapper != TagUnknown && !canNestChild(b)) {
                    // Too deep for a wrapper to take the token: it stays here, unparsed.
                    insertAtEnd(element, node);
                    parseElementContent(b, node, LexSkipWhitespace);
                    continue;
                }
                if (!optional && !element->implicit) report(doc, element, node, MISSING_ENDTAG_BEFORE);
                if (!b.omitOptionalTags && optional) report(doc, element, node, MISSING_ENDTAG_OPTIONAL);
                unget(b);
                if (wrapper == TagUnknown) {
                    if (object && !hasModel(node, ModelList | ModelDefList | ModelTable | ModelRow)) frame.popAll(doc);
                    frame.close();
                    // Content moved out of a table ends here too: its edge spaces go out of
                    // it as where its end tag ends it, as they do when the output is read.
                    trimElementSpaces(b, element);
                    return;
                }
                node = inferElement(doc, wrapper);
                if (wrapper == TagUl) decorateInferredList(b, node);
            } else if (lexer->barBlocks) {
                if (!optional) report(doc, element, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                frame.close();
                trimElementSpaces(b, element);
                return;
            }
        }

        // Placing an element token.
        if (tagIs(node, TagA) && !node->implicit && (tagIs(element, TagA) || hasAncestorId(element, TagA))) {
            if (isEndTag(node) || node->attributes || !b.coerceEndtags) {
                if (!tagIs(element, TagA)) {
                    // A link's start tag in a block inside a link goes, and what follows it
                    // stays where it stands: ending the block would move it out of its
                    // item, cell or division without a word, into the same outer link.
                    const bool startTag = !isEndTag(node);
                    discardToken(b, element, node);
                    if (startTag) continue;
                } else {
                    report(doc, element, node, MISSING_ENDTAG_BEFORE);
                    unget(b);
                }
                frame.close();
                if (textMode != LexPreformatted) trimElementSpaces(b, element);
                return;
            }
            node->kind = EndTagNode;
            report(doc, element, node, COERCE_TO_ENDTAG);
            unget(b);
            continue;
        }
        if (!isElement(node)) {
            if (isEndTag(node)) popOpenInline(doc, node);
            discardToken(b, element, node);
            continue;
        }
        if (hasModel(node, ModelInline)) {
            if (reopen && !node->implicit) {
                reopen = false;
                if (!mixed && reopenInlines(doc, node) > 0) continue;
            }
            textMode = afterText;
            afterBlock = false;
        } else {
            reopen = true;
            textMode = preformatted ? LexPreformatted : LexSkipWhitespace;
            if (isPlainInline(element) && !preformatted) {
                dropSpaceBeforeBlock(b, element);
                textMode = LexMixed;
                afterBlock = true;
            }
        }
        if (tagIs(node, TagBr)) {
            trimBeforeBreak(b, element);
            afterBlock = textMode != LexPreformatted;  // a line starts after it
        }
        insertAtEnd(element, node);
        if (node->implicit) report(doc, element, node, INSERTING_TAG);
        parseElementContent(b, node, preformatted ? LexPreformatted : LexSkipWhitespace);
    }
    endUnclosed(nullptr);
}

}  // namespace vesk
