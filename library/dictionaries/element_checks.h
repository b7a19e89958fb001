// The element checks, run once over the tree when it is built: each element's checker
// (its tag's CheckerKind) looks for the attributes the element needs, judges the values
// that depend on it, and runs the per-attribute checks of attr_defs.h (all but link's).
#pragma once

namespace vesk {

struct Document;
struct Node;

// Checks the node, its following siblings and all their descendants, parents first.
void checkElements(Document* doc, Node* first);
// Runs one element's checker: its tag's, or checkAttributes for an element without one.
void checkElement(Document* doc, Node* element);

}  // namespace vesk
