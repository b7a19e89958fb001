// Reading the tree from outside the library.
#include "parser/parser.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "tree/node.h"
#include "tree/versions.h"
#include "vesk/tree.h"

namespace vesk {

// Lets a caller walk a parsed tree and read its nodes and attributes through plain pointers. Link
// accessors pass null through, so a loop from first child along next ends by itself. Text is not
// stored in the node: it is a span of the lexer's buffer. The next read into the same document
// frees that lexer and releases the tree, so pointers obtained here must not outlive it.
Node* documentRoot(Document* doc) { return doc ? asNode(doc) : nullptr; }

Node* documentHtml(Document* doc) {
    if (!doc) return nullptr;
    // Whatever precedes html at the top (a doctype, an XML declaration, comments) is
    // inserted before it, so it is found fastest from the end.
    for (Node* node = doc->root->lastChild; node; node = node->prev)
        if (nodeHasTagId(node, TagHtml)) return node;
    return nullptr;
}

Node* documentHead(Document* doc) { return doc ? findHead(doc) : nullptr; }
Node* documentBody(Document* doc) { return doc ? findBody(doc) : nullptr; }

Node* nodeParent(const Node* node) { return node ? node->parent.get() : nullptr; }
Node* nodeFirstChild(const Node* node) { return node ? node->firstChild.get() : nullptr; }
Node* nodeNext(const Node* node) { return node ? node->next.get() : nullptr; }
Node* nodePrevious(const Node* node) { return node ? node->prev.get() : nullptr; }

// Null gives RootNode, the same answer as a real root, so test the pointer first where that
// matters.
NodeKind nodeKind(const Node* node) { return node ? node->kind : RootNode; }
const char* nodeName(const Node* node) { return node ? node->element : nullptr; }
unsigned nodeTagId(const Node* node) { return node && node->tag ? node->tag->id : 0; }
int nodeLine(const Node* node) { return node ? node->line : 0; }
int nodeColumn(const Node* node) { return node ? node->column : 0; }

// A tag with both vendor and standard versions does not count, nor does an element without a
// dictionary entry.
bool nodeIsProprietary(const Node* node) {
    return isElement(node) && node->tag && (node->tag->versions & VersionsVendor) != 0 &&
           (node->tag->versions & VersionsStandard) == 0;
}

// Appends to buf without emptying it; on false, buf is unchanged.
bool nodeText(const Document* doc, const Node* node, Buffer* buf) {
    if (!doc || !node || !buf || !doc->lexer) return false;
    switch (node->kind) {
        case TextNode:
        case CommentNode:
        case ProcInstrNode:
        case CDataNode:
        case SectionNode:
        case AspNode:
        case JsteNode:
        case PhpNode: break;
        default: return false;
    }
    const Lexer* lexer = doc->lexer;
    // The end is exclusive: start 10 and end 14 append four bytes, and equal offsets succeed with
    // none. A reversed span would make the length below wrap.
    if (node->end < node->start || node->end > lexer->size) return false;
    bufferAppend(buf, lexer->textBuffer + node->start, node->end - node->start);
    return true;
}

Attribute* nodeFirstAttribute(const Node* node) { return node ? node->attributes.get() : nullptr; }
Attribute* attributeNext(const Attribute* attr) { return attr ? attr->next.get() : nullptr; }
const char* attributeName(const Attribute* attr) { return attr ? attr->name : nullptr; }
const char* attributeValue(const Attribute* attr) { return attr ? attr->value : nullptr; }
// Zero also means an attribute without a dictionary entry; attributeName still tells such
// attributes apart.
unsigned attributeId(const Attribute* attr) { return attr && attr->dict ? attr->dict->id : 0; }

}  // namespace vesk
