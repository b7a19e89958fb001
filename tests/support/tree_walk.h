// A walk over a document tree for the tests that measure trees: a loop over the parent and
// sibling links rather than a recursion, so that a tree deeper than it should be is
// measured instead of overflowing the test's stack.
#pragma once

#include "tree/node.h"

namespace vesk::test {

// Calls visit(node, depth) for every node below root in document order; root's children
// are at depth 1.
template <typename Visit>
void walkTree(Node* root, Visit visit) {
    int depth = 1;
    for (Node* node = root->firstChild; node;) {
        visit(node, depth);
        if (node->firstChild) {
            node = node->firstChild;
            ++depth;
            continue;
        }
        while (node && !node->next) {
            node = node->parent;
            --depth;
            if (node == root) node = nullptr;
        }
        if (node) node = node->next;
    }
}

}  // namespace vesk::test
