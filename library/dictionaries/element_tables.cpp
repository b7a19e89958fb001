// The built-in element table, the attribute-version tables, and the lookups over them
// that need no document.
#include "dictionaries/element_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "dictionaries/attr_defs.h"
#include "dictionaries/name_slots.h"

namespace vesk {

namespace {

#include "dictionaries/attr_version_tables.inc"

// Row 0 stands for "no entry" and is never matched by a name.
#define VESK_TAG(id, name, versions, model, parser, checker, rows) \
    TagDef{id, name, versions, rows, model, parser, checker, nullptr},
}  // namespace

// Never written: the four rows whose reading depends on the document's mode are copied into
// each document's dictionary state (fillModeRows), so documents on other threads never see
// another document's mode.
constexpr TagDef tagDefRows[TagCount] = {
    TagDef{TagUnknown, "unknown!", 0, nullptr, 0, ParseNone, CheckDefault, nullptr},
#include "dictionaries/tag_table.inc"
};
#undef VESK_TAG

namespace {

constexpr const TagDef (&tagTable)[TagCount] = tagDefRows;

static_assert(sizeof tagTable / sizeof tagTable[0] == TagCount, "one row per TagId");

#define VESK_TAG(id, name, versions, model, parser, checker, rows) name,
constexpr const char* tagNames[] = {
    "unknown!",
#include "dictionaries/tag_table.inc"
};
#undef VESK_TAG

#define VESK_TAG(id, name, versions, model, parser, checker, rows) id,
constexpr unsigned tagIds[] = {
    TagUnknown,
#include "dictionaries/tag_table.inc"
};
#undef VESK_TAG

constexpr bool idsInOrder() {
    for (unsigned i = 0; i < TagCount; ++i)
        if (tagIds[i] != i) return false;
    return true;
}
static_assert(idsInOrder(), "tag_table.inc rows are in TagId order");

// strcmp on unsigned bytes, usable at compile time.
constexpr int compareNames(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return int(static_cast<unsigned char>(*a)) - int(static_cast<unsigned char>(*b));
}

constexpr const char* tagNameOf(size_t row) { return tagNames[row]; }
constexpr auto tagSlots = buildNameSlots<512, false>(TagCount, tagNameOf);

constexpr bool namesDistinct() {
    for (unsigned a = 1; a < TagCount; ++a)
        for (unsigned b = a + 1; b < TagCount; ++b)
            if (compareNames(tagNames[a], tagNames[b]) == 0) return false;
    return true;
}
static_assert(namesDistinct(), "every built-in element name is distinct");

// The shared groups as one VersionSet per attribute id; 0 where a group has no row.
constexpr auto indexRows(const AttrVersionEntry* rows) {
    std::array<VersionSet, AttrCount> byId{};
    for (; rows->attribute; ++rows) byId[rows->attribute] = rows->versions;
    return byId;
}
constexpr auto leadingVersions = indexRows(sharedLeadingRows);
constexpr auto trailingVersions = indexRows(sharedTrailingRows);

constexpr VersionSet VendorVersions = Proprietary1 | Proprietary2 | Proprietary3;

}  // namespace

// Built-in rows and the documents' copies of the mode-dependent ones carry their TagId;
// declared entries and the XML entry have 0.
bool isBuiltinTag(const TagDef* tag) { return tag && tag->id > TagUnknown && tag->id < TagCount; }

const TagDef* builtinTagRow(unsigned id) {
    if (id == TagUnknown || id >= TagCount) return nullptr;
    return &tagTable[id];
}

const TagDef* findBuiltinTag(const char* name) { return name ? findBuiltinTag(name, strlen(name)) : nullptr; }

const TagDef* findBuiltinTag(const char* name, size_t length) {
    unsigned row = findNameSlot<512, false>(tagSlots, name, length, tagNameOf);
    return row ? &tagTable[row] : nullptr;
}

int modeRowIndex(unsigned id) {
    for (int i = 0; i < ModeRowCount; ++i)
        if (modeDependentTags[i] == id) return i;
    return -1;
}

void fillModeRows(TagDef* rows, bool html5) {
    for (int i = 0; i < ModeRowCount; ++i) rows[i] = tagTable[modeDependentTags[i]];
    TagDef& a = rows[modeRowIndex(TagA)];
    TagDef& caption = rows[modeRowIndex(TagCaption)];
    TagDef& object = rows[modeRowIndex(TagObject)];
    TagDef& button = rows[modeRowIndex(TagButton)];
    if (html5) {
        a.parser = ParseBlock;
        a.model = ModelBlock | ModelInline | ModelMixed;
        caption.parser = ParseBlock;
        object.model = ModelInline | ModelObject | ModelParam | ModelImage;
        button.parser = ParseInline;
    } else {
        a.parser = ParseInline;
        a.model = ModelInline;
        caption.parser = ParseInline;
        object.model = ModelInline | ModelObject | ModelParam | ModelImage | ModelHead;
        button.parser = ParseBlock;
    }
}

VersionSet attrVersionsInTable(const AttrVersionEntry* table, unsigned attrId) {
    if (!table || attrId == 0) return VendorVersions;
    if (attrId < AttrCount && leadingVersions[attrId]) return leadingVersions[attrId];
    for (const AttrVersionEntry* row = table; row->attribute; ++row)
        if (row->attribute == attrId) return row->versions;
    if (attrId < AttrCount && trailingVersions[attrId]) return trailingVersions[attrId];
    return VendorVersions;
}

}  // namespace vesk
