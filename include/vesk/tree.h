// Reading the document tree from outside the library: the root and the skeleton elements,
// links between nodes, what each node is, its attributes and its text. Every accessor
// takes an empty handle and answers with nothing, 0 or false.
//
// The tree belongs to the document: nodes and attributes stay valid until the next read
// or the release of their document, and the repair step may rewrite them.
#pragma once

#include <cstdint>

#include "vesk/core.h"
#include "vesk/export.h"

namespace vesk {

struct Document;
struct Node;
struct Attribute;

enum NodeKind : uint8_t {
    RootNode = 0,
    DocTypeNode = 1,
    CommentNode = 2,
    ProcInstrNode = 3,
    TextNode = 4,
    StartTagNode = 5,
    EndTagNode = 6,
    StartEndTagNode = 7,
    CDataNode = 8,
    SectionNode = 9,
    AspNode = 10,
    JsteNode = 11,
    PhpNode = 12,
    XmlDeclNode = 13,
};

// The root (the document seen as a node) and the html, head and body elements.
VESK_API Node* documentRoot(Document* doc);
VESK_API Node* documentHtml(Document* doc);
VESK_API Node* documentHead(Document* doc);
VESK_API Node* documentBody(Document* doc);

VESK_API Node* nodeParent(const Node* node);
VESK_API Node* nodeFirstChild(const Node* node);
VESK_API Node* nodeNext(const Node* node);
VESK_API Node* nodePrevious(const Node* node);

// RootNode for an empty handle, as for the root itself.
VESK_API NodeKind nodeKind(const Node* node);
// The element name (for a processing instruction its target, for a doctype the root name).
VESK_API const char* nodeName(const Node* node);
// The id of a built-in element; 0 for other nodes and for declared or unknown elements.
VESK_API unsigned nodeTagId(const Node* node);
VESK_API int nodeLine(const Node* node);
VESK_API int nodeColumn(const Node* node);
// Whether the node is an element that no standard version of HTML has.
VESK_API bool nodeIsProprietary(const Node* node);
// Appends the text of a text-like node (text, comment, processing instruction, CDATA,
// section, server code) to buf, UTF-8; false for other nodes or without a lexer.
VESK_API bool nodeText(const Document* doc, const Node* node, Buffer* buf);

// Attributes, in the order the printer writes them.
VESK_API Attribute* nodeFirstAttribute(const Node* node);
VESK_API Attribute* attributeNext(const Attribute* attr);
VESK_API const char* attributeName(const Attribute* attr);
// Nothing for an attribute written without "=".
VESK_API const char* attributeValue(const Attribute* attr);
// The id of a known attribute; 0 for other names.
VESK_API unsigned attributeId(const Attribute* attr);

}  // namespace vesk
