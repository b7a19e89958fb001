// What an attribute's definition is: the record of one row of the attribute table, the
// kind of routine that checks its value, and the rows of an element's attribute-version
// table. The dictionary (dictionaries/attr_defs.h) holds the tables and the lookups.
#pragma once

#include <cstdint>

#include "tree/attr_ids.h"
#include "tree/tree_link.h"
#include "tree/versions.h"

namespace vesk {

// The routine that checks an attribute's value; NoValueCheck when the value is not checked.
enum ValueChecker : uint8_t {
    NoValueCheck = 0,
    CheckUrlValue,
    CheckActionValue,
    CheckScriptValue,
    CheckNameValue,
    CheckIdValue,
    CheckIsValue,
    CheckAlignValue,
    CheckValignValue,
    CheckLowerCaseValue,
    CheckLengthValue,
    CheckTargetValue,
    CheckMethodValue,
    CheckClearValue,
    CheckShapeValue,
    CheckNumberValue,
    CheckScopeValue,
    CheckColorValue,
    CheckValuetypeValue,
    CheckScrollingValue,
    CheckDirValue,
    CheckLangValue,
    CheckTypeValue,
    CheckRdfaSafeCurieValue,
    CheckRdfaTermValue,
    CheckRdfaPrefixValue,
};

struct AttrDef {
    unsigned id;           // AttrId, 1-327; 0 is the row named "unknown!"
    const char* name;      // lower-case attribute name
    ValueChecker checker;  // value-checker kind; NoValueCheck when none
    unsigned reserved;     // zero in every row
};

// The attribute table, one row per AttrId (row 0 is "unknown!"); the dictionary defines it.
extern const AttrDef attrDefRows[AttrCount] VESK_LIBRARY_TABLE;

// An attribute's dictionary entry as the tree keeps it: the row's offset in the table in two
// bytes, 0 for none (row 0 is never an entry). It reads as the row (conversion, ->) and is
// set from one.
class AttrRef {
public:
    AttrRef& operator=(const AttrDef* def) {
        offset = def ? uint16_t(reinterpret_cast<const char*>(def) - reinterpret_cast<const char*>(attrDefRows)) : 0;
        return *this;
    }
    operator const AttrDef*() const { return offset ? row() : nullptr; }
    const AttrDef* operator->() const { return row(); }
    const AttrDef* get() const { return *this; }

private:
    const AttrDef* row() const {
        return reinterpret_cast<const AttrDef*>(reinterpret_cast<const char*>(attrDefRows) + offset);
    }
    uint16_t offset;
};
static_assert(sizeof(AttrDef) * AttrCount <= 0x10000, "a row's offset fits two bytes");

// One row of an element's attribute-version table; a row with attribute 0 ends the table.
struct AttrVersionEntry {
    unsigned attribute;  // AttrId
    VersionSet versions; // versions in which the element accepts the attribute
};

}  // namespace vesk
