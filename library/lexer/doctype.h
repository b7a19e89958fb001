// Doctype and version detection: which versions the document can still be, the doctype
// repair for output and the generator meta element.
#pragma once

namespace vesk {

struct Document;
struct Node;

Node* findDocType(Document* doc);
// Fixes the doctype for HTML or XHTML output; false when the document is left without one.
bool fixHtmlDocType(Document* doc);
bool fixXhtmlDocType(Document* doc);
void addGeneratorMeta(Document* doc);
// The name of the version the content looks like, or nothing when none fits.
const char* apparentVersionName(Document* doc);
// Whether the detected version is a named one whose doctype carries a system identifier.
bool needsSystemId(Document* doc);

}  // namespace vesk
