// Foreign content (math, svg): the subtree is built here, as written, without the other
// parsers. Attributes inside are not looked up in the dictionary. An end tag closes the
// nearest open element of its name; one that matches an element outside the foreign
// content closes the foreign element and goes back to the enclosing parsers.
#include <cstring>

#include "lexer/inline_stack.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// The end tag names the element: the same built-in element, or for elements without a
// built-in id the same name, compared exactly.
bool endTagMatches(const Node* element, const Node* endTag) {
    if (element->tag && element->tag->id != 0) return endTag->tag && endTag->tag->id == element->tag->id;
    return element->element && endTag->element && strcmp(element->element, endTag->element) == 0;
}

}  // namespace

void parseForeign(TreeBuilder& b, Node* element, LexMode) {
    Document* doc = b.doc;
    cancelReopen(doc);
    InlineStackFrame frame(b.lexer);
    Node* current = element;
    int depth = b.depth;  // of current below the root

    for (Node* node; (node = nextToken(b, LexForeign));) {
        if (!isEndTag(node)) {
            if (node->kind == TextNode && node->start == node->end) {
                freeNode(doc, node);
                continue;
            }
            // A doctype is no content anywhere, in foreign content as little as in HTML.
            if (node->kind == DocTypeNode) {
                placeMisplacedDoctype(b, current, node);
                continue;
            }
            for (Attribute* attr = node->attributes; attr; attr = attr->next) attr->dict = nullptr;
            insertAtEnd(current, node);
            // A void element holds nothing; past the nesting limit elements stay empty and
            // what they would hold follows them.
            if (node->kind == StartTagNode && !hasModel(node, ModelEmpty) && depth < MaxNestingDepth) {
                current = node;
                ++depth;
            }
            continue;
        }

        Node* match = nullptr;
        bool outside = false;  // the walk passed the foreign element without a match
        int climbed = 0;
        for (Node* n = current; n; n = n->parent, ++climbed) {
            if (endTagMatches(n, node)) {
                match = n;
                break;
            }
            if (n == element) outside = true;
        }
        if (!match) {
            discardStray(b, current, node);
            continue;
        }
        // Every element left open below the match ends here; each message names the
        // element left open and the end tag that closed it.
        Node* stop = outside ? element->parent : match;
        for (Node* n = current; n && n != stop; n = n->parent) {
            n->closed = true;
            report(doc, n, node, MISSING_ENDTAG_BEFORE);
        }
        if (outside) {
            unget(b);
            return;
        }
        match->closed = true;
        freeNode(doc, node);
        if (match == element) return;
        current = match->parent;
        depth -= climbed + 1;
    }
    // The message names the foreign element itself, the one whose end tag is missing.
    report(doc, element, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace vesk
