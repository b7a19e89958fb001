// The tag dictionary of a document: the generic XML entry, the declared elements and
// custom-element detection, over the fixed table of element_tables.cpp.
//
// A name is looked up first in the fixed table, whose names are hashed when the program is
// compiled (element_tables.cpp), then in the declared index, which holds every declared
// entry and grows with them, so that a document declaring thousands of custom elements
// keeps lookups at a short chain.
#include "dictionaries/tag_defs.h"

#include <cstring>

#include "core/strings.h"
#include "dictionaries/dictionary_state.h"
#include "dictionaries/element_tables.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// Bucket count of the first allocation. A growing index is enlarged by the 357th cell, the first
// count above 2 * 178, and then has 357 buckets.
constexpr uint32_t CacheBuckets = 178;
constexpr VersionSet VendorVersions = Proprietary1 | Proprietary2 | Proprietary3;

// h = h * 31 + byte over the name's bytes taken as signed characters, 32-bit.
uint32_t hashName(const char* name, size_t length) {
    uint32_t h = 0;
    // The explicit signed char gives the same hash whether plain char is signed or not; a byte
    // 0xE9 adds -23, wrapping modulo 2^32. For "a-b" the steps are 97, 3052, 94710, which is
    // bucket 14 of 178.
    for (size_t i = 0; i < length; ++i) h = h * 31 + uint32_t(int32_t(static_cast<signed char>(name[i])));
    return h;
}
uint32_t hashName(const char* name) { return hashName(name, strlen(name)); }

// A cell only refers to its entry. Entries are owned by the dictionary's lists, so freeing a cell
// leaves the entry alone.
struct NameCell {
    TagDef* entry;
    NameCell* next;
};

// A chained hash of entries by name. Buckets are allocated on first insertion; with
// growth set the bucket array doubles (plus one) whenever the cells outnumber it twice.
struct NameIndex {
    NameCell** buckets;
    uint32_t bucketCount;
    uint32_t cellCount;
    bool grows;
};

void indexInit(NameIndex* index, bool grows) {
    index->buckets = nullptr;
    index->bucketCount = 0;
    index->cellCount = 0;
    index->grows = grows;
}

// The hash must be hashName of the same bytes, since it alone picks the chain that is searched.
// The name need not end after length bytes, which lets callers pass a slice of a larger text.
TagDef* indexFind(const NameIndex* index, const char* name, size_t length, uint32_t hash) {
    if (!index->buckets) return nullptr;
    for (NameCell* cell = index->buckets[hash % index->bucketCount]; cell; cell = cell->next)
        if (strncmp(cell->entry->name, name, length) == 0 && cell->entry->name[length] == '\0') return cell->entry;
    return nullptr;
}
TagDef* indexFind(const NameIndex* index, const char* name, uint32_t hash) {
    return indexFind(index, name, strlen(name), hash);
}

NameCell** allocateBuckets(Allocator* allocator, uint32_t count) {
    auto* buckets = static_cast<NameCell**>(allocate(allocator, sizeof(NameCell*) * count));
    memset(buckets, 0, sizeof(NameCell*) * count);
    return buckets;
}

// Moves the existing cells into the larger array instead of making new ones, so the cell count
// stays as it is. Cells store no hash, so each one is computed again from the entry's name.
void indexGrow(Allocator* allocator, NameIndex* index) {
    uint32_t count = index->bucketCount * 2 + 1;
    NameCell** buckets = allocateBuckets(allocator, count);
    for (uint32_t i = 0; i < index->bucketCount; ++i) {
        for (NameCell* cell = index->buckets[i]; cell;) {
            // The link is saved first because the cell is pushed onto its new chain before the
            // loop moves on.
            NameCell* next = cell->next;
            NameCell** head = &buckets[hashName(cell->entry->name) % count];
            cell->next = *head;
            *head = cell;
            cell = next;
        }
    }
    release(allocator, index->buckets);
    index->buckets = buckets;
    index->bucketCount = count;
}

// The entry's name must be set already and the hash must belong to it: growth and removal hash the
// name afresh and would otherwise look in another bucket. No check for duplicates is made here;
// defineTag looks the name up beforehand.
void indexAdd(Allocator* allocator, NameIndex* index, TagDef* entry, uint32_t hash) {
    if (!index->buckets) {
        index->buckets = allocateBuckets(allocator, CacheBuckets);
        index->bucketCount = CacheBuckets;
    }
    auto* cell = static_cast<NameCell*>(allocate(allocator, sizeof(NameCell)));
    NameCell** head = &index->buckets[hash % index->bucketCount];
    cell->entry = entry;
    cell->next = *head;
    *head = cell;
    ++index->cellCount;
    if (index->grows && index->cellCount > index->bucketCount * 2) indexGrow(allocator, index);
}

// Finds the chain by the entry's name but the cell by the entry's address, so the name must still
// be allocated and unchanged. An entry that is not in the index is ignored.
void indexRemove(Allocator* allocator, NameIndex* index, const TagDef* entry) {
    if (!index->buckets || !entry->name) return;
    // Walking the links rather than the cells lets the first cell of a bucket be unlinked in the
    // same way as a later one.
    NameCell** link = &index->buckets[hashName(entry->name) % index->bucketCount];
    for (; *link; link = &(*link)->next) {
        if ((*link)->entry == entry) {
            NameCell* cell = *link;
            *link = cell->next;
            release(allocator, cell);
            --index->cellCount;
            return;
        }
    }
}

void indexFree(Allocator* allocator, NameIndex* index) {
    if (index->buckets) {
        for (uint32_t i = 0; i < index->bucketCount; ++i) {
            for (NameCell* cell = index->buckets[i]; cell;) {
                NameCell* next = cell->next;
                release(allocator, cell);
                cell = next;
            }
        }
        release(allocator, index->buckets);
    }
    // Back to the empty state with the growth setting kept, so the index could be filled again.
    indexInit(index, index->grows);
}

}  // namespace

struct TagDictionaryState {
    // The rows a node's tag may point at are made with the document's rowAllocator.
    TagDef* modeRows;      // this document's a, caption, object and button rows (ModeRowCount)
    TagDef* xmlEntry;      // given to every element under input-xml
    TagDef* declared;      // declared entries, newest first, linked through next
    TagDef* retired;       // entries no longer declared, kept for nodes that point to them
    // Holds one cell for each entry on the declared list and none for retired ones, which is why a
    // removed name is no longer found.
    NameIndex declaredIndex;
};

namespace {

Allocator* allocatorOf(Document* doc) { return doc->allocator; }

// Frees a chain of entries linked through next, with their names.
void freeEntries(Document* doc, TagDef* entry) {
    while (entry) {
        TagDef* next = entry->next;
        // Names come from the document's allocator and rows from its rowAllocator, so each goes
        // back to its own. The next link is read before the row is released.
        release(allocatorOf(doc), const_cast<char*>(entry->name));
        release(doc->rowAllocator, entry);
        entry = next;
    }
}

// The rows are zeroed, and callers rely on it: defineTag adds model bits to a new entry with |=,
// and fields nobody sets stay null or 0.
TagDef* newRows(Document* doc, unsigned count) {
    auto* rows = static_cast<TagDef*>(allocate(doc->rowAllocator, sizeof(TagDef) * count));
    memset(static_cast<void*>(rows), 0, sizeof(TagDef) * count);
    return rows;
}

// Gives 0 for anything but a single known kind, which defineTag takes as a refusal. Block and pre
// elements share one model and differ only in their parser.
ContentModel modelForKind(DeclaredTagKind kind) {
    ContentModel base = ModelNew | ModelNoIndent;
    switch (kind) {
        case DeclaredEmpty: return base | ModelEmpty;
        case DeclaredInline: return base | ModelInline;
        case DeclaredBlock: return base | ModelBlock;
        case DeclaredPre: return base | ModelBlock;
        default: return 0;
    }
}

ParserKind parserForKind(DeclaredTagKind kind) {
    switch (kind) {
        case DeclaredEmpty: return ParseBlock;
        case DeclaredInline: return ParseInline;
        case DeclaredBlock: return ParseBlock;
        case DeclaredPre: return ParsePre;
        default: return ParseNone;
    }
}

// An entry declared more than once can match several kinds. Inline and then pre leaves both model
// bits with ParsePre, so it matches DeclaredInline and DeclaredPre. Block and then pre matches
// only DeclaredPre, because the parser was replaced.
bool entryMatchesKind(const TagDef* entry, DeclaredTagKind kind) {
    switch (kind) {
        case DeclaredAnyKind: return true;
        case DeclaredEmpty: return (entry->model & ModelEmpty) != 0;
        case DeclaredInline: return (entry->model & ModelInline) != 0;
        case DeclaredBlock: return (entry->model & ModelBlock) && entry->parser == ParseBlock;
        case DeclaredPre: return (entry->model & ModelBlock) && entry->parser == ParsePre;
        default: return false;
    }
}

char* lowerCaseCopy(Allocator* allocator, const char* name) {
    char* copy = duplicateString(allocator, name);
    toLowerInPlace(copy);
    return copy;
}

bool isListSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

// ---- Lifecycle and readings ----

void initTagDictionary(Document* doc) {
    if (!doc) return;
    // Initialising again starts over: the earlier state goes first, with its declared and retired
    // entries.
    if (doc->tags) freeTagDictionary(doc);
    auto* state = static_cast<TagDictionaryState*>(allocate(allocatorOf(doc), sizeof(TagDictionaryState)));
    memset(static_cast<void*>(state), 0, sizeof *state);
    state->modeRows = newRows(doc, ModeRowCount);
    // The rows begin in the HTML5 reading; setTagReading refills them when another one is chosen.
    fillModeRows(state->modeRows, true);
    state->xmlEntry = newRows(doc, 1);
    // One entry serves elements of every name, so its own name stays null.
    state->xmlEntry->versions = VersionXml;
    state->xmlEntry->model = ModelBlock;
    indexInit(&state->declaredIndex, true);
    doc->tags = state;
}

void freeTagDictionary(Document* doc) {
    if (!doc || !doc->tags) return;
    TagDictionaryState* state = doc->tags;
    Allocator* allocator = allocatorOf(doc);
    indexFree(allocator, &state->declaredIndex);
    freeEntries(doc, state->declared);
    // Retired entries end here too, so no node's tag may be followed after this call.
    freeEntries(doc, state->retired);
    release(doc->rowAllocator, state->modeRows);
    release(doc->rowAllocator, state->xmlEntry);
    release(allocator, state);
    // With the pointer cleared, a second call does nothing and lookups fall back to the fixed
    // table.
    doc->tags = nullptr;
}

namespace {

// Changes the reading of the document's own rows in place, so that nodes already pointing
// at them follow the change, as they would with one shared table.
void setTagReading(Document* doc, bool html5) {
    if (!doc) return;
    if (TagDictionaryState* state = doc->tags) fillModeRows(state->modeRows, html5);
    doc->html5Mode = html5;
}

// The document's copy of a mode-dependent row, or the fixed row itself.
const TagDef* documentRow(const Document* doc, const TagDef* row) {
    if (!row || !doc || !doc->tags) return row;
    // A negative index marks a row that reads the same in both modes, which is then shared from
    // the fixed table.
    int mode = modeRowIndex(row->id);
    return mode < 0 ? row : &doc->tags->modeRows[mode];
}

}  // namespace

void setHtml5Tags(Document* doc) { setTagReading(doc, true); }
void setHtml4Tags(Document* doc) { setTagReading(doc, false); }

// Decides the reading from the doctype option and from what the document declares. The automatic
// and user modes differ when there is no doctype: automatic then reads as HTML5, user does not.
void setTagReadingFor(Document* doc, bool hasDoctype, bool html5Doctype) {
    bool html5 = false;
    switch (DoctypeMode(cfg(doc, OptDoctypeMode))) {
        case DoctypeHtml5: html5 = true; break;
        case DoctypeStrict:
        case DoctypeLoose:
        case DoctypeOmit: html5 = false; break;
        case DoctypeAuto: html5 = !hasDoctype || html5Doctype; break;
        case DoctypeUser: html5 = hasDoctype && html5Doctype; break;
    }
    setTagReading(doc, html5);
}

// ---- Lookups ----

const TagDef* lookupTagDef(const Document* doc, unsigned id) { return documentRow(doc, builtinTagRow(id)); }

const TagDef* lookupTagByName(Document* doc, const char* name) {
    return name ? lookupTagByName(doc, name, strlen(name)) : nullptr;
}

const TagDef* lookupTagByName(Document* doc, const char* name, size_t length) {
    // Works without a document or dictionary as well, giving the fixed row in that case.
    if (const TagDef* builtin = findBuiltinTag(name, length)) return documentRow(doc, builtin);  // built-ins win
    TagDictionaryState* state = doc ? doc->tags : nullptr;
    return state ? indexFind(&state->declaredIndex, name, length, hashName(name, length)) : nullptr;
}

const TagDef* findTag(Document* doc, const char* name) {
    // Under input-xml the name is not looked at, so even an unknown or null one gets the generic
    // entry.
    if (doc && doc->tags && cfgBool(doc, OptInputXml)) return doc->tags->xmlEntry;
    return lookupTagByName(doc, name);
}

const TagDef* findTag(Document* doc, const char* name, size_t length) {
    if (doc && doc->tags && cfgBool(doc, OptInputXml)) return doc->tags->xmlEntry;
    return lookupTagByName(doc, name, length);
}

bool findTag(Document* doc, Node* node) {
    if (!node) return false;
    if (doc && doc->tags && cfgBool(doc, OptInputXml)) {
        node->tag = doc->tags->xmlEntry;
        return true;
    }
    node->tag = lookupTagByName(doc, node->element);
    if (node->tag) return true;
    if (doc && looksLikeCustomElementName(node->element) && cfg(doc, OptCustomTags) != CustomTagsNo) {
        // Declaring returns no entry, so the name is looked up again. The stored name is
        // lower-cased, so this finds names that are already in lower case. Later elements of that
        // name succeed at the first lookup, which keeps the message to the element that caused the
        // declaration.
        defineTagsFromOption(doc, OptNewCustomTags, node->element);
        node->tag = lookupTagByName(doc, node->element);
        if (node->tag) report(doc, node, node, CUSTOM_TAG_DETECTED);
    }
    return node->tag != nullptr;
}

ParserKind tagParserForName(Document* doc, const char* name) {
    const TagDef* tag = lookupTagByName(doc, name);
    return tag ? tag->parser : ParseNone;
}

const TagDef* xmlTagDef(const Document* doc) { return doc && doc->tags ? doc->tags->xmlEntry : nullptr; }

bool looksLikeCustomElementName(const char* name) {
    // "x-foo" and "-a-b" qualify, "-foo" does not. Testing the first character keeps name + 1
    // within the string.
    return name && name[0] && strchr(name + 1, '-') != nullptr;
}

// ---- Declared elements ----

void defineTag(Document* doc, DeclaredTagKind kind, const char* name) {
    if (!doc || !doc->tags || !name || !*name) return;
    ContentModel model = modelForKind(kind);
    if (!model) return;
    TagDictionaryState* state = doc->tags;
    Allocator* allocator = allocatorOf(doc);
    char* lowered = lowerCaseCopy(allocator, name);
    // Checked after lower-casing, so "DIV" is recognised as built-in too.
    if (findBuiltinTag(lowered)) {
        release(allocator, lowered);
        return;  // built-in elements cannot be redefined
    }
    uint32_t hash = hashName(lowered);
    TagDef* entry = indexFind(&state->declaredIndex, lowered, hash);
    // A snapshot for the comparison at the end; for a new entry it is all zero, so the comparison
    // then always finds a change.
    const TagDef before = entry ? *entry : TagDef{};
    if (entry) {
        release(allocator, lowered);
    } else {
        // A new entry raises the counter twice, here and at the end; repeating an identical
        // declaration does not raise it at all.
        ++doc->declarationChanges;
        entry = newRows(doc, 1);
        entry->name = lowered;
        entry->next = state->declared;
        state->declared = entry;
        indexAdd(allocator, &state->declaredIndex, entry, hash);
    }
    entry->versions = VendorVersions;
    // Model bits accumulate over declarations, while the parser below is replaced.
    entry->model |= model;
    entry->parser = parserForKind(kind);
    entry->checker = CheckDefault;
    entry->attrVersions = nullptr;
    if (entry->model != before.model || entry->parser != before.parser || entry->versions != before.versions)
        ++doc->declarationChanges;
}

// Adds the declared entries of one document to another and takes over its reading. Retired entries
// are not copied. Names already declared in the target are not looked for, so it should not hold
// the same ones.
void copyDeclaredTags(Document* to, const Document* from) {
    if (!to || !to->tags || !from || !from->tags) return;
    TagDictionaryState* state = to->tags;
    Allocator* allocator = allocatorOf(to);
    // The list is newest first: add the oldest first so the copy keeps the order.
    uint32_t count = 0;
    for (const TagDef* entry = from->tags->declared; entry; entry = entry->next) ++count;
    // Room for at least one pointer, so that an empty list does not ask for zero bytes.
    auto** entries = static_cast<const TagDef**>(allocate(allocator, sizeof(TagDef*) * (count ? count : 1)));
    uint32_t n = 0;
    for (const TagDef* entry = from->tags->declared; entry; entry = entry->next) entries[n++] = entry;
    while (n > 0) {
        // With a list C, B, A (newest first) this pushes A, then B, then C, and C is at the head
        // again.
        const TagDef* source = entries[--n];
        TagDef* entry = newRows(to, 1);
        *entry = *source;
        // The row copy also brought the source's name and next pointers. Both are replaced, as
        // each dictionary frees its own names and links its own list.
        entry->name = duplicateString(allocator, source->name);
        entry->next = state->declared;
        state->declared = entry;
        indexAdd(allocator, &state->declaredIndex, entry, hashName(entry->name));
    }
    release(allocator, entries);
    fillModeRows(state->modeRows, from->html5Mode);
    to->html5Mode = from->html5Mode;
}

DeclaredTagKind declaredKindForOption(const Document* doc, OptionId option) {
    switch (option) {
        case OptNewEmptyTags: return DeclaredEmpty;
        case OptNewInlineTags: return DeclaredInline;
        case OptNewBlocklevelTags: return DeclaredBlock;
        case OptNewPreTags: return DeclaredPre;
        case OptNewCustomTags:
            if (!doc) return DeclaredAnyKind;
            switch (cfg(doc, OptCustomTags)) {
                case CustomTagsBlocklevel: return DeclaredBlock;
                case CustomTagsEmpty: return DeclaredEmpty;
                case CustomTagsInline: return DeclaredInline;
                case CustomTagsPre: return DeclaredPre;
                // DeclaredAnyKind is 0, so callers must test for it as "no kind" before passing it
                // to freeDeclaredTags, where it would select every entry.
                default: return DeclaredAnyKind;
            }
        default: return DeclaredAnyKind;
    }
}

void defineTagsFromOption(Document* doc, OptionId option, const char* name) {
    if (!doc || !name || !*name) return;
    DeclaredTagKind kind = declaredKindForOption(doc, option);
    if (kind == DeclaredAnyKind) {
        // Only new-custom-tags is reported; other options that declare nothing are passed over
        // silently.
        if (option == OptNewCustomTags) reportUnknownOption(doc, getOptionName(getOptionById(option)));
        return;
    }
    defineTag(doc, kind, name);
}

void defineTagListFromOption(Document* doc, OptionId option, const char* list) {
    if (!doc || !list) return;
    char word[1024];
    while (*list) {
        while (*list && isListSeparator(*list)) ++list;
        size_t length = 0;
        const char* start = list;
        while (*list && !isListSeparator(*list)) ++list, ++length;
        // Reached with no characters left after trailing separators: "x-a, x-b ," declares two
        // names and stops.
        if (!length) break;
        // Names of up to 1023 bytes fit the buffer with their terminator; longer ones get a
        // temporary heap copy instead of being cut.
        if (length < sizeof word) {
            memcpy(word, start, length);
            word[length] = '\0';
            defineTagsFromOption(doc, option, word);
        } else {
            char* copy = duplicateStringN(allocatorOf(doc), start, length);
            defineTagsFromOption(doc, option, copy);
            release(allocatorOf(doc), copy);
        }
    }
}

// An entry that matches several kinds is removed as a whole, not just stripped of the bits of this
// kind.
void freeDeclaredTags(Document* doc, DeclaredTagKind kind) {
    if (!doc || !doc->tags) return;
    TagDictionaryState* state = doc->tags;
    Allocator* allocator = allocatorOf(doc);
    TagDef** link = &state->declared;
    while (TagDef* entry = *link) {
        if (!entryMatchesKind(entry, kind)) {
            link = &entry->next;
            continue;
        }
        indexRemove(allocator, &state->declaredIndex, entry);
        *link = entry->next;
        // The next link now serves the retired list, so the entry must have left the declared list
        // first.
        entry->next = state->retired;
        state->retired = entry;
        ++doc->declarationChanges;
    }
}

void freeDeclaredTagsForOption(Document* doc, OptionId option) {
    if (option == OptUnknown) {
        freeDeclaredTags(doc, DeclaredAnyKind);
        return;
    }
    // Under custom-tags "no" new-custom-tags stands for no kind: nothing to remove.
    if (DeclaredTagKind kind = declaredKindForOption(doc, option)) freeDeclaredTags(doc, kind);
}

const char* nextDeclaredTag(Document* doc, DeclaredTagKind kind, DeclaredTagCursor* cursor) {
    if (!doc || !doc->tags || !cursor) return nullptr;
    // The started flag tells a fresh cursor from a finished one, both of which have a null
    // position; a finished cursor keeps returning nothing. Entries must not be removed during the
    // walk, since the next link of a retired entry leads into the retired list.
    const TagDef* entry = cursor->started ? (cursor->position ? cursor->position->next : nullptr)
                                          : doc->tags->declared;
    cursor->started = true;
    while (entry && !entryMatchesKind(entry, kind)) entry = entry->next;
    cursor->position = entry;
    return entry ? entry->name : nullptr;
}

}  // namespace vesk
