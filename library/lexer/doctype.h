// The doctype node: the version an input doctype declares, the doctype repair for output
// and the generator meta element. The version sets and the version state they work on are
// in tree/versions.h.
#pragma once

#include "tree/versions.h"

namespace vesk {

struct Document;
struct Node;

Node* findDocType(Document* doc);
// The version the first doctype of an HTML document declares; normalises a known public
// identifier and switches on XHTML output for the XHTML family.
VersionSet findGivenVersion(Document* doc, Node* doctype);
// Doctype repair for HTML and for XHTML output.
bool fixHtmlDocType(Document* doc);
bool fixXhtmlDocType(Document* doc);
// Adds or updates the generator meta element in the head; true when one was added.
bool addGeneratorMeta(Document* doc);
// True when the output doctype should carry a system identifier but does not.
bool needsSystemId(Document* doc);

}  // namespace vesk
