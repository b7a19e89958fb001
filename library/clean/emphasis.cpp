// Emphasis rewrites: directly nested b and i elements merged, and b and i renamed to their
// logical forms.
#include "clean/transforms.h"
#include "clean/tree_edits.h"

namespace vesk {

namespace {

bool isBoldOrItalic(const Node* node) { return isTag(node, TagB) || isTag(node, TagI); }

}  // namespace

void mergeNestedEmphasis(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node;) {
        // An inner element with attributes stays: dissolving it would lose its id, class or
        // style without a word.
        if (isBoldOrItalic(node) && !node->attributes && node->parent && node->parent->tag == node->tag) {
            // Going on with the first former child collapses runs of any length to one.
            // What the inner element held keeps the white space treatment of where it now
            // stands: a space it leaves at the outer element's edge goes out of it.
            Node* next = node->firstChild ? node->firstChild : nextSkippingChildren(node, top);
            dissolveInText(doc, node);
            node = next;
            continue;
        }
        node = nextInDocument(node, top);
    }
}

void logicalEmphasis(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top)) {
        if (isTag(node, TagI))
            renameElement(doc, node, TagEm);
        else if (isTag(node, TagB))
            renameElement(doc, node, TagStrong);
    }
}

}  // namespace vesk
