// Whole attribute lists: repeated attributes on one start tag, and attribute sorting for
// output (sort-attributes, priority-attributes).
#include <algorithm>
#include <cstring>

#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/attr_state.h"
#include "dictionaries/conformance.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// ---- Repeated attributes ----
//
// Each attribute A is compared with the later attributes that are the same as A, in
// order. Rather than comparing every pair, the attributes are grouped first: nextSame
// links each one to the next attribute of its group, so a tag with thousands of distinct
// attributes costs a sort, not a quadratic scan. Removed attributes stay in place until
// the end, when the survivors are relinked and the others freed.

struct Slot {
    Attribute* attr;
    int32_t nextSame;  // index of the next attribute that is the same; -1 when none
    bool removed;
};

// An attribute carrying server code, or one without name and entry, is never compared.
bool isComparable(const Attribute* attr) { return !attr->serverCode && (attr->dict || attr->name); }

// Same: equal dictionary ids, or no entry on either side and byte-equal names.
bool isSame(const Attribute* a, const Attribute* b) {
    if (a->dict || b->dict) return a->dict && b->dict && a->dict->id == b->dict->id;
    return strcmp(a->name, b->name) == 0;
}

// Orders comparable attributes by group (entries by id, then the rest by name), then by
// position, so that the members of a group are adjacent and in source order.
struct GroupOrder {
    const Slot* slots;
    bool operator()(uint32_t x, uint32_t y) const {
        const Attribute* a = slots[x].attr;
        const Attribute* b = slots[y].attr;
        if (bool(a->dict) != bool(b->dict)) return a->dict != nullptr;
        if (a->dict) {
            if (a->dict->id != b->dict->id) return a->dict->id < b->dict->id;
        } else if (int order = strcmp(a->name, b->name)) {
            return order < 0;
        }
        return x < y;
    }
};

constexpr uint32_t SmallList = 32;

void linkGroups(Document* doc, Slot* slots, uint32_t count) {
    if (count <= SmallList) {
        for (uint32_t i = 0; i < count; ++i) {
            if (!isComparable(slots[i].attr)) continue;
            for (uint32_t j = i + 1; j < count; ++j) {
                if (isComparable(slots[j].attr) && isSame(slots[i].attr, slots[j].attr)) {
                    slots[i].nextSame = int32_t(j);
                    break;
                }
            }
        }
        return;
    }
    auto* order = static_cast<uint32_t*>(allocate(doc->allocator, sizeof(uint32_t) * count));
    uint32_t comparable = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (isComparable(slots[i].attr)) order[comparable++] = i;
    std::sort(order, order + comparable, GroupOrder{slots});
    for (uint32_t k = 1; k < comparable; ++k)
        if (isSame(slots[order[k - 1]].attr, slots[order[k]].attr)) slots[order[k - 1]].nextSame = int32_t(order[k]);
    release(doc->allocator, order);
}

// The value of an attribute that later values are being joined onto; the text grows in
// place with doubling room, so joining many repeats stays linear.
struct JoinedValue {
    Allocator* allocator;
    char* text = nullptr;
    size_t length = 0;
    size_t room = 0;

    void start(const char* value) {
        length = strlen(value);
        room = length + 64;
        text = static_cast<char*>(allocate(allocator, room));
        memcpy(text, value, length + 1);
    }
    void append(const char* part) {
        size_t n = strlen(part);
        if (length + n + 1 > room) {
            room = std::max(room * 2, length + n + 1);
            text = static_cast<char*>(reallocate(allocator, text, room));
        }
        memcpy(text + length, part, n + 1);
        length += n;
    }
    char last() const { return length ? text[length - 1] : '\0'; }
    // Hands the text over to the attribute, whose value it replaces.
    void storeInto(Attribute* attr) {
        if (!text) return;
        release(allocator, attr->value);
        attr->value = text;
        text = nullptr;
        length = room = 0;
    }
};

bool hasId(const Attribute* attr, unsigned id) { return attr->dict && attr->dict->id == id; }

}  // namespace

void fixRepeatedAttributes(Document* doc, Node* element, bool xml) {
    if (!doc || !element || !element->attributes || !element->attributes->next) return;

    uint32_t count = 0;
    for (Attribute* attr = element->attributes; attr; attr = attr->next) ++count;
    Slot small[SmallList];
    Slot* slots = count <= SmallList ? small : static_cast<Slot*>(allocate(doc->allocator, sizeof(Slot) * count));
    uint32_t i = 0;
    for (Attribute* attr = element->attributes; attr; attr = attr->next) slots[i++] = Slot{attr, -1, false};
    linkGroups(doc, slots, count);

    const bool joinClasses = !xml && cfgBool(doc, OptJoinClasses);
    const bool joinStyles = !xml && cfgBool(doc, OptJoinStyles);
    const bool keepLast = cfg(doc, OptRepeatedAttributes) == KeepLast;
    bool anyRemoved = false;

    for (i = 0; i < count; ++i) {
        if (slots[i].removed || slots[i].nextSame < 0) continue;
        Attribute* first = slots[i].attr;
        JoinedValue joined{doc->allocator};
        for (int32_t j = slots[i].nextSame; j >= 0; j = slots[j].nextSame) {
            if (slots[j].removed) continue;
            Attribute* second = slots[j].attr;
            if (joinClasses && hasId(first, AttrClass) && first->value && second->value) {
                if (!joined.text) joined.start(first->value);
                // An empty class adds no separator: "a " would read back as "a".
                if (joined.length && *second->value) joined.append(" ");
                joined.append(second->value);
                reportAttribute(doc, element, second, JOINING_ATTRIBUTE);
                slots[j].removed = true;
            } else if (joinStyles && hasId(first, AttrStyle) && first->value && second->value) {
                if (!joined.text) joined.start(first->value);
                char last = joined.last();
                if (last == ';') {
                    joined.append(" ");
                    joined.append(second->value);
                } else if (last == '}') {
                    joined.append(" { ");
                    joined.append(second->value);
                    joined.append(" }");
                } else {
                    joined.append("; ");
                    joined.append(second->value);
                }
                reportAttribute(doc, element, second, JOINING_ATTRIBUTE);
                slots[j].removed = true;
            } else if (keepLast) {
                joined.storeInto(first);
                reportAttribute(doc, element, first, REPEATED_ATTRIBUTE);
                slots[i].removed = true;
                break;
            } else {
                reportAttribute(doc, element, second, REPEATED_ATTRIBUTE);
                slots[j].removed = true;
            }
            anyRemoved = true;
        }
        joined.storeInto(first);
        anyRemoved = anyRemoved || slots[i].removed;
    }

    if (anyRemoved) {
        AttributeChain kept;
        for (i = 0; i < count; ++i)
            if (!slots[i].removed) kept.append(slots[i].attr);
        kept.close();
        element->attributes = kept.first;
        for (i = 0; i < count; ++i)
            if (slots[i].removed) freeAttribute(doc, slots[i].attr);
    }
    if (slots != small) release(doc->allocator, slots);
}

// ---- Sorting ----

namespace {

enum class SortKind { None, Priority, Alpha };

struct AttrOrder {
    SortKind kind;
    const char* const* priority;  // nothing when the list is empty

    int position(const Attribute* attr) const {
        if (!priority || !attr->name) return -1;
        for (int i = 0; priority[i]; ++i)
            if (compareCaseless(priority[i], attr->name) == 0) return i;
        return -1;
    }
    // Negative, zero or positive as a goes before, with or after b.
    int compare(const Attribute* a, const Attribute* b) const {
        int pa = position(a), pb = position(b);
        if (pa >= 0 && pb >= 0) return pa - pb;
        if (pa >= 0) return -1;
        if (pb >= 0) return 1;
        if (kind != SortKind::Alpha) return 0;
        return strcmp(a->name ? a->name : "", b->name ? b->name : "");
    }
};

// Stable bottom-up merge sort of a linked list: runs of 1, 2, 4 ... are merged, and an
// attribute is taken from the second run only when the first run's is greater.
Attribute* sortList(Attribute* list, const AttrOrder& order) {
    if (!list || !list->next) return list;
    for (size_t run = 1;; run *= 2) {
        Attribute* rest = list;
        AttributeChain merged;
        size_t merges = 0;
        while (rest) {
            ++merges;
            Attribute* a = rest;
            size_t aLength = 0;
            while (rest && aLength < run) rest = rest->next, ++aLength;
            Attribute* b = rest;
            size_t bLength = 0;
            while (rest && bLength < run) rest = rest->next, ++bLength;
            while (aLength || bLength) {
                Attribute* taken;
                if (!bLength || (aLength && order.compare(a, b) <= 0)) {
                    taken = a;
                    a = a->next;
                    --aLength;
                } else {
                    taken = b;
                    b = b->next;
                    --bLength;
                }
                merged.append(taken);
            }
        }
        merged.close();
        list = merged.first;
        if (merges <= 1) return list;
    }
}

bool isElementNode(const Node* node) { return node->kind == StartTagNode || node->kind == StartEndTagNode; }

}  // namespace

void sortAttributes(Document* doc, Node* node, unsigned mode) {
    if (!doc || !node) return;
    const char* const* priority = priorityAttributes(doc);
    AttrOrder order{SortKind::None, priority};
    if (mode == SortAlpha)
        order.kind = SortKind::Alpha;
    else if (priority)
        order.kind = SortKind::Priority;
    else
        return;

    // The node, its following siblings and all their descendants, without recursion.
    // Only elements are sorted: the pseudo-attributes of a doctype or an XML declaration
    // have an order of their own.
    Node* top = node->parent;
    for (Node* current = node; current;) {
        if (isElementNode(current)) current->attributes = sortList(current->attributes, order);
        if (current->firstChild) {
            current = current->firstChild;
            continue;
        }
        while (current && current != top && !current->next) current = current->parent;
        current = current && current != top ? current->next.get() : nullptr;
    }
}

}  // namespace vesk
