// Edits shared by the cleaning passes.
#include "clean/tree_edits.h"

#include <algorithm>

#include "core/strings.h"

#include "dictionaries/tag_defs.h"
#include "tree/anchors.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

bool holdsAnchor(const Attribute* attr) {
    return attr->value && attr->dict && (attr->dict->id == AttrIdAttr || attr->dict->id == AttrName);
}

}  // namespace

void dissolveElement(Document* doc, Node* element) {
    Node* child = element->firstChild;
    element->firstChild = element->lastChild = nullptr;
    while (child) {
        Node* next = child->next;
        child->parent = child->prev = child->next = nullptr;
        insertBefore(element, child);
        child = next;
    }
    removeNode(element);
    freeNode(doc, element);
}

void renameElement(Document* doc, Node* element, TagId tag) {
    const TagDef* def = lookupTagDef(tag);
    if (!def) return;
    releaseElementName(doc, element);
    element->tag = def;
    element->element = const_cast<char*>(def->name);
    element->sharedName = true;
}

void dropAttribute(Document* doc, Node* node, Attribute* attr) {
    if (!attr) return;
    for (Attribute** link = &node->attributes; *link; link = &(*link)->next) {
        if (*link == attr) {
            *link = attr->next;
            break;
        }
    }
    if (holdsAnchor(attr)) removeAnchor(doc, attr->value, node);
    freeAttribute(doc, attr);
}

namespace {

// The order that puts the same attributes next to each other: entries by id, then the
// names without entry, ignoring case. Attributes with neither (server code) are never the
// same as another.
bool comparable(const Attribute* attr) { return attr->dict || attr->name; }

int compareAttributes(const Attribute* a, const Attribute* b) {
    if (bool(a->dict) != bool(b->dict)) return a->dict ? -1 : 1;
    if (a->dict) return a->dict->id < b->dict->id ? -1 : a->dict->id > b->dict->id ? 1 : 0;
    return compareCaseless(a->name, b->name);
}

}  // namespace

void moveAttributesOnto(Document* doc, Node* from, Node* to, bool (*move)(const Attribute*)) {
    uint32_t have = 0, moving = 0;
    for (Attribute* attr = to->attributes; attr; attr = attr->next) ++have;
    for (Attribute* attr = from->attributes; attr; attr = attr->next) moving += move(attr);
    if (!moving) return;

    // slots: the target's attributes in order, then those appended; order: the comparable
    // ones among the first `have`, sorted, the first in the list first among equals.
    auto* slots = static_cast<Attribute**>(allocate(doc->allocator, sizeof(Attribute*) * (have + moving)));
    auto* order = static_cast<uint32_t*>(allocate(doc->allocator, sizeof(uint32_t) * (have ? have : 1)));
    uint32_t sorted = 0;
    uint32_t i = 0;
    for (Attribute* attr = to->attributes; attr; attr = attr->next, ++i) {
        slots[i] = attr;
        if (comparable(attr)) order[sorted++] = i;
    }
    auto before = [slots](uint32_t x, uint32_t y) {
        int c = compareAttributes(slots[x], slots[y]);
        return c ? c < 0 : x < y;
    };
    std::sort(order, order + sorted, before);

    uint32_t count = have;
    Attribute** keep = &from->attributes;
    for (Attribute* attr = from->attributes; attr;) {
        Attribute* next = attr->next;
        if (!move(attr)) {
            *keep = attr;
            keep = &attr->next;
            attr = next;
            continue;
        }
        if (holdsAnchor(attr)) removeAnchor(doc, attr->value, from);
        uint32_t* at = comparable(attr) ? std::lower_bound(order, order + sorted, attr,
                                                            [slots](uint32_t x, const Attribute* a) {
                                                                return compareAttributes(slots[x], a) < 0;
                                                            })
                                        : order + sorted;
        if (at < order + sorted && compareAttributes(slots[*at], attr) == 0) {
            // The slot keeps its place in the order: what replaces it is the same attribute.
            Attribute* old = slots[*at];
            if (holdsAnchor(old)) removeAnchor(doc, old->value, to);
            freeAttribute(doc, old);
            slots[*at] = attr;
        } else {
            slots[count++] = attr;
        }
        attr = next;
    }
    *keep = nullptr;

    Attribute** link = &to->attributes;
    for (i = 0; i < count; ++i) {
        *link = slots[i];
        link = &slots[i]->next;
    }
    *link = nullptr;
    release(doc->allocator, order);
    release(doc->allocator, slots);
}

Node* findHtmlElement(Document* doc) {
    for (Node* node = doc->root.lastChild; node; node = node->prev)
        if (isTag(node, TagHtml)) return node;
    return nullptr;
}

}  // namespace vesk
