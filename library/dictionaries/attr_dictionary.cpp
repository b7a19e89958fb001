// The attribute dictionary: the fixed table and its name lookup, attribute versions on
// elements, the attribute checks, repeated attributes and the priority list.
#include "dictionaries/attr_defs.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "config/option_state.h"
#include "core/strings.h"
#include "dictionaries/attr_state.h"
#include "dictionaries/attr_value_checks.h"
#include "dictionaries/name_slots.h"
#include "dictionaries/dictionary_state.h"
#include "dictionaries/tag_defs.h"
#include "messages/report.h"
#include "tree/anchors.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "vesk/options.h"

namespace vesk {

namespace {

}  // namespace

// Turns each entry of attr_table.inc into one row. The row written by hand ahead of them takes
// index 0, so that a row's index can equal its AttrId and 0 can mean "no attribute".
#define VESK_ATTR(id, name, checker) AttrDef{id, name, checker, 0},
constexpr AttrDef attrDefRows[AttrCount] = {
    AttrDef{AttrUnknown, "unknown!", NoValueCheck, 0},
#include "dictionaries/attr_table.inc"
};
#undef VESK_ATTR

namespace {

// A reference to the array rather than a pointer, so that sizeof and range-based for still see all
// the rows.
constexpr const AttrDef (&attrTable)[AttrCount] = attrDefRows;

static_assert(sizeof attrTable / sizeof attrTable[0] == AttrCount, "one row per AttrId");

// lookupAttrById indexes the table directly with an id, which is right only while row i holds id
// i. A row left out of the table fails here too: the rows after it shift down by one, and the last
// is zero-filled.
constexpr bool idsInOrder() {
    for (unsigned i = 0; i < AttrCount; ++i)
        if (attrTable[i].id != i) return false;
    return true;
}
static_assert(idsInOrder(), "attr_table.inc rows are in AttrId order");

// Repeats foldLower from core/strings.h because that one is not constexpr and could not be called
// in the static_assert checks.
constexpr char lowerByte(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Orders a name, folded to lower case, against a lower-case table name.
constexpr int compareFolded(const char* name, const char* tableName) {
    while (*name && lowerByte(*name) == *tableName) ++name, ++tableName;
    return int(static_cast<unsigned char>(lowerByte(*name))) - int(static_cast<unsigned char>(*tableName));
}

constexpr const char* attrNameOf(size_t row) { return attrTable[row].name; }
constexpr auto attrSlots = buildNameSlots<1024, true>(AttrCount, attrNameOf);

// Lookups ignore case, so two names equal after folding could not be told apart, and one row would
// be unreachable. The pairs start at row 1, as row 0 is only a placeholder.
constexpr bool namesLowerAndDistinct() {
    for (const AttrDef& row : attrTable)
        for (const char* c = row.name; *c; ++c)
            if (*c != lowerByte(*c)) return false;
    for (unsigned a = 1; a < AttrCount; ++a)
        for (unsigned b = a + 1; b < AttrCount; ++b)
            if (compareFolded(attrTable[a].name, attrTable[b].name) == 0) return false;
    return true;
}
static_assert(namesLowerAndDistinct(), "attribute names are lower-case and distinct");

const AttrDef* findBuiltinAttr(const char* name, size_t length) {
    // Row 0 is the answer for no match. The template arguments have to agree with those attrSlots
    // was built with.
    unsigned row = findNameSlot<1024, true>(attrSlots, name, length, attrNameOf);
    return row ? &attrTable[row] : nullptr;
}

constexpr VersionSet VendorVersions = Proprietary1 | Proprietary2 | Proprietary3;
constexpr VersionSet StandardVersions = 0x61fff;

}  // namespace

// ---- Lifecycle ----

void initAttributes(Document* doc) {
    if (!doc) return;
    // A second call starts afresh: the old state, with its priority names, is freed instead of
    // leaking.
    if (doc->attributes) freeAttributeState(doc);
    auto* state = static_cast<AttributeState*>(allocate(doc->allocator, sizeof(AttributeState)));
    // Zeroes make an empty priority list: null pointer, count 0 and capacity 0, from which the
    // first addPriorityAttribute allocates.
    memset(static_cast<void*>(state), 0, sizeof *state);
    doc->attributes = state;
}

void freePriorityAttributes(Document* doc) {
    if (!doc || !doc->attributes) return;
    AttributeState* state = doc->attributes;
    // Counted as a change only if there were names to drop; freeing an empty list leaves the
    // counter alone.
    if (state->priorityCount) ++doc->declarationChanges;
    for (uint32_t i = 0; i < state->priorityCount; ++i) release(doc->allocator, state->priority[i]);
    release(doc->allocator, state->priority);
    // The state outlives its list here, so pointer, count and capacity are all reset;
    // addPriorityAttribute can then start a new list.
    state->priority = nullptr;
    state->priorityCount = 0;
    state->priorityCapacity = 0;
}

void freeAttributeState(Document* doc) {
    if (!doc || !doc->attributes) return;
    // The contents go before the record: freePriorityAttributes reaches the list through
    // doc->attributes and would do nothing once that is null.
    clearAnchors(doc);
    freePriorityAttributes(doc);
    release(doc->allocator, doc->attributes);
    doc->attributes = nullptr;
}

// ---- Lookups ----

const AttrDef* lookupAttrByName(Document*, const char* name) {
    return name ? findBuiltinAttr(name, strlen(name)) : nullptr;
}

const AttrDef* lookupAttrByName(Document*, const char* name, size_t length) { return findBuiltinAttr(name, length); }

// Resolves by name alone and does not consult attr->dict, so it also serves an attribute whose
// entry is not set yet.
const AttrDef* lookupAttrForInstance(Document* doc, const Attribute* attr) {
    return attr && attr->name ? lookupAttrByName(doc, attr->name) : nullptr;
}

const AttrDef* lookupAttrById(unsigned id) {
    return id == AttrUnknown || id >= AttrCount ? nullptr : &attrTable[id];
}

bool isUrlAttr(Document* doc, const char* name) {
    const AttrDef* def = lookupAttrByName(doc, name);
    return def && def->checker == CheckUrlValue;
}

bool isScriptAttr(Document* doc, const char* name) {
    const AttrDef* def = lookupAttrByName(doc, name);
    return def && def->checker == CheckScriptValue;
}

// The checker doubles as the mark of a boolean attribute: giving CheckLowerCaseValue to another
// row of the table also makes that attribute count as boolean here.
bool isBooleanAttr(const Attribute* attr) {
    return attr && attr->dict && attr->dict->checker == CheckLowerCaseValue;
}

// A range test on ids, so the event attributes must stay together in AttrId order; one added
// outside the two bounds would not be recognised.
bool isEventAttr(const Attribute* attr) {
    return attr && attr->dict && attr->dict->id >= AttrOnafterupdate && attr->dict->id <= AttrOnunload;
}

// ---- Versions ----

VersionSet attrVersionsOn(const Node* element, const Attribute* attr) {
    if (!attr) return 0;
    // No entry of the dictionary starts with "data-": the test is for names without one.
    if (!attr->dict) return attr->name && strncmp(attr->name, "data-", 5) == 0 ? VersionSet(Html5 | Xhtml5) : VersionSet(0);
    const TagDef* tag = element ? element->tag.get() : nullptr;
    if (!tag || !tag->attrVersions) return VendorVersions;
    return attrVersionsInTable(tag->attrVersions, attr->dict->id);
}

bool isProprietaryAttr(const Node* element, const Attribute* attr) {
    // Elements unknown to the standard versions are left out, so their attributes are not reported
    // as proprietary one by one.
    if (!element || !element->tag || !(element->tag->versions & StandardVersions)) return false;
    return (attrVersionsOn(element, attr) & StandardVersions) == 0;
}

bool isAttrOutsideVersion(const Node* element, const Attribute* attr, const Document* doc) {
    if (!element || !element->tag || !(element->tag->versions & StandardVersions)) return false;
    VersionSet version = 0;
    // The version chosen for output wins, and the doctype's is used only while that is 0. Without
    // a lexer version stays 0, which shares no bit with anything, so the result is true.
    if (doc && doc->lexer) version = doc->lexer->versionEmitted ? doc->lexer->versionEmitted : doc->lexer->doctypeVersion;
    return (attrVersionsOn(element, attr) & version) == 0;
}

// ---- Checks ----

void checkAttribute(Document* doc, Node* element, Attribute* attr) {
    if (!doc || !attr || !attr->dict) return;
    const AttrDef* def = attr->dict;
    Lexer* lexer = doc->lexer;
    // An xml:lang or xml:space says the document is XHTML; but XML output with add-xml-space
    // writes xml:space itself, and its own attribute, read again, would turn the output
    // into XHTML on the second run.
    bool ownXmlSpace = def->id == AttrXmlSpace && cfgBool(doc, OptOutputXml) && cfgBool(doc, OptAddXmlSpace);
    // Both steps are needed: the flag records what the input is, and the switch changes the output
    // options. The switch happens even when there is no lexer.
    if ((def->id == AttrXmlLang || def->id == AttrXmlSpace) && !ownXmlSpace) {
        if (lexer) lexer->isXhtml = true;
        switchOutputToXhtml(doc);
    }
    // Checked on the tree as built: the repaired tree's elements and attributes narrow the
    // versions again once the repairs are done (rebased, as a tag token's narrowing is).
    if (lexer) lexer->versions &= attrVersionsOn(element, attr) | VendorVersions;
    // Runs after the versions are narrowed, so a value checker that looks at lexer->versions sees
    // this attribute already counted.
    if (def->checker != NoValueCheck) checkAttributeValue(doc, element, attr, def->checker);
}

void checkAttributes(Document* doc, Node* element) {
    if (!element) return;
    for (Attribute* attr = element->attributes; attr;) {
        // Fetched before the check, so the walk does not depend on attr still being linked, or
        // existing, afterwards.
        Attribute* next = attr->next;
        checkAttribute(doc, element, attr);
        attr = next;
    }
}

// ---- Priority list ----

void addPriorityAttribute(Document* doc, const char* name) {
    if (!doc || !doc->attributes || !name || !*name) return;
    AttributeState* state = doc->attributes;
    // Room for the new name and the terminating empty entry.
    if (state->priorityCount + 2 > state->priorityCapacity) {
        // Starts at 10 entries and doubles. Ten entries hold nine names and the end mark; adding
        // the tenth name (9 + 2 > 10) grows the list to 20.
        uint32_t capacity = state->priorityCapacity ? state->priorityCapacity * 2 : 10;
        state->priority = static_cast<char**>(reallocate(doc->allocator, state->priority, sizeof(char*) * capacity));
        state->priorityCapacity = capacity;
    }
    state->priority[state->priorityCount++] = duplicateString(doc->allocator, name);
    // Rewritten after each addition, because readers such as the attribute sort walk the list
    // until the empty entry and never see the count.
    state->priority[state->priorityCount] = nullptr;
    ++doc->declarationChanges;
}

// Adds to whatever the target already lists, keeping the order; each name is duplicated with the
// target's allocator, so the two documents can be freed independently.
void copyPriorityAttributes(Document* to, const Document* from) {
    if (!to || !from || !from->attributes) return;
    for (uint32_t i = 0; i < from->attributes->priorityCount; ++i) addPriorityAttribute(to, from->attributes->priority[i]);
}

// The list still belongs to the document: a later addPriorityAttribute may move it and
// freePriorityAttributes releases it, so callers should fetch it anew rather than keep it.
const char* const* priorityAttributes(const Document* doc) {
    if (!doc || !doc->attributes || !doc->attributes->priorityCount) return nullptr;
    return doc->attributes->priority;
}

}  // namespace vesk
