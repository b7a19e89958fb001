// The references of a document's links, for the image-map check: every area of every map
// asks whether some link goes where it goes, so the links are gathered once into an open
// hash set and each question is one lookup, however many links and areas there are.
#include <cstring>

#include "access/access_state.h"
#include "core/strings.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "tree/tree_walks.h"

namespace vesk {

struct LinkTargets {
    const char** slots;  // the attribute values themselves: the tree outlives the pass
    uint64_t* hashes;
    size_t capacity;     // a power of two, at least twice the count
    size_t count;
};

namespace {

uint64_t hashOf(const char* text) {
    uint64_t h = 14695981039346656037ull;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) h = (h ^ *p) * 1099511628211ull;
    return h;
}

void allocateSlots(Allocator* allocator, LinkTargets* set, size_t capacity) {
    set->capacity = capacity;
    set->slots = static_cast<const char**>(allocate(allocator, capacity * sizeof *set->slots));
    set->hashes = static_cast<uint64_t*>(allocate(allocator, capacity * sizeof *set->hashes));
    memset(set->slots, 0, capacity * sizeof *set->slots);
}

// The slot holding the text, or the empty one where it belongs.
size_t slotFor(const LinkTargets* set, const char* text, uint64_t hash) {
    size_t mask = set->capacity - 1;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask)
        if (!set->slots[i] || (set->hashes[i] == hash && strcmp(set->slots[i], text) == 0)) return i;
}

void insert(Allocator* allocator, LinkTargets* set, const char* text) {
    if ((set->count + 1) * 2 > set->capacity) {
        LinkTargets old = *set;
        allocateSlots(allocator, set, old.capacity * 2);
        for (size_t i = 0; i < old.capacity; ++i) {
            if (!old.slots[i]) continue;
            size_t slot = slotFor(set, old.slots[i], old.hashes[i]);
            set->slots[slot] = old.slots[i];
            set->hashes[slot] = old.hashes[i];
        }
        release(allocator, old.slots);
        release(allocator, old.hashes);
    }
    uint64_t hash = hashOf(text);
    size_t slot = slotFor(set, text, hash);
    if (set->slots[slot]) return;
    set->slots[slot] = text;
    set->hashes[slot] = hash;
    ++set->count;
}

LinkTargets* gatherLinkTargets(Document* doc) {
    Allocator* allocator = doc->allocator;
    auto* set = static_cast<LinkTargets*>(allocate(allocator, sizeof(LinkTargets)));
    set->count = 0;
    allocateSlots(allocator, set, 64);
    Node* root = asNode(doc);
    for (Node* node = root->firstChild; node; node = nextInDocument(node, root)) {
        if (!isElement(node) || !nodeHasTagId(node, TagA)) continue;
        for (const Attribute* attr = node->attributes; attr; attr = attr->next)
            if (attrIdOf(attr) == AttrHref && hasValue(attr)) insert(allocator, set, attr->value);
    }
    return set;
}

}  // namespace

bool documentLinksTo(AccessState& state, const char* reference) {
    if (!reference) return false;
    if (!state.linkTargets) state.linkTargets = gatherLinkTargets(state.doc);
    LinkTargets* set = state.linkTargets;
    return set->slots[slotFor(set, reference, hashOf(reference))] != nullptr;
}

void releaseLinkTargets(AccessState& state) {
    LinkTargets* set = state.linkTargets;
    if (!set) return;
    release(state.doc->allocator, set->slots);
    release(state.doc->allocator, set->hashes);
    release(state.doc->allocator, set);
    state.linkTargets = nullptr;
}

}  // namespace vesk
