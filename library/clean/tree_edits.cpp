// Edits shared by the cleaning passes.
#include "clean/tree_edits.h"

#include <algorithm>

#include "core/strings.h"

#include "dictionaries/tag_defs.h"
#include "parser/tree_builder.h"
#include "tree/anchors.h"
#include "tree/attr_def.h"
#include "tree/attr_ids.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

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

namespace {

// Where text ending in white space meets text starting with it, the later text loses its
// leading white space, and so on past the texts that this empties. Emptied texts stay in
// place (the pruning of empty nodes takes them), so no walk loses the node it is on.
void joinSeam(const uint8_t* bytes, Node* before, Node* after) {
    while (isText(before) && before->end == before->start) before = before->prev;  // emptied before
    if (!isText(before) || before->end == before->start || !isWhiteByte(bytes[before->end - 1])) return;
    for (Node* text = after; isText(text); text = text->next) {
        while (text->start < text->end && isWhiteByte(bytes[text->start])) ++text->start;
        if (text->start < text->end) return;
    }
}

}  // namespace

bool insidePre(const Node* node) {
    bool pre = false;
    for (const Node* n = node; n; n = n->parent) {
        if (nodeHasTagId(n, TagSvg) || nodeHasTagId(n, TagMath)) return false;
        if (n->tag && (n->tag->parser == ParsePre || n->tag->id == TagTextarea)) pre = true;
    }
    return pre;
}

void dissolveInText(Document* doc, Node* element) {
    Node* parent = element->parent;
    Node* before = element->prev;
    Node* first = element->firstChild;
    Node* last = element->lastChild;
    Node* after = element->next;
    bool joins = doc->lexer && !insidePre(parent);
    dissolveElement(doc, element);
    if (!joins) return;
    const uint8_t* bytes = doc->lexer->textBuffer;
    if (last) joinSeam(bytes, last, after);
    joinSeam(bytes, before, first ? first : after);
    // Text that now follows a block (an inner b dissolved after its paragraph) starts a line.
    trimSpaceStartingLine(doc, after);
    if (first) trimSpaceStartingLine(doc, first);
    // ... and text that now precedes one ends a line.
    Node* from = before;
    while (isText(from) && from->end == from->start) from = from->prev;
    trimSpaceEndingLine(doc, from, first ? first : after);
    if (last) trimSpaceEndingLine(doc, last, after);
    // Content that now starts or ends an inline element gives up its edge spaces to it.
    if (!before || !after) retrimInlineEdges(doc, parent, !before, !after);
}

void renameElement(Document* doc, Node* element, TagId tag) {
    const TagDef* def = lookupTagDef(doc, tag);
    if (!def) return;
    releaseElementName(doc, element);
    element->tag = def;
    element->element = const_cast<char*>(def->name);
    element->sharedName = true;
}

void dropAttribute(Document* doc, Node* node, Attribute* attr) {
    if (!attr) return;
    for (TreeLink<Attribute>* link = &node->attributes; *link; link = &(*link)->next) {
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
    TreeLink<Attribute>* keep = &from->attributes;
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

    TreeLink<Attribute>* link = &to->attributes;
    for (i = 0; i < count; ++i) {
        *link = slots[i];
        link = &slots[i]->next;
    }
    *link = nullptr;
    release(doc->allocator, order);
    release(doc->allocator, slots);
}

bool isGeneratorMeta(const Node* node) {
    if (!isTag(node, TagMeta)) return false;
    const Attribute* name = getAttrById(node, AttrName);
    const Attribute* content = getAttrById(node, AttrContent);
    return name && name->value && compareCaseless(name->value, "generator") == 0 && content && content->value &&
           compareCaselessN(content->value, "HTML Vesk", 9) == 0;
}

Node* findHtmlElement(Document* doc) {
    for (Node* node = doc->root->lastChild; node; node = node->prev)
        if (isTag(node, TagHtml)) return node;
    return nullptr;
}

}  // namespace vesk
