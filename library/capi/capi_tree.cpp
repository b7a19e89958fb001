// The C interface: reading the tree.
#include "handles.h"

using namespace vesk;
using namespace vesk::capi;

extern "C" {

// Lets C callers walk a document's tree without seeing the library's types. A walk begins at the
// root or at one of the html, head and body nodes, moves on by parent, child and sibling, and
// reaches attributes as a chain from the node's first one. Each call unwraps its handle, asks one
// library function and converts the answer, and no state is kept here between calls.
VeskNode* veskDocumentRoot(VeskDoc* doc) { return handleOf(documentRoot(documentOf(doc))); }
VeskNode* veskDocumentHtml(VeskDoc* doc) { return handleOf(documentHtml(documentOf(doc))); }
VeskNode* veskDocumentHead(VeskDoc* doc) { return handleOf(documentHead(documentOf(doc))); }
VeskNode* veskDocumentBody(VeskDoc* doc) { return handleOf(documentBody(documentOf(doc))); }
VeskNode* veskNodeParent(VeskNode* node) { return handleOf(nodeParent(nodeOf(node))); }
VeskNode* veskNodeFirstChild(VeskNode* node) { return handleOf(nodeFirstChild(nodeOf(node))); }
VeskNode* veskNodeNext(VeskNode* node) { return handleOf(nodeNext(nodeOf(node))); }
VeskNode* veskNodePrevious(VeskNode* node) { return handleOf(nodePrevious(nodeOf(node))); }
VeskNodeKind veskNodeKind(VeskNode* node) { return VeskNodeKind(nodeKind(nodeOf(node))); }
const char* veskNodeName(VeskNode* node) { return nodeName(nodeOf(node)); }
unsigned veskNodeTagId(VeskNode* node) { return nodeTagId(nodeOf(node)); }
int veskNodeLine(VeskNode* node) { return nodeLine(nodeOf(node)); }
int veskNodeColumn(VeskNode* node) { return nodeColumn(nodeOf(node)); }
int veskNodeIsProprietary(VeskNode* node) { return nodeIsProprietary(nodeOf(node)) ? 1 : 0; }
// The text goes into the caller's buffer, while the return value only tells, as 1 or 0, whether
// the library delivered any. The document is needed besides the node.
int veskNodeText(VeskDoc* doc, VeskNode* node, VeskBuffer* buffer) {
    return nodeText(documentOf(doc), nodeOf(node), bufferOf(buffer)) ? 1 : 0;
}
VeskAttr* veskNodeFirstAttribute(VeskNode* node) { return handleOf(nodeFirstAttribute(nodeOf(node))); }
VeskAttr* veskAttributeNext(VeskAttr* attr) { return handleOf(attributeNext(attributeOf(attr))); }
const char* veskAttributeName(VeskAttr* attr) { return attributeName(attributeOf(attr)); }
const char* veskAttributeValue(VeskAttr* attr) { return attributeValue(attributeOf(attr)); }
unsigned veskAttributeId(VeskAttr* attr) { return attributeId(attributeOf(attr)); }

}  // extern "C"
