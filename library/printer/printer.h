// The pretty printer: the line buffer, indentation and wrapping, and the tree printers.
#pragma once

namespace vesk {

struct Document;
struct Node;

void initPrinter(Document* doc);
void freePrinter(Document* doc);
// Chooses the indentation character for the whole output (tab or space).
void setIndentWithTabs(Document* doc, bool tabs);

void printTree(Document* doc, unsigned mode, unsigned indent, Node* node);
void printBodyContent(Document* doc);
void printXmlTree(Document* doc, unsigned mode, unsigned indent, Node* node);
// Ends the pending line unconditionally (the output always ends with a line end).
void flushPrinter(Document* doc);

}  // namespace vesk
