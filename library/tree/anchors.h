// The document's anchor table: the id and name values of its elements, each with the node
// that holds it, so that a duplicate anchor is found with one lookup.
//
// Names compare byte for byte in an HTML5 document and ignoring ASCII case (stored
// lower-cased) in any other; the caller passes the rule, since it follows the document's
// apparent version at the moment of the call. The table is hashed and grows with the
// number of anchors, so a document with many ids stays linear; entries of one name keep
// the order they were added in.
#pragma once

#include <cstdint>

namespace vesk {

struct Document;
struct Node;

struct Anchor {
    Anchor* next;  // next entry of the same bucket, in the order added
    Node* node;    // the element holding the value
    char* name;    // owned copy of the value (lower-cased unless case-sensitive)
};

struct AnchorTable {
    Anchor** buckets;     // bucketCount chains
    uint32_t bucketCount;
    uint32_t count;       // entries in all chains
};

// Adds an entry for the name held by the node.
void addAnchor(Document* doc, const char* name, Node* node, bool caseSensitive);
// The node of the first entry with that name, or nothing.
Node* getAnchorNode(Document* doc, const char* name, bool caseSensitive);
// Whether an entry with that name refers to a node other than this one.
bool anchorHeldByOther(Document* doc, const char* name, const Node* node, bool caseSensitive);
// Removes the first entry of that name that refers to the node, under either rule, so
// that freeing a node (which knows no version) leaves no entry behind.
void removeAnchor(Document* doc, const char* name, Node* node);
// Frees every entry and the table (a new parse starts with none).
void clearAnchors(Document* doc);

}  // namespace vesk
