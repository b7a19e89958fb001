// Attribute definitions: the fixed attribute table and its lookups.
#pragma once

#include <cstdint>

#include "dictionaries/attr_ids.h"

namespace vesk {

struct Document;
struct Attribute;

struct AttrDef {
    unsigned id;          // AttrId, 1-327; 0 is the row named "unknown!"
    const char* name;     // lower-case attribute name
    uint8_t checker;      // value-checker kind; 0 when none
    unsigned reserved;    // zero in every row
};

// Case-insensitive lookup through the document's name cache; nothing when unknown.
const AttrDef* lookupAttrByName(Document* doc, const char* name);

}  // namespace vesk
