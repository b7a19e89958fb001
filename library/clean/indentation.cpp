// Lists used only for indentation: a list whose one child the parser had to infer becomes
// an implied blockquote, and each implied blockquote, with the blockquotes it alone holds,
// becomes one div indented by its depth.
#include <cstdio>

#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "dictionaries/style_rules.h"
#include "tree/tag_def.h"

namespace vesk {

bool listsToBlockquotes(Document* doc, Node* top) {
    bool made = false;
    walkChildrenFirst(top->firstChild, [doc, &made](Node* node) {
        if (!node->tag || node->tag->parser != ParseList) return;
        Node* child = onlyChild(node);
        if (!isElement(child) || !child->implicit) return;
        dissolveElement(doc, child);
        renameElement(doc, node, TagBlockquote);
        node->implicit = true;
        made = true;
    });
    return made;
}

void blockquotesToDivs(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top)) {
        if (!isTag(node, TagBlockquote) || !node->implicit) continue;
        int level = 1;
        for (Node* child = onlyChild(node); isTag(child, TagBlockquote); child = onlyChild(node)) {
            dissolveElement(doc, child);
            ++level;
        }
        renameElement(doc, node, TagDiv);
        char margin[32];
        snprintf(margin, sizeof margin, "margin-left: %dem", 2 * level);
        addStyleProperty(doc, node, margin);
    }
}

}  // namespace vesk
