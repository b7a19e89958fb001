// The document tree: nodes, attributes and the operations that link them.
//
// Text is never copied into nodes: text-like nodes carry a byte range of the lexer's text
// buffer. A node owns its element name, its attribute list and (through firstChild) its
// subtree; an attribute owns its value, its server-code nodes and its name (unless the
// name is the dictionary's, see sharedName). Nodes, attributes and what they own are made
// with the document's treeAllocator, so that the tree can go with its pool (releaseTree);
// anything may free them through either allocator.
#pragma once

#include <cstdint>

#include "tree/attr_def.h"
#include "tree/tag_def.h"
#include "tree/tag_ids.h"
#include "tree/tree_link.h"
#include "vesk/core.h"
#include "vesk/tree.h"

namespace vesk {

struct Document;
struct Lexer;
struct TagDef;
struct AttrDef;

struct Attribute;
struct AddressRegion;
struct BlockPool;
struct TreeSite;

// The records of the tree link to each other through TreeLinks (tree/tree_link.h): a
// 32-bit distance where the tree has its region, a pointer elsewhere.
struct Node {
    char* element;                // element name as written; PI target; doctype root name
                                  // (the built-in entry's name when sharedName is set)
    TagRef tag;                   // dictionary entry; empty for non-elements and unknown elements
    TreeLink<Node> parent;        // containing node; empty for the root and for detached nodes
    TreeLink<Node> prev;          // previous sibling
    TreeLink<Node> next;          // next sibling
    TreeLink<Node> firstChild;    // first child
    TreeLink<Node> lastChild;     // last child
    TreeLink<Attribute> attributes;  // head of the attribute list, in source order
    uint32_t start;               // first text byte in the lexer's text buffer
    uint32_t end;                 // one past the last text byte; start == end means no text
    int line;                     // source line where the token began
    int column;                   // source column where the token began
    uint16_t formerTag;           // TagId of the built-in element coerceNode replaced; 0 when none
                                  // (only built-in elements are ever coerced)
    NodeKind kind;
    bool closed : 1;              // the element's end tag was seen
    bool implicit : 1;            // the element was inferred, not written
    bool lineBreak : 1;           // comments: a newline directly followed the closing "-->"
    bool sharedName : 1;          // element is the built-in entry's name, not owned by the node
};
// Nodes are the bulk of a document's memory: keep the record at seven words (eleven where
// links are pointers).
static_assert(sizeof(void*) != 8 || sizeof(Node) == (VESK_COMPACT_TREE ? 56 : 88), "Node grew");

struct Attribute {
    char* name;                   // attribute name
    char* value;                  // value after entity handling; empty when written without '='
    TreeLink<Attribute> next;     // next attribute of the same node
    TreeLink<Node> serverCode;    // "<% ... %>" (an AspNode) or "<? ... ?>" (a PhpNode) in place
                                  // of a name; an attribute holds at most one
    int delimiter;                // quote character for the value: '"' or '\''; 0 for an unquoted
                                  // pseudo-attribute of the XML declaration
    AttrRef dict;                 // dictionary entry for the name; empty for unknown names
    bool sharedName;              // name is the dictionary entry's own, not owned by the attribute
};
// Attributes come second to nodes in a document's memory: keep the record at four words (five
// where links are pointers).
static_assert(sizeof(void*) != 8 || sizeof(Attribute) == (VESK_COMPACT_TREE ? 32 : 40), "Attribute grew");

// A list of attributes being built, appended to at its end: the first and the last, so that
// no link of the list need live outside the tree.
struct AttributeChain {
    Attribute* first = nullptr;
    Attribute* last = nullptr;
    void append(Attribute* attr) {
        if (last)
            last->next = attr;
        else
            first = attr;
        last = attr;
    }
    // Nothing after the last attribute.
    void close() {
        if (last) last->next = nullptr;
    }
};

// Node construction. Making elements and attributes whose names the dictionary resolves
// (inferElement, cloneNode, addAttribute, ...) is in dictionaries/node_building.h; tag
// tokens are made by the lexer (newTagNode).
Node* newNode(Allocator* allocator, Lexer* lexer);
// newNode(doc->treeAllocator, doc->lexer), the form the lexer and the tree builder use.
Node* newTreeNode(Document* doc);
Node* newTextNode(Document* doc);
Node* newNodeOfKind(Document* doc, NodeKind kind);
Node* newLineNode(Document* doc);
Node* newLiteralTextNode(Document* doc, const char* text);

// Tree operations; the node being placed must be detached.
void insertAtStart(Node* element, Node* node);
void insertAtEnd(Node* element, Node* node);
void insertBefore(Node* element, Node* node);
void insertAfter(Node* element, Node* node);
void insertAsParent(Node* element, Node* node);
Node* removeNode(Node* node);
Node* discardElement(Document* doc, Node* node);
void freeNode(Document* doc, Node* node);
// Gives a new document its tree: the root, and the tree's pool, which takes its chunks from
// the allocator or, where tree links are distances, from a region of address space that
// holds the root as well (doc->treeRegion). freeDocumentTree undoes it, once the tree is
// released.
// With a site, the document's tree is built in the site's region instead (see TreeSite).
void initDocumentTree(Document* doc, Allocator* allocator, TreeSite* site = nullptr);
void freeDocumentTree(Document* doc, Allocator* allocator);

// A region the documents of one thread share for their trees, one tree at a time (a batch's
// worker, whose documents each build their tree, give it up, and wait for their turn): no
// region is mapped, faulted in and unmapped per document. The documents' roots and own
// element rows come from the region's top, and go back there with each document. Nothing
// where tree links are pointers.
struct TreeSite {
    AddressRegion* region;
    BlockPool* top;  // over the region's top: the documents' roots and rows
};
TreeSite* newTreeSite(Allocator* allocator);
void releaseTreeSite(Allocator* allocator, TreeSite* site);
// Frees the whole tree under the document's root (its anchors and every token outside the
// tree must be gone first). With a tree pool the pool is emptied at once and only what the
// tree holds from elsewhere (values that rewrites gave from the main allocator) is freed
// one by one; without one the tree is freed node by node.
void releaseTree(Document* doc);
// Frees the node's element name (unless it is shared with the dictionary) and clears it.
void releaseElementName(Document* doc, Node* node);
bool checkNodeIntegrity(const Node* node);

// Results of a traverseTree callback.
enum TraverseResult : int {
    TraverseContinue = 0,       // walk the children, then the next sibling
    TraverseChildrenOrEnd = 2,  // walk the children; without children end this level
    TraverseEndLevel = 3,       // end this level
    TraverseClimb = 4,          // continue the walk at the node's parent
    TraverseStop = 5,           // stop the whole walk
    TraverseSkipChildren = 1,   // any other value: skip the children
};
using TraverseCallback = int (*)(void* context, Node* node, void* userData);
int traverseTree(void* context, Node* node, TraverseCallback callback, void* userData);

// Attribute lists.
// Gives an attribute whose dict is set its name: the dictionary entry's own when the name is
// spelt exactly as the entry, an owned copy of the len bytes otherwise.
void setAttrName(Document* doc, Attribute* attr, const char* name, size_t len);
Attribute* getAttrById(const Node* node, int attrId);
Attribute* getAttrByName(const Node* node, const char* name);
void removeAttrByName(Document* doc, Node* node, const char* name);
void removeAttribute(Document* doc, Node* node, Attribute* attr);
void appendAttribute(Node* node, Attribute* attr);
void prependAttribute(Node* node, Attribute* attr);
void freeAttribute(Document* doc, Attribute* attr);
void freeAttributes(Document* doc, Attribute* attr);  // the attribute and all that follow

// Predicates; each is false for an empty node.
// The small ones are inline: the tree builder and the printer ask them for every node.
inline bool isText(const Node* node) { return node && node->kind == TextNode; }
inline bool isElement(const Node* node) {
    return node && (node->kind == StartTagNode || node->kind == StartEndTagNode);
}
inline bool hasContentModel(const Node* node, uint32_t bits) {
    return node && node->tag && (node->tag->model & bits) != 0;
}
inline bool nodeHasTagId(const Node* node, int tagId) {
    return node && node->tag && node->tag->id == unsigned(tagId);
}
bool isHeading(const Node* node);
int headingLevel(const Node* node);
bool hasNonWhiteText(const Document* doc, const Node* node);
bool isBlankText(const Lexer* lexer, const Node* node);
bool isUserTag(const Node* node);
// An iframe, noembed or noframes that holds nothing but one text node: its content as
// browsers read it, raw text, which is printed as it stands.
inline bool holdsRawText(const Node* node) {
    return node && node->tag &&
           (node->tag->id == TagIframe || node->tag->id == TagNoembed || node->tag->id == TagNoframes) &&
           isText(node->firstChild) && !node->firstChild->next;
}

}  // namespace vesk
