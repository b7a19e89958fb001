// Walks over the tree's links for the passes that rewrite it: loops over the parent and
// sibling links, never a recursion, so the depth of the tree does not matter.
#pragma once

#include "tree/node.h"

namespace vesk {

// The node after `node` in document order with its children skipped, staying among the
// descendants of `top`: nothing once the walk would leave them.
inline Node* nextSkippingChildren(Node* node, const Node* top) {
    while (node && node != top) {
        if (node->next) return node->next;
        node = node->parent;
    }
    return nullptr;
}

// The node after `node` in document order, its children first, among the descendants of
// `top`.
inline Node* nextInDocument(Node* node, const Node* top) {
    return node->firstChild ? node->firstChild : nextSkippingChildren(node, top);
}

// Calls visit(node) after its children, for `first`, its following siblings and all their
// descendants. visit may rewrite or free the node and its subtree, but must leave the
// node's following siblings and its ancestors in place.
template <typename Visit>
void walkChildrenFirst(Node* first, Visit visit) {
    if (!first) return;
    const Node* stopParent = first->parent;
    Node* node = first;
    while (node) {
        while (node->firstChild) node = node->firstChild;
        // node has no children left to visit: visit it and climb while levels finish.
        for (;;) {
            Node* next = node->next;
            Node* parent = node->parent;
            visit(node);
            if (next) {
                node = next;
                break;
            }
            if (parent == stopParent || !parent) return;
            node = parent;
        }
    }
}

}  // namespace vesk
