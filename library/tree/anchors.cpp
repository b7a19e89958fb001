// The anchor table: chained hashing over the value's bytes, case-folded or exact.
#include "tree/anchors.h"

#include <cstring>
#include <initializer_list>

#include "core/strings.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// Records which node holds which id or name value, letting callers find, test and drop entries by
// name. The table hangs off the document, is built by the first add and is torn down as a whole by
// clearAnchors. Adding hashes the stored bytes exactly, after any folding, while a lookup hashes
// the name under the caller's rule, so both must reach the same bucket. Entries own their copy of
// the name but only point at the node, so an entry has to be removed before its node is freed.
constexpr uint32_t InitialBuckets = 1021;
constexpr uint32_t MaxLoad = 4;  // entries per bucket before the table grows

inline uint8_t foldByte(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// The hash wraps at 32 bits. Folded, "Ab" gives 97 * 31 + 98 = 3105, bucket 42 of 1021; exact, it
// gives 65 * 31 + 98 = 2113, bucket 71.
uint32_t hashName(const char* name, bool caseSensitive) {
    uint32_t h = 0;
    for (const auto* p = reinterpret_cast<const uint8_t*>(name); *p; ++p)
        h = h * 31 + (caseSensitive ? *p : foldByte(*p));
    return h;
}

bool sameName(const char* stored, const char* name, bool caseSensitive) {
    if (caseSensitive) return strcmp(stored, name) == 0;
    // Stored names are already folded.
    for (;; ++stored, ++name) {
        uint8_t a = uint8_t(*stored), b = foldByte(uint8_t(*name));
        if (a != b) return false;
        // Both strings end here together; if only one had ended, the bytes would have differed
        // above.
        if (!a) return true;
    }
}

// Returns the address of the chain's head slot, so callers can append to or unlink from an empty
// or full chain alike. The address goes stale when the table grows.
Anchor** bucketFor(const AnchorTable* table, const char* name, bool caseSensitive) {
    return &table->buckets[hashName(name, caseSensitive) % table->bucketCount];
}

void appendToChain(Anchor** chain, Anchor* entry) {
    while (*chain) chain = &(*chain)->next;
    // During a rehash the entry still points into its old chain, so the link must be cut.
    entry->next = nullptr;
    *chain = entry;
}

// Rehashes into about twice the buckets. Every entry sits in the chain of the exact hash
// of its stored bytes (see addAnchor), and chains are moved in order, so entries of one
// name keep the order they were added in.
void grow(Document* doc, AnchorTable* table) {
    uint32_t count = table->bucketCount * 2 + 1;
    auto** buckets = static_cast<Anchor**>(allocate(doc->allocator, count * sizeof(Anchor*)));
    memset(buckets, 0, count * sizeof(Anchor*));
    for (uint32_t i = 0; i < table->bucketCount; ++i) {
        for (Anchor* entry = table->buckets[i]; entry;) {
            // Read first, because appending overwrites the entry's next link.
            Anchor* next = entry->next;
            appendToChain(&buckets[hashName(entry->name, true) % count], entry);
            entry = next;
        }
    }
    // Only the old bucket array goes; the entries themselves were relinked, not copied.
    release(doc->allocator, table->buckets);
    table->buckets = buckets;
    table->bucketCount = count;
}

AnchorTable* tableOf(Document* doc) {
    if (!doc->anchors) {
        auto* table = static_cast<AnchorTable*>(allocate(doc->allocator, sizeof(AnchorTable)));
        table->bucketCount = InitialBuckets;
        table->count = 0;
        table->buckets = static_cast<Anchor**>(allocate(doc->allocator, InitialBuckets * sizeof(Anchor*)));
        memset(table->buckets, 0, InitialBuckets * sizeof(Anchor*));
        doc->anchors = table;
    }
    return doc->anchors;
}

}  // namespace

void addAnchor(Document* doc, const char* name, Node* node, bool caseSensitive) {
    if (!doc || !name) return;
    AnchorTable* table = tableOf(doc);
    // With 1021 buckets the limit is 4084 entries, so the next add first grows the table to 2043
    // buckets. Growing must come before the bucket is looked up.
    if (table->count >= table->bucketCount * MaxLoad) grow(doc, table);
    auto* entry = static_cast<Anchor*>(allocate(doc->allocator, sizeof(Anchor)));
    entry->node = node;
    entry->name = duplicateString(doc->allocator, name);
    if (!caseSensitive)
        for (char* p = entry->name; *p; ++p) *p = char(foldByte(uint8_t(*p)));
    // A folded name hashes alike under both rules, so every entry sits in the chain of
    // the exact hash of its stored bytes.
    appendToChain(bucketFor(table, entry->name, true), entry);
    ++table->count;
}

Node* getAnchorNode(Document* doc, const char* name, bool caseSensitive) {
    if (!doc || !name || !doc->anchors) return nullptr;
    const AnchorTable* table = doc->anchors;
    for (Anchor* entry = *bucketFor(table, name, caseSensitive); entry; entry = entry->next)
        if (sameName(entry->name, name, caseSensitive)) return entry->node;
    return nullptr;
}

// Entries of the node itself are skipped, so an element whose id and name are equal does not clash
// with itself.
bool anchorHeldByOther(Document* doc, const char* name, const Node* node, bool caseSensitive) {
    if (!doc || !name || !doc->anchors) return false;
    for (Anchor* entry = *bucketFor(doc->anchors, name, caseSensitive); entry; entry = entry->next)
        if (entry->node != node && sameName(entry->name, name, caseSensitive)) return true;
    return false;
}

// One call removes at most one entry, so a node with equal id and name values needs a call for
// each.
void removeAnchor(Document* doc, const char* name, Node* node) {
    if (!doc || !name || !doc->anchors) return;
    AnchorTable* table = doc->anchors;
    // An entry for "Top" may be stored as "Top" or "top", which usually sit in different buckets;
    // the exact form is tried first.
    for (bool exact : {true, false}) {
        for (Anchor** link = bucketFor(table, name, exact); *link; link = &(*link)->next) {
            Anchor* entry = *link;
            if (entry->node != node || !sameName(entry->name, name, exact)) continue;
            *link = entry->next;
            release(doc->allocator, entry->name);
            release(doc->allocator, entry);
            --table->count;
            return;
        }
    }
}

void clearAnchors(Document* doc) {
    if (!doc || !doc->anchors) return;
    AnchorTable* table = doc->anchors;
    for (uint32_t i = 0; i < table->bucketCount; ++i) {
        for (Anchor* entry = table->buckets[i]; entry;) {
            Anchor* next = entry->next;
            release(doc->allocator, entry->name);
            release(doc->allocator, entry);
            entry = next;
        }
    }
    release(doc->allocator, table->buckets);
    release(doc->allocator, table);
    // Cleared so that later lookups find nothing and the next add builds a fresh table.
    doc->anchors = nullptr;
}

}  // namespace vesk
