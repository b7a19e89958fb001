// PLACEHOLDER until doctype and version detection land.
#include "lexer/doctype.h"

#include "lexer/node.h"
#include "document/document_impl.h"

namespace vesk {

// Searches only the root's direct children and returns the first doctype or null; the other
// functions here ignore the document, change nothing and give fixed answers.
Node* findDocType(Document* doc) {
    for (Node* node = doc->root.firstChild; node; node = node->next)
        if (node->kind == DocTypeNode) return node;
    return nullptr;
}
bool fixHtmlDocType(Document*) { return true; }
bool fixXhtmlDocType(Document*) { return true; }
void addGeneratorMeta(Document*) {}
const char* apparentVersionName(Document*) { return nullptr; }
bool needsSystemId(Document*) { return false; }

}  // namespace vesk
