// The tree builder: turns tokens into a corrected document tree.
#pragma once

namespace vesk {

struct Document;

void buildDocumentTree(Document* doc);  // HTML input
void buildXmlTree(Document* doc);       // XML input

}  // namespace vesk

namespace vesk {

// Adds or completes the XML declaration for XML output.
void fixXmlDecl(Document* doc);

}  // namespace vesk
