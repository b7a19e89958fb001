// The named character reference table: lookups by name for the decoder and by code point
// for the printer's escaping. The rows are generated data (entity_table.inc, made by
// tools/gen_entities.py) and never change at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tree/versions.h"

namespace vesk {

struct EntityDef {
    const char* name;     // without '&' and ';'; case-sensitive
    VersionSet versions;  // versions in which the name is defined
    uint32_t code;        // the code point it stands for
};

// A reference that stands for two code points ("NotEqualTilde": U+2242 U+0338).
struct EntityPairDef {
    const char* name;
    VersionSet versions;
    uint32_t first;
    uint32_t second;
};

// The row with exactly this name (byte for byte), or nothing. Names are unique, so this is
// the first such row. The first byte picks a bucket; the bucket is searched by halving.
const EntityDef* lookupEntity(const char* name, size_t length);
const EntityDef* lookupEntity(const char* name);

// The name of the first row in table order that stands for code and whose versions share a
// bit with versions, or nothing. Table order puts upper-case names first, so an alias such
// as "RightArrow" wins over "rarr" when both are allowed.
const char* entityNameForCode(uint32_t code, VersionSet versions);

// The two-code-point reference with exactly this name, or nothing. No name is both a
// single and a two-code-point reference.
const EntityPairDef* lookupEntityPair(const char* name, size_t length);

// The rows in table order, for iteration; entityTable()[entityCount()] is the empty row.
const EntityDef* entityTable();
size_t entityCount();

}  // namespace vesk
