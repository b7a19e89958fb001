// Version conformance: obsolete HTML5 markup and markup outside the document's version.
#pragma once

namespace vesk {

struct Document;
struct Node;

void checkHtml5Conformance(Document* doc, Node* node);
void checkVersionConformance(Document* doc, Node* node);
// Sorts the attribute lists of the node, its following siblings and their descendants.
void sortAttributes(Document* doc, Node* node, unsigned mode);

}  // namespace vesk
