// Presentational markup to style rules, the clean step: the tree rewrites that turn
// presentational elements and attributes into style properties, then every style
// attribute into a generated class, then the rules into one style element in the head.
#pragma once

namespace vesk {

struct Document;
struct Node;

// Rewrites the presentational markup below top (children before their parent).
void cleanTree(Document* doc, Node* top);
// Moves every style attribute below top into the class rule for its element and value.
void stylesToClasses(Document* doc, Node* top);
// Writes the body's colour attributes and every class rule into a new style element at
// the end of the head; nothing when there are neither.
void createStyleElement(Document* doc);

}  // namespace vesk
