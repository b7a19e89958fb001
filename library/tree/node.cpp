// Node and attribute records and the operations that link them into a tree.
//
// Conventions: every operation that frees takes the document (for its allocator and its
// anchor table); operations that only relink take nodes. Walks over subtrees are loops
// over the parent links, never recursion, so that absurdly deep trees cannot exhaust the
// stack.
#include "tree/node.h"

#include <cstring>

#include "core/address_region.h"
#include "core/strings.h"
#include "tree/anchors.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

// Takes no document, so the panic is raised through the default allocator instead of a document's
// own.
void treeLinkOutOfRange() { panic(defaultAllocator(), "\nPanic - tree has lost its integrity\n"); }

namespace {

// The zeroing stands in for a constructor: the code relies on all-zero links reading as empty, and
// start == end == 0 already means no text.
Node* allocNode(Allocator* a) {
    auto* node = static_cast<Node*>(allocate(a, sizeof(Node)));
    memset(static_cast<void*>(node), 0, sizeof *node);
    node->kind = TextNode;
    return node;
}

// Copies the current token's offsets, not its bytes, so the range is good only while those bytes
// stay in the buffer. Without a lexer the range stays 0..0, which is empty.
Node* nodeOverToken(Document* doc, NodeKind kind) {
    Node* node = newTreeNode(doc);
    node->kind = kind;
    if (doc->lexer) {
        node->start = doc->lexer->txtStart;
        node->end = doc->lexer->txtEnd;
    }
    return node;
}

// The text node over the bytes appended to the lexer from `from` on.
Node* textNodeFrom(Document* doc, uint32_t from) {
    // The range ends at the buffer's current size, so nothing else may be appended between the
    // text and this call. Line and column are those of the token being built, since the new text
    // has no source position of its own.
    Node* node = newTreeNode(doc);
    node->start = from;
    node->end = doc->lexer->size;
    return node;
}

}  // namespace

Node* newTreeNode(Document* doc) {
    auto* node = static_cast<Node*>(allocateInTree(doc, sizeof(Node)));
    memset(static_cast<void*>(node), 0, sizeof *node);
    node->kind = TextNode;
    if (const Lexer* lexer = doc->lexer) {
        node->line = lexer->line;
        node->column = lexer->column;
    }
    return node;
}

// Unlike newTreeNode, this draws on whichever allocator is passed, and a null lexer leaves line
// and column at 0.
Node* newNode(Allocator* allocator, Lexer* lexer) {
    Node* node = allocNode(allocator);
    if (lexer) {
        node->line = lexer->line;
        node->column = lexer->column;
    }
    return node;
}

Node* newTextNode(Document* doc) { return nodeOverToken(doc, TextNode); }

Node* newNodeOfKind(Document* doc, NodeKind kind) { return nodeOverToken(doc, kind); }

Node* newLineNode(Document* doc) {
    // The size is taken before appending, because it becomes the node's start: with 40 bytes in
    // use, the newline lands at 40 and the node spans 40..41.
    uint32_t from = doc->lexer->size;
    addCharToLexer(doc->lexer, '\n');
    return textNodeFrom(doc, from);
}

Node* newLiteralTextNode(Document* doc, const char* text) {
    uint32_t from = doc->lexer->size;
    addStringToLexer(doc->lexer, text);
    return textNodeFrom(doc, from);
}

void insertAtStart(Node* element, Node* node) {
    node->parent = element;
    // In an empty element the node becomes the last child as well as the first.
    if (!element->lastChild) element->lastChild = node;
    node->next = element->firstChild;
    node->prev = nullptr;
    if (element->firstChild) element->firstChild->prev = node;
    element->firstChild = node;
}

void insertAtEnd(Node* element, Node* node) {
    node->parent = element;
    node->prev = element->lastChild;
    node->next = nullptr;
    if (element->lastChild)
        element->lastChild->next = node;
    else
        element->firstChild = node;
    element->lastChild = node;
}

// Also works on an element without a parent, where only the sibling links change. The parent's
// lastChild never needs an update, because element still follows node.
void insertBefore(Node* element, Node* node) {
    Node* parent = element->parent;
    node->parent = parent;
    node->next = element;
    node->prev = element->prev;
    element->prev = node;
    if (node->prev)
        node->prev->next = node;
    else if (parent)
        parent->firstChild = node;
}

void insertAfter(Node* element, Node* node) {
    Node* parent = element->parent;
    node->parent = parent;
    // A last child has no next sibling whose prev needs correcting, so one branch or the other is
    // enough. Both must run before element->next is overwritten below.
    if (parent && parent->lastChild == element)
        parent->lastChild = node;
    else if (element->next)
        element->next->prev = node;
    node->next = element->next;
    element->next = node;
    node->prev = element;
}

// Wraps element in node, which takes over element's place among its siblings. Any children node
// already had would be lost, since both of its child links are overwritten.
void insertAsParent(Node* element, Node* node) {
    node->firstChild = node->lastChild = element;
    node->parent = element->parent;
    element->parent = node;
    if (Node* parent = node->parent) {
        if (parent->firstChild == element) parent->firstChild = node;
        if (parent->lastChild == element) parent->lastChild = node;
    }
    node->prev = element->prev;
    if (node->prev) node->prev->next = node;
    node->next = element->next;
    if (node->next) node->next->prev = node;
    // Cleared last, because the lines above still read element's old sibling links to hand them to
    // node.
    element->prev = element->next = nullptr;
}

// Detaches the node with its subtree intact and returns it, ready to be inserted elsewhere. For an
// only child, both of the parent's child links become empty, as next and prev are both empty.
Node* removeNode(Node* node) {
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    if (Node* parent = node->parent) {
        if (parent->firstChild == node) parent->firstChild = node->next;
        if (parent->lastChild == node) parent->lastChild = node->prev;
    }
    node->parent = node->prev = node->next = nullptr;
    return node;
}

// Unlinking first matters: freeNode goes on to the following siblings, and with next cleared it
// stops at this one. The old next sibling is returned so that a caller can continue its loop.
Node* discardElement(Document* doc, Node* node) {
    if (!node) return nullptr;
    Node* next = node->next;
    removeNode(node);
    freeNode(doc, node);
    return next;
}

namespace {

// An id or name with a value: what the anchor table may hold an entry for.
bool isAnchorAttribute(const Attribute* attr) {
    return attr->value && attr->dict && (attr->dict->id == AttrIdAttr || attr->dict->id == AttrName);
}

// Frees what one node owns besides its children, then the record (never the root's).
void freeOneNode(Document* doc, Node* node) {
    for (Attribute* attr = node->attributes; attr;) {
        Attribute* next = attr->next;
        // Must come before the attribute is freed, because the table entry is looked up by the
        // attribute's value.
        if (isAnchorAttribute(attr)) removeAnchor(doc, attr->value, node);
        freeAttribute(doc, attr);
        attr = next;
    }
    node->attributes = nullptr;
    releaseElementName(doc, node);
    // The root is not an ordinary tree node: initDocumentTree places it and freeDocumentTree gives
    // it back. Here it is only emptied.
    if (node->kind == RootNode) {
        node->firstChild = node->lastChild = nullptr;
        return;
    }
    release(doc->treeAllocator, node);
}

}  // namespace

// A shared name belongs to the dictionary and must not be released. The flag is reset along with
// the pointer, so that an owned name stored later is not mistaken for a shared one.
void releaseElementName(Document* doc, Node* node) {
    if (!node->sharedName) release(doc->treeAllocator, node->element);
    node->element = nullptr;
    node->sharedName = false;
}

// Frees the node, its subtree and also every sibling after it with their subtrees. Links from the
// parent or a previous sibling are not corrected, so a node still in a tree has to be detached
// first.
void freeNode(Document* doc, Node* node) {
    if (!node) return;
    Node* top = node->parent;
    Node* current = node;
    while (current) {
        if (Node* child = current->firstChild) {
            // Cutting the child links makes the parent look like a leaf when the walk climbs back
            // to it. For a with children b and c, the order is b, c, then a.
            current->firstChild = current->lastChild = nullptr;
            current = child;
            continue;
        }
        // The links and the level test are taken now, because the record may be gone after
        // freeOneNode.
        Node* next = current->next;
        Node* parent = current->parent;
        bool atTopLevel = parent == top;
        freeOneNode(doc, current);
        if (next)
            current = next;
        else if (atTopLevel)
            break;
        else
            current = parent;
    }
}

namespace {

// A block the tree holds that did not come from the tree's pool (a value a rewrite made
// with the main allocator): the pool going does not take it, so it is freed on its own.
inline void releaseStray(Document* doc, void* block) {
    if (block && !poolOwns(doc->treePool, block)) release(doc->allocator, block);
}

// Declared ahead because the two functions call each other: an attribute can hold a server-code
// node, which in turn has an attribute list.
void releaseNodeStrays(Document* doc, Node* node);

void releaseAttributeStrays(Document* doc, Attribute* attr) {
    while (attr) {
        // Read before anything is released, since the attribute record itself may be a stray.
        Attribute* next = attr->next;
        if (Node* code = attr->serverCode) releaseNodeStrays(doc, code);
        if (!attr->sharedName) releaseStray(doc, attr->name);
        releaseStray(doc, attr->value);
        releaseStray(doc, attr);
        attr = next;
    }
}

// What one node holds, itself included (never the root); its children are not touched.
void releaseNodeStrays(Document* doc, Node* node) {
    releaseAttributeStrays(doc, node->attributes);
    if (!node->sharedName) releaseStray(doc, node->element);
    releaseStray(doc, node);
}

}  // namespace

void initDocumentTree(Document* doc, Allocator* allocator, TreeSite* site) {
    if (VESK_COMPACT_TREE && site) {
        doc->treeSite = site;
        doc->treeRegion = site->region;
        // Nodes come from a pool of the document's own within the shared region, while the root
        // and rows come from the site's top pool, so that links between them stay inside one
        // region.
        doc->treePool = newRegionBlockPool(allocator, site->region);
        doc->rowAllocator = &site->top->base;
        doc->root = static_cast<Node*>(allocate(doc->rowAllocator, sizeof(Node)));
    } else if (VESK_COMPACT_TREE) {
        doc->treeRegion = newAddressRegion(allocator, sizeof(Node));
        doc->treePool = newRegionBlockPool(allocator, doc->treeRegion);
        doc->rowPool = newRegionTopBlockPool(allocator, doc->treeRegion);
        doc->rowAllocator = &doc->rowPool->base;
        // The root sits at the region's base and has no allocation of its own, so it goes when the
        // region goes.
        doc->root = reinterpret_cast<Node*>(doc->treeRegion->base);
    } else {
        // Without pooling there is no tree pool. The tree allocator below then falls back to the
        // plain allocator, and releaseTree frees node by node.
        doc->treePool = poolingEnabled() ? newBlockPool(allocator) : nullptr;
        doc->rowAllocator = allocator;
        doc->root = static_cast<Node*>(allocate(allocator, sizeof(Node)));
    }
    doc->treeAllocator = doc->treePool ? &doc->treePool->base : allocator;
    memset(static_cast<void*>(doc->root), 0, sizeof(Node));
    doc->root->kind = RootNode;
}

void freeDocumentTree(Document* doc, Allocator* allocator) {
    // The pools go before the region, because their blocks lie inside it.
    releaseBlockPool(doc->treePool);
    doc->treePool = nullptr;
    releaseBlockPool(doc->rowPool);
    doc->rowPool = nullptr;
    // With a site, only the root is handed back and the region stays for the next document. This
    // needs rowAllocator, which is why that is cleared afterwards.
    if (doc->treeSite)
        release(doc->rowAllocator, doc->root);
    else if (doc->treeRegion)
        releaseAddressRegion(allocator, doc->treeRegion);
    else
        release(allocator, doc->root);
    doc->rowAllocator = nullptr;
    doc->treeSite = nullptr;
    doc->treeRegion = nullptr;
    doc->root = nullptr;
}

TreeSite* newTreeSite(Allocator* allocator) {
    // Callers can pass the null result on: initDocumentTree treats it as no site and
    // releaseTreeSite returns at once.
    if (!VESK_COMPACT_TREE) return nullptr;
    auto* site = static_cast<TreeSite*>(allocate(allocator, sizeof(TreeSite)));
    site->region = newAddressRegion(allocator, 1);
    site->top = newRegionTopBlockPool(allocator, site->region);
    return site;
}

void releaseTreeSite(Allocator* allocator, TreeSite* site) {
    if (!site) return;
    releaseBlockPool(site->top);  // every document gave back its root and rows
    releaseAddressRegion(allocator, site->region);
    release(allocator, site);
}

// Leaves an empty root and, where there is one, an emptied pool; freeDocumentTree disposes of
// both.
void releaseTree(Document* doc) {
    Node* root = asNode(doc);
    // Clears the table in one go, as the pooled path below does not remove anchors attribute by
    // attribute.
    clearAnchors(doc);
    if (!doc->treePool) {
        freeNode(doc, root);
        return;
    }
    // Children before their parent, reading the links only: nothing is written to the tree
    // that is about to go.
    for (Node* current = root->firstChild; current;) {
        if (current->firstChild) {
            current = current->firstChild;
            continue;
        }
        // Since child links are left in place, a finished parent must not go through the
        // firstChild test again, or the walk would descend forever. This inner loop climbs past
        // finished parents until one has a next sibling.
        for (;;) {
            // Both links are read first, because the node itself may be a stray and be released
            // here.
            Node* next = current->next;
            Node* parent = current->parent;
            releaseNodeStrays(doc, current);
            if (next) {
                current = next;
                break;
            }
            current = parent == root ? nullptr : parent;
            if (!current) break;
        }
    }
    // The root outlives the pool, so its strays are released and its fields cleared; otherwise
    // they would point into emptied blocks.
    releaseAttributeStrays(doc, root->attributes);
    if (!root->sharedName) releaseStray(doc, root->element);
    root->attributes = nullptr;
    root->element = nullptr;
    root->sharedName = false;
    root->firstChild = root->lastChild = nullptr;
    // Comes last, because poolOwns has to tell pool blocks from strays throughout the walk.
    emptyBlockPool(doc->treePool);
}

// Returns false at the first link that disagrees with its counterpart. Covers the node's own links
// to its siblings and parent, and everything below it, but not the siblings' subtrees.
bool checkNodeIntegrity(const Node* node) {
    // Checked node by node in document order with an explicit walk.
    const Node* top = node;
    const Node* current = node;
    while (current) {
        if (current->prev && current->prev->next != current) return false;
        if (current->next && (current->next == current || current->next->prev != current)) return false;
        if (const Node* parent = current->parent) {
            // A node without a previous sibling must be its parent's first child, and one without
            // a next sibling the last.
            if (!current->prev && parent->firstChild != current) return false;
            if (!current->next && parent->lastChild != current) return false;
        }
        if (current->firstChild) {
            // A first child with a previous sibling, or a subtree that leads back to where
            // the check began, is a cycle: the walk would never end.
            if (current->firstChild->parent != current || current->firstChild->prev) return false;
            if (current->firstChild == top) return false;
            current = current->firstChild;
            continue;
        }
        // Leave finished subtrees, stopping at the node we started from.
        while (current != top && !current->next) {
            current = current->parent;
            if (!current) return false;
        }
        if (current == top) break;
        current = current->next;
        // Here prev is the node just left, which the next/prev check confirmed when that node was
        // visited. Siblings must share one parent, or climbing would lead into another subtree.
        if (current == top || current->parent != current->prev->parent) return false;
    }
    return true;
}

int traverseTree(void* context, Node* node, TraverseCallback callback, void* userData) {
    // Each level is a loop over siblings; the walk into children is recursive, as deep as
    // the tree. Callers walking trees of unbounded depth run on the pipeline's large stack.
    for (Node* current = node; current;) {
        // Saved before the callback, so the callback may remove or free the current node, provided
        // it then returns a value that reads no more of it, such as TraverseSkipChildren. It must
        // not free the next sibling.
        Node* next = current->next;
        int result = callback(context, current, userData);
        if (result == TraverseContinue || result == TraverseChildrenOrEnd) {
            if (current->firstChild) {
                // The inner call returns either 0, which is TraverseContinue, or TraverseStop, so
                // only a stop carries through to the outer levels.
                result = traverseTree(context, current->firstChild, callback, userData);
            } else if (result == TraverseChildrenOrEnd) {
                return 0;
            }
        }
        switch (result) {
            case TraverseContinue:
            case TraverseChildrenOrEnd:
                break;
            // The 0 reads as TraverseContinue one level up, so the walk goes on with the parent's
            // next sibling.
            case TraverseEndLevel:
                return 0;
            // The callback is called on the parent again, and this same loop then runs along the
            // parent's level. A callback that climbs from the same child every time would keep the
            // walk from ending.
            case TraverseClimb:
                next = current->parent;
                break;
            case TraverseStop:
                return TraverseStop;
            default:
                break;
        }
        current = next;
    }
    return 0;
}

namespace {

// The string is exactly the len bytes at bytes (a short name: no library call).
inline bool sameBytes(const char* string, const char* bytes, size_t len) {
    // The bytes need not end in NUL, so len bounds the loop and the final test rejects a longer
    // string. Against "href", the 3 bytes "hre" match up to i == 3, but string[3] is 'f', so the
    // result is false.
    size_t i = 0;
    while (i < len && string[i] == bytes[i] && string[i]) ++i;
    return i == len && string[i] == '\0';
}

}  // namespace

// Any earlier name is overwritten without being released. The comparison is exact, so a name in
// different case gets its own copy and keeps its spelling.
void setAttrName(Document* doc, Attribute* attr, const char* name, size_t len) {
    const AttrDef* def = attr->dict;
    if (def && def->id && sameBytes(def->name, name, len)) {
        attr->name = const_cast<char*>(def->name);
        attr->sharedName = true;
        return;
    }
    attr->name = static_cast<char*>(allocateInTree(doc, len + 1));
    memcpy(attr->name, name, len);
    attr->name[len] = '\0';
    attr->sharedName = false;
}

void appendAttribute(Node* node, Attribute* attr) {
    // Reset so that an attribute taken from another list does not bring its old followers along.
    // Finding the end walks the whole list.
    attr->next = nullptr;
    if (!node->attributes) {
        node->attributes = attr;
        return;
    }
    Attribute* last = node->attributes;
    while (last->next) last = last->next;
    last->next = attr;
}

// The attribute now comes before any duplicate, so getAttrById and getAttrByName find it first.
void prependAttribute(Node* node, Attribute* attr) {
    attr->next = node->attributes;
    node->attributes = attr;
}

Attribute* getAttrById(const Node* node, int attrId) {
    if (!node) return nullptr;
    for (Attribute* attr = node->attributes; attr; attr = attr->next)
        if (attr->dict && attr->dict->id == unsigned(attrId)) return attr;
    return nullptr;
}

// Compares case-sensitively and needs no dictionary entry, so it also finds unknown names, which
// getAttrById cannot.
Attribute* getAttrByName(const Node* node, const char* name) {
    if (!node || !name) return nullptr;
    for (Attribute* attr = node->attributes; attr; attr = attr->next)
        if (attr->name && strcmp(attr->name, name) == 0) return attr;
    return nullptr;
}

void removeAttribute(Document* doc, Node* node, Attribute* attr) {
    // Holds the address of the link that leads to the attribute, so the head and later positions
    // are unlinked the same way.
    TreeLink<Attribute>* link = &node->attributes;
    while (*link && *link != attr) link = &(*link)->next;
    // An attribute that is not in this node's list is left alone and not freed.
    if (!*link) return;
    *link = attr->next;
    // The anchor table must not keep an entry the node can no longer be found by.
    if (isAnchorAttribute(attr)) removeAnchor(doc, attr->value, node);
    freeAttribute(doc, attr);
}

// Removes only the first match; a duplicate further on stays.
void removeAttrByName(Document* doc, Node* node, const char* name) {
    if (Attribute* attr = getAttrByName(node, name)) removeAttribute(doc, node, attr);
}

// Neither unlinks the attribute nor touches the anchor table; removeAttribute and freeOneNode do
// that before calling.
void freeAttribute(Document* doc, Attribute* attr) {
    if (!attr) return;
    freeNode(doc, attr->serverCode);
    if (!attr->sharedName) release(doc->treeAllocator, attr->name);
    release(doc->treeAllocator, attr->value);
    release(doc->treeAllocator, attr);
}

void freeAttributes(Document* doc, Attribute* attr) {
    while (attr) {
        Attribute* next = attr->next;
        freeAttribute(doc, attr);
        attr = next;
    }
}

bool isHeading(const Node* node) { return headingLevel(node) != 0; }

int headingLevel(const Node* node) {
    if (!node || !node->tag) return 0;
    unsigned id = node->tag->id;
    // Relies on the six heading ids being consecutive: TagH3 - TagH1 + 1 gives 3. Anything else
    // gives 0, which isHeading reads as no.
    return id >= TagH1 && id <= TagH6 ? int(id - TagH1 + 1) : 0;
}

// Looks only at the node's own byte range, not at its children. A non-breaking space counts as
// text, since its UTF-8 bytes are not in the list.
bool hasNonWhiteText(const Document* doc, const Node* node) {
    if (!node || !doc->lexer) return false;
    const uint8_t* text = doc->lexer->textBuffer;
    for (uint32_t i = node->start; i < node->end; ++i) {
        uint8_t c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return true;
    }
    return false;
}

// Blank here means empty or exactly one space: a range 10..11 over ' ' qualifies, while two spaces
// or a newline do not.
bool isBlankText(const Lexer* lexer, const Node* node) {
    if (!node || node->kind != TextNode) return false;
    if (node->start == node->end) return true;
    return lexer && node->end == node->start + 1 && lexer->textBuffer[node->start] == ' ';
}

// Nodes without a dictionary entry count too, and that includes text and comments, so test
// isElement first where that matters.
bool isUserTag(const Node* node) {
    return node && (!node->tag || (node->tag->model & ModelNew) != 0);
}

}  // namespace vesk
