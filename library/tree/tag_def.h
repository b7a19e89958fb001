// What a node's tag is: the record of one element definition, its content-model bits and
// the kinds of routine that parse its content and check its attributes. The dictionary
// (dictionaries/tag_defs.h) holds the table of these records and the lookups; nodes point
// at its rows, so the tree reads the record itself.
#pragma once

#include <cstdint>

#include "tree/tag_ids.h"
#include "tree/tree_link.h"
#include "tree/versions.h"

namespace vesk {

struct AttrVersionEntry;

using ContentModel = uint32_t;

enum : ContentModel {
    ModelEmpty = 0x1,           // void element: no content, no end tag
    ModelHtml = 0x2,            // direct child of html (head, body, frameset)
    ModelHead = 0x4,            // may appear in head
    ModelBlock = 0x8,           // block-level
    ModelInline = 0x10,         // inline (phrasing)
    ModelList = 0x20,           // list item
    ModelDefList = 0x40,        // definition-list item
    ModelTable = 0x80,          // part of a table
    ModelRowGroup = 0x100,      // thead, tbody, tfoot
    ModelRow = 0x200,           // td, th
    ModelField = 0x400,         // form-field content
    ModelObject = 0x800,        // embedded object
    ModelParam = 0x1000,        // takes param children
    ModelFrames = 0x2000,       // frames
    ModelHeading = 0x4000,      // h1-h6
    ModelOptionalEnd = 0x8000,  // the end tag may be omitted without a message
    ModelImage = 0x10000,       // image-like replaced element
    ModelMixed = 0x20000,       // may act as block or inline
    ModelNoIndent = 0x40000,    // the printer does not indent its content
    ModelObsolete = 0x80000,    // obsolete; cleaning replaces it
    ModelNew = 0x100000,        // user-declared or custom element
    ModelOmitStart = 0x200000,  // the start tag may be omitted
};

// The routine that parses an element's content; ParseNone for the generic XML entry.
enum ParserKind : uint8_t {
    ParseNone = 0,
    ParseHtml,
    ParseHead,
    ParseTitle,
    ParseScript,
    ParseBody,
    ParseFrameSet,
    ParseNoFrames,
    ParseBlock,
    ParseInline,
    ParseEmpty,
    ParseList,
    ParseDefList,
    ParsePre,
    ParseTable,
    ParseColGroup,
    ParseRowGroup,
    ParseRow,
    ParseSelect,
    ParseOptGroup,
    ParseText,
    ParseDatalist,
    ParseForeign,
};

// The routine that checks an element's attributes; CheckDefault is checkAttributes.
enum CheckerKind : uint8_t {
    CheckDefault = 0,
    CheckImg,
    CheckLink,
    CheckArea,
    CheckTable,
    CheckCaption,
    CheckHtml,
};

struct TagDef {
    unsigned id;                     // TagId; 0 for declared elements and the XML entry
    const char* name;                // lower-case element name; owned for declared entries;
                                     // empty for the generic XML entry (use the node's name)
    VersionSet versions;             // versions in which the element exists
    const AttrVersionEntry* attrVersions; // attribute-version table; empty when none
    ContentModel model;              // content-model bits
    ParserKind parser;               // content parser
    CheckerKind checker;             // attribute checker
    TagDef* next;                    // link in the list of declared entries
};

// The fixed element table, one row per TagId (row 0 is "unknown!"); the dictionary defines it.
extern const TagDef tagDefRows[TagCount] VESK_LIBRARY_TABLE;

// A node's element entry: a row of the fixed table, or one of the document's own rows (its
// mode-dependent rows, the XML entry, a declared element), which lie in the tree's region
// (Document::rowAllocator). It reads as the entry (conversion, ->) and is set from one.
// Where tree links are distances it is 32 bits: odd, 1 more than the fixed row's offset in
// the table; even, the distance to one of the document's rows in 2-byte units; 0 for none.
class TagRef {
public:
    TagRef() = default;
    TagRef(const TagRef&) = delete;
    TagRef& operator=(const TagRef& other) {
        set(other.get());
        return *this;
    }
    TagRef& operator=(const TagDef* def) {
        set(def);
        return *this;
    }
    operator const TagDef*() const { return get(); }
    const TagDef* operator->() const { return get(); }

#if VESK_COMPACT_TREE
    const TagDef* get() const {
        if (value & 1) return reinterpret_cast<const TagDef*>(reinterpret_cast<const char*>(tagDefRows) + (value - 1));
        return value ? reinterpret_cast<const TagDef*>(reinterpret_cast<intptr_t>(this) + intptr_t(value) * 2) : nullptr;
    }
    void set(const TagDef* def) {
        if (!def) {
            value = 0;
        } else if (def >= tagDefRows && def < tagDefRows + TagCount) {
            value = int32_t(reinterpret_cast<const char*>(def) - reinterpret_cast<const char*>(tagDefRows)) + 1;
        } else {
            intptr_t bytes = reinterpret_cast<intptr_t>(def) - reinterpret_cast<intptr_t>(this);
            auto halves = int32_t(bytes >> 1);
            if (intptr_t(halves) * 2 != bytes || (halves & 1) || !halves) treeLinkOutOfRange();
            value = halves;
        }
    }

private:
    int32_t value;
#else
    const TagDef* get() const { return pointer; }
    void set(const TagDef* def) { pointer = def; }

private:
    const TagDef* pointer;
#endif
};
}  // namespace vesk
