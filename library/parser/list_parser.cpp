// Lists (ul, ol, dir) and definition lists (dl): the items they hold, and the items they
// infer for loose content.
#include "dictionaries/node_building.h"
#include "lexer/inline_stack.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "tree/document_record.h"
#include "dictionaries/style_rules.h"

namespace vesk {

namespace {

// Loose content of a list gets an item that does not show as one.
constexpr const char* InferredItemStyle = "list-style: none";
constexpr const char* InferredBlockItemStyle = "list-style: none; display: inline";

// Some element between the list and the body (the body excluded) has the tag.
bool ancestorBelowBodyHas(const Node* list, const TagDef* tag) {
    for (const Node* n = list->parent; n && !tagIs(n, TagBody); n = n->parent)
        if (sameTag(n->tag, tag)) return true;
    return false;
}

// Climbing from the element: an ancestor with the tag before the body is reached.
bool ancestorBeforeBodyHas(const Node* element, const TagDef* tag) {
    for (const Node* n = element->parent; n; n = n->parent) {
        if (tagIs(n, TagBody)) return false;
        if (sameTag(n->tag, tag)) return true;
    }
    return false;
}

void appendAndParse(TreeBuilder& b, Node* parent, Node* node) {
    insertAtEnd(parent, node);
    parseElementContent(b, node, LexSkipWhitespace);
}

// Runs an inferred (or re-entered) item's parser on a token pushed back for it; when the
// item does not take the token, the list holds the token itself. An inferred item left
// empty by a refusal goes again. Returns whether the item is still in the list.
bool parseItemFor(TreeBuilder& b, Node* list, Node* item, const PendingToken& pending) {
    parseElementContent(b, item, LexSkipWhitespace);
    Node* token = takeRefused(b, pending);
    if (!token) return true;
    bool kept = !(item->implicit && !item->firstChild);
    if (!kept) {
        removeNode(item);
        freeNode(b.doc, item);
    }
    appendAndParse(b, list, token);
    return kept;
}

}  // namespace

void parseList(TreeBuilder& b, Node* list, LexMode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    if (hasModel(list, ModelEmpty)) return;
    cancelReopen(doc);
    const bool ordered = tagIs(list, TagOl);
    Node* lastItem = findLastListItem(list);  // kept up to date to find it without a walk
    // Loose text and inline elements kept in the list read on as text does: the white space
    // between them stays a word boundary.
    LexMode textMode = LexSkipWhitespace;

    for (Node* node; (node = nextToken(b, textMode));) {
        if (isEndTag(node) && sameTag(node->tag, list->tag)) {
            freeNode(doc, node);
            list->closed = true;
            return;
        }
        if (placeMiscNode(b, list, node)) continue;
        if (node->kind == TextNode && isWhiteText(lexer, node) && textMode == LexSkipWhitespace) {
            freeNode(doc, node);
            continue;
        }
        if (!node->tag && node->kind != TextNode) {
            discardToken(b, list, node);
            continue;
        }
        if (isEndTag(node)) {
            if (hasModel(node, ModelInline)) {
                popOpenInline(doc, node);
                discardToken(b, list, node);
                continue;
            }
            if (ancestorBelowBodyHas(list, node->tag)) {
                report(doc, list, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                return;
            }
            discardStray(b, list, node);
            continue;
        }
        if (tagIs(node, TagLi)) {
            lastItem = node;
            textMode = LexSkipWhitespace;
            appendAndParse(b, list, node);
            continue;
        }

        // Document-level tags never belong in a list: they are dropped where they stand, as
        // blocks drop them (a body or frameset taken in would swallow the rest).
        if (tagIs(node, TagHtml) || tagIs(node, TagHead) || tagIs(node, TagBody) || tagIs(node, TagFrameset)) {
            discardStray(b, list, node);
            continue;
        }
        // Loose content: a start tag or text that is not blank.
        if (lastItem && lastItem->parent != list) lastItem = findLastListItem(list);
        // Content moved out of a table stops at the next table token whatever the
        // reading, so that the table's remaining rows go back to the table.
        const bool endsMovedContent = lexer->movedFromTable && isTableToken(node);
        // Inside a table, a row, cell or other table part ends the list and goes back to
        // the table's own parsers (a whole new table still nests in the list).
        if (!endsMovedContent && hasModel(node, ModelTable | ModelRowGroup | ModelRow) &&
            hasAncestorId(list, TagTable)) {
            report(doc, list, node, MISSING_ENDTAG_BEFORE);
            unget(b);
            return;
        }
        if (doc->html5Mode && (!ordered || !lastItem) && !endsMovedContent) {
            if (node->kind == TextNode) {
                // One space across the texts of a dropped tag, as within a text.
                collapseWithPrevious(b, list, node);
                if (node->start == node->end) {
                    freeNode(doc, node);
                    continue;
                }
            }
            insertAtEnd(list, node);
            if (node->implicit) report(doc, list, node, INSERTING_TAG);  // an inline element re-opened here
            const bool inlineContent = node->kind == TextNode || hasModel(node, ModelInline);
            parseElementContent(b, node, inlineContent ? LexMixed : LexSkipWhitespace);
            textMode = inlineContent ? LexMixed : LexSkipWhitespace;
            continue;
        }
        if (hasModel(node, ModelBlock) && lexer->barBlocks) {
            unget(b);
            report(doc, list, node, MISSING_ENDTAG_BEFORE);
            return;
        }
        if (endsMovedContent) {
            unget(b);
            return;
        }
        if (!canNestChild(b)) {  // too deep for an item to take it
            appendAndParse(b, list, node);
            continue;
        }
        if (ordered && lastItem) {
            // Content after an item of a numbered list joins that item, so that the
            // numbering stays as it shows.
            Node* shown = inferElement(doc, TagLi);
            report(doc, list, shown, MISSING_STARTTAG);
            freeNode(doc, shown);
            PendingToken pending = pushBack(b, node);
            parseItemFor(b, list, lastItem, pending);
            continue;
        }
        Node* item = inferElement(doc, TagLi);
        addStyleProperty(doc, item, hasModel(node, ModelBlock) ? InferredBlockItemStyle : InferredItemStyle);
        report(doc, list, item, MISSING_STARTTAG);
        PendingToken pending = pushBack(b, node);
        insertAtEnd(list, item);
        lastItem = parseItemFor(b, list, item, pending) ? item : findLastListItem(list);
    }
    report(doc, list, nullptr, MISSING_ENDTAG_FOR);
}

void parseDefList(TreeBuilder& b, Node* element, LexMode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    if (hasModel(element, ModelEmpty)) return;
    cancelReopen(doc);
    Node* list = element;  // a center inside the list continues it in an inferred dl
    // A center bars blocks from the rest of the list; the bar ends with the list, so that
    // the blocks after it stay in the element that holds the list.
    FlagScope bar(lexer->barBlocks, lexer->barBlocks);

    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        if (isEndTag(node) && sameTag(node->tag, element->tag)) {
            freeNode(doc, node);
            element->closed = true;
            list->closed = true;
            return;
        }
        if (placeMiscNode(b, list, node)) continue;
        if (node->kind == TextNode) {
            if (node->start == node->end) {
                freeNode(doc, node);
                continue;
            }
            if (!canNestChild(b)) {  // too deep for a term to take it
                insertAtEnd(list, node);
                continue;
            }
            PendingToken pending = pushBack(b, node);
            Node* term = inferElement(doc, TagDt);
            report(doc, list, term, MISSING_STARTTAG);
            insertAtEnd(list, term);
            parseItemFor(b, list, term, pending);
            continue;
        }
        if (!node->tag) {
            discardToken(b, list, node);
            continue;
        }
        if (isEndTag(node)) {
            if (ancestorBeforeBodyHas(list, node->tag)) {
                report(doc, list, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                return;
            }
            discardStray(b, list, node);
            continue;
        }
        if (tagIs(node, TagCenter)) {
            if (list->firstChild)
                insertAfter(list, node);
            else
                insertBefore(list, node);
            Node* parent = node->parent;
            {
                FlagScope noBar(lexer->barBlocks, false);
                parseElementContent(b, node, LexSkipWhitespace);
            }
            lexer->barBlocks = true;
            if (parent && parent->lastChild == node) {
                Node* rest = inferElement(doc, TagDl);
                insertAtEnd(parent, rest);
                list = rest;
                setCurrentElement(b, list);
            }
            continue;
        }
        if (!tagIs(node, TagDt) && !tagIs(node, TagDd)) {
            if (!hasModel(node, ModelBlock | ModelInline)) {
                unget(b);
                report(doc, list, node, TAG_NOT_ALLOWED_IN);
                return;
            }
            if (!hasModel(node, ModelInline) && lexer->barBlocks) {
                unget(b);
                return;
            }
            if (!canNestChild(b)) {  // too deep for a description to take it
                appendAndParse(b, list, node);
                continue;
            }
            PendingToken pending = pushBack(b, node);
            Node* description = inferElement(doc, TagDd);
            report(doc, list, description, MISSING_STARTTAG);
            insertAtEnd(list, description);
            parseItemFor(b, list, description, pending);
            continue;
        }
        appendAndParse(b, list, node);
    }
    report(doc, list, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace vesk
