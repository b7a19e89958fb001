// Style elements met in the body: moved to the end of the head under fix-style-tags,
// otherwise left where they are and reported.
#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "messages/report.h"
#include "parser/parser.h"
#include "tree/document_record.h"

namespace vesk {

void moveBodyStyles(Document* doc) {
    Node* head = findHead(doc);
    Node* body = findBody(doc);
    if (!head || !body) return;
    bool move = cfgBool(doc, OptFixStyleTags);
    // The body and what follows it, with their descendants; a style element's own content
    // is not searched.
    const Node* top = body->parent;
    for (Node* node = body; node;) {
        if (!isTag(node, TagStyle)) {
            node = nextInDocument(node, top);
            continue;
        }
        Node* next = nextSkippingChildren(node, top);
        // An svg's or a math's own style is read as foreign content, not as a style sheet.
        bool foreign = false;
        for (const Node* n = node->parent; n && !foreign; n = n->parent) foreign = isTag(n, TagSvg) || isTag(n, TagMath);
        if (foreign) {
            node = next;
            continue;
        }
        if (move) {
            removeNode(node);
            insertAtEnd(head, node);
            report(doc, node, nullptr, MOVED_STYLE_TO_HEAD);
        } else {
            report(doc, node, nullptr, FOUND_STYLE_IN_BODY);
        }
        node = next;
    }
}

}  // namespace vesk
