// Preformatted text: pre, listing, plaintext, xmp and declared pre elements. Text and
// inline content stay inside exactly as written; a paragraph becomes a line break; a
// block ends the pre, follows it, and the rest goes on in a new pre.
#include "dictionaries/node_building.h"
#include "lexer/inline_stack.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// Sets the count of pre-kind elements whose content is being parsed for a scope.
class PreElementsScope {
public:
    PreElementsScope(TreeBuilder& b, int count) : b_(b), saved_(b.preElements) {
        b.preElements = count < 0 ? 0 : count;
    }
    ~PreElementsScope() { b_.preElements = saved_; }
    PreElementsScope(const PreElementsScope&) = delete;
    PreElementsScope& operator=(const PreElementsScope&) = delete;

private:
    TreeBuilder& b_;
    int saved_;
};

void closePre(TreeBuilder& b, Node* element) {
    element->closed = true;
    trimElementSpaces(b, element);
}

}  // namespace

void parsePre(TreeBuilder& b, Node* element, LexMode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    if (hasModel(element, ModelEmpty)) return;
    reopenInlines(doc, nullptr);
    Node* pre = element;  // a block inside continues the text in an inferred pre after it

    for (Node* node; (node = nextToken(b, LexPreformatted));) {
        if (isEndTag(node)) {
            if (tagIs(node, TagBody) || tagIs(node, TagHtml)) {
                discardToken(b, pre, node);
                continue;
            }
            if (sameTag(node->tag, element->tag) || sameTag(node->tag, pre->tag)) {
                freeNode(doc, node);
                closePre(b, pre);
                return;
            }
            if (hasAncestorTag(pre, node->tag)) {
                report(doc, pre, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                closePre(b, pre);
                return;
            }
        }
        if (node->kind == TextNode) {
            insertAtEnd(pre, node);
            continue;
        }
        if (placeMiscNode(b, pre, node)) continue;
        if (!node->tag) {
            discardToken(b, pre, node);
            continue;
        }
        if (isPreContent(node)) {
            if (tagIs(node, TagP)) {
                if (!isElement(node)) {
                    discardToken(b, pre, node);
                    continue;
                }
                report(doc, pre, node, USING_BR_INPLACE_OF);
                trimElementSpaces(b, pre);
                coerceNode(doc, node, TagBr, false, false);
                freeAttributes(doc, node->attributes);
                node->attributes = nullptr;
                insertAtEnd(pre, node);
                continue;
            }
            if (!isElement(node)) {
                discardToken(b, pre, node);
                continue;
            }
            if (tagIs(node, TagBr)) trimElementSpaces(b, pre);
            insertAtEnd(pre, node);
            if (node->implicit) report(doc, pre, node, INSERTING_TAG);
            parseElementContent(b, node, LexPreformatted);
            continue;
        }
        if (isElement(node)) {
            if (isTableToken(node)) {
                if (!lexer->movedFromTable) report(doc, pre, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                return;
            }
            if (hasModel(node, ModelHtml)) {  // html, head, body, frameset have no place here
                discardToken(b, pre, node);
                continue;
            }
            // Neither a block nor an item (an option, a head element): it ends the pre and
            // goes where the pre's parent puts such an element.
            if (!hasModel(node, ModelBlock | ModelList | ModelDefList)) {
                report(doc, pre, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                closePre(b, pre);
                return;
            }
            // A head element (a link) that would stand beside the pre in a cell goes to the
            // head, where the cell puts it when the output is read again; the pre goes on.
            if (hasModel(node, ModelHead) && (tagIs(pre->parent, TagTd) || tagIs(pre->parent, TagTh))) {
                moveElementToHead(b, pre, node);
                continue;
            }
            // The new pre follows everything the block leaves after the pre (a heading
            // split by a rule leaves several siblings), and the block itself is not
            // touched once parsed.
            Node* parent = pre->parent;
            Node* following = pre->next;
            report(doc, pre, node, MISSING_ENDTAG_BEFORE);
            // In a list item, the next item ends the pre and the item it stands in.
            bool inItem = hasModel(node, ModelList) ? hasAncestorId(pre, TagLi)
                          : hasModel(node, ModelDefList) && (hasAncestorId(pre, TagDd) || hasAncestorId(pre, TagDt));
            if (inItem) {
                unget(b);
                closePre(b, pre);
                return;
            }
            // A list item goes into a list of its own: left bare beside the pre, it would
            // get that list when read again. The list holds the item alone, so that the
            // text after it stays preformatted in the pre that follows.
            TagId wrapper = TagUnknown;
            if (hasModel(node, ModelList) && parserOf(parent) != ParseList)
                wrapper = TagUl;
            else if (hasModel(node, ModelDefList) && !tagIs(parent, TagDl))
                wrapper = TagDl;
            if (wrapper != TagUnknown && canNestChild(b)) {
                Node* list = inferElement(doc, wrapper);
                if (wrapper == TagUl) decorateInferredList(b, list);
                report(doc, pre, list, INSERTING_TAG);
                insertAfter(pre, list);
                insertAtEnd(list, node);
            } else {
                insertAfter(pre, node);
            }
            {
                // The block stands outside the pre, so its content is not preformatted
                // (its spaces are trimmed as anywhere else) although this parser is
                // still running.
                PreElementsScope outside(b, b.preElements - 1);
                parseElementContent(b, node, LexSkipWhitespace);
            }
            Node* rest = inferElement(doc, TagPre);
            if (following && following->parent == parent)
                insertBefore(following, rest);
            else
                insertAtEnd(parent, rest);
            report(doc, pre, rest, INSERTING_TAG);
            pre = rest;
            setCurrentElement(b, pre);
            continue;
        }
        if (lexer->movedFromTable && isEndTag(node) && (hasModel(node, ModelTable) || tagIs(node, TagTable))) {
            unget(b);
            trimElementSpaces(b, pre);
            return;
        }
        discardStray(b, pre, node);
    }
    report(doc, pre, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace vesk
