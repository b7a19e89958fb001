// Making and copying elements and attributes: the node operations that resolve a tag id
// or an attribute name through the dictionary. The records, linking, freeing and walking
// are in tree/node.h.
#include "dictionaries/node_building.h"

#include <cstring>

#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/tag_defs.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

// The name is the node's own copy, made in the tree's allocator. When the lookup gives no entry,
// the node comes back with neither tag nor name, so callers passing an unusual id must allow for
// that.
Node* inferElement(Document* doc, int tagId) {
    Node* node = newNodeOfKind(doc, StartTagNode);
    node->implicit = true;
    node->tag = lookupTagDef(doc, unsigned(tagId));
    if (node->tag) node->element = duplicateString(doc->treeAllocator, node->tag->name);
    return node;
}

// The parent pointer is copied, but the copy is not linked into that parent's children: the caller
// has to place it. A null node gives a bare new node.
Node* cloneNode(Document* doc, const Node* node, CopyIds ids) {
    Node* copy = newTreeNode(doc);
    // The empty span sits at the present end of the lexer's buffer, so the copy claims none of the
    // source's text.
    if (doc->lexer) copy->start = copy->end = doc->lexer->size;
    if (node) {
        copy->parent = node->parent;
        copy->kind = node->kind;
        copy->closed = node->closed;
        copy->implicit = node->implicit;
        copy->tag = node->tag;
        copy->element = duplicateString(doc->treeAllocator, node->element);
        copy->attributes = cloneAttributes(doc, node->attributes, ids);
    }
    return copy;
}

// Only the node's identity changes here: its attributes, children and place in the tree stay as
// they are.
void coerceNode(Document* doc, Node* node, int tagId, bool obsolete, bool unexpected) {
    const TagDef* tag = lookupTagDef(doc, unsigned(tagId));
    // A throwaway node that exists only so the message can name the replacement. The report comes
    // before any change to the node, while it still shows its old element.
    Node* described = inferElement(doc, tagId);
    // Obsolete wins when both flags are set.
    MessageCode code = obsolete ? OBSOLETE_ELEMENT : unexpected ? REPLACING_UNEX_ELEMENT : REPLACING_ELEMENT;
    report(doc, node, described, code);
    freeNode(doc, described);
    // Must be read before tag is overwritten; 0 records that there was no tag.
    node->formerTag = node->tag ? uint16_t(node->tag->id) : 0;
    node->tag = tag;
    node->kind = StartTagNode;
    node->implicit = true;
    releaseElementName(doc, node);
    node->element = tag ? duplicateString(doc->treeAllocator, tag->name) : nullptr;
}

Attribute* newAttribute(Document* doc, const char* name, const char* value, int delimiter) {
    auto* attr = static_cast<Attribute*>(allocate(doc->treeAllocator, sizeof(Attribute)));
    // Zeroing leaves next, name, dict and serverCode null, which is what a nameless attribute
    // keeps.
    memset(static_cast<void*>(attr), 0, sizeof *attr);
    attr->delimiter = delimiter;
    attr->value = duplicateString(doc->treeAllocator, value);
    if (name) {
        attr->dict = lookupAttrByName(doc, name);
        setAttrName(doc, attr, name, strlen(name));
    }
    return attr;
}

// Does not look for an attribute of the same name; setAttribute does that first.
Attribute* addAttribute(Document* doc, Node* node, const char* name, const char* value) {
    Attribute* attr = newAttribute(doc, name, value, '"');
    appendAttribute(node, attr);
    return attr;
}

// The old value is released before the new one is copied, so value must not point into it.
Attribute* setAttribute(Document* doc, Node* node, const char* name, const char* value) {
    Attribute* attr = getAttrByName(node, name);
    if (!attr) return addAttribute(doc, node, name, value);
    release(doc->allocator, attr->value);
    // Replacing with an empty string leaves the attribute without a value.
    attr->value = value && *value ? duplicateString(doc->treeAllocator, value) : nullptr;
    return attr;
}

namespace {

// A copy of the server code held in an attribute's place. cloneNode gives an element's
// copy an empty span; server code is its span, which the copy shares (the lexer's buffer
// owns the bytes), or the copy would print as empty "<% %>".
Node* cloneServerCode(Document* doc, const Node* code) {
    Node* copy = cloneNode(doc, code);
    copy->start = code->start;
    copy->end = code->end;
    return copy;
}

}  // namespace

Attribute* cloneAttributes(Document* doc, const Attribute* attr, CopyIds ids) {
    AttributeChain copies;
    for (; attr; attr = attr->next) {
        // The id is recognised by its dictionary entry, so an attribute without one is copied even
        // under Drop.
        if (ids == CopyIds::Drop && attr->dict && attr->dict->id == AttrIdAttr) continue;
        auto* copy = static_cast<Attribute*>(allocate(doc->treeAllocator, sizeof(Attribute)));
        *copy = *attr;
        copy->next = nullptr;
        copy->value = duplicateString(doc->treeAllocator, attr->value);
        copy->dict = lookupAttrByName(doc, attr->name);
        // The structure copy brought the source's name pointer along. It is cleared, with
        // sharedName, so that the copy starts nameless and gets a name of its own from
        // setAttrName.
        copy->name = nullptr;
        copy->sharedName = false;
        if (attr->name) setAttrName(doc, copy, attr->name, strlen(attr->name));
        copy->serverCode = attr->serverCode ? cloneServerCode(doc, attr->serverCode) : nullptr;
        copies.append(copy);
    }
    return copies.first;
}

}  // namespace vesk
