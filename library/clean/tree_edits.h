// The edits that the cleaning passes share: dissolving and renaming elements, dropping
// attributes without leaving anchors behind.
//
// Conventions: a pass over a subtree covers the descendants of `top` (never `top` itself)
// with the walks of tree/tree_walks.h. A pass that frees or moves the node it stands on
// first takes the node it goes on with.
#pragma once

#include "tree/node.h"
#include "tree/tag_ids.h"
#include "tree/tree_walks.h"

namespace vesk {

struct Document;

inline bool isTag(const Node* node, TagId id) { return nodeHasTagId(node, int(id)); }
// The element's one and only child node of any kind, or nothing.
inline Node* onlyChild(const Node* node) {
    return node->firstChild && node->firstChild == node->lastChild ? node->firstChild.get() : nullptr;
}

// Whether white space is kept as written there: in a pre or a textarea, but not in svg or
// math, whose content the tree builder reads as running text even in a pre.
bool insidePre(const Node* node);
// Puts the element's children in its place, in order, and frees the element.
void dissolveElement(Document* doc, Node* element);
// The same, for an element in running text: where its content meets the text around it,
// white space on both sides of a seam is kept once, as the tokenizer would have read it
// without the element (inside preformatted content every space stays).
void dissolveInText(Document* doc, Node* element);
// Gives the element the built-in tag and that tag's own name (attributes stay).
void renameElement(Document* doc, Node* element, TagId tag);
// Removes and frees one attribute of the node; an id or name value leaves the anchor table
// with it, so that no entry outlives its attribute.
void dropAttribute(Document* doc, Node* node, Attribute* attr);
// Moves the attributes of `from` that `move` picks onto `to`: each takes the place of the
// first attribute of `to` that is the same one (the same entry, or for names without one
// the same name, ignoring case), which is freed, or else goes at the end. Lists of any
// length cost a sort, not a comparison of every pair.
void moveAttributesOnto(Document* doc, Node* from, Node* to, bool (*move)(const Attribute*));

// The generator meta this program writes (name "generator", content from "HTML Vesk" on);
// it goes first in the head.
bool isGeneratorMeta(const Node* node);

// The html element among the root's children, or nothing.
Node* findHtmlElement(Document* doc);

}  // namespace vesk
