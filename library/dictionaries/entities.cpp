// Entity table lookups. Both directions are binary searches over generated, sorted data;
// nothing is built at run time.
#include "dictionaries/entities.h"

#include <cstring>

namespace vesk {

namespace {

#include "dictionaries/entity_table.inc"

static_assert(sizeof kEntitiesByCode / sizeof kEntitiesByCode[0] == kEntityCount);

// Byte order of a (name, length) key against a NUL-terminated row name: memcmp over the
// common part, then the shorter one first -- the same order as strcmp.
int compareName(const char* key, size_t length, const char* row) {
    size_t rowLength = strlen(row);
    int diff = memcmp(key, row, length < rowLength ? length : rowLength);
    if (diff != 0) return diff;
    return length < rowLength ? -1 : length > rowLength ? 1 : 0;
}

}  // namespace

const EntityDef* lookupEntity(const char* name, size_t length) {
    if (!name || length == 0) return nullptr;
    unsigned first = static_cast<unsigned char>(name[0]);
    if (first < 'A' || first > 'z') return nullptr;
    size_t lo = kEntityFirstByte[first - 'A'];
    size_t hi = kEntityFirstByte[first - 'A' + 1];
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int diff = compareName(name, length, kEntities[mid].name);
        if (diff == 0) return &kEntities[mid];
        if (diff < 0) hi = mid;
        else lo = mid + 1;
    }
    return nullptr;
}

const EntityPairDef* lookupEntityPair(const char* name, size_t length) {
    if (!name || length == 0) return nullptr;
    size_t lo = 0, hi = kEntityPairCount;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int diff = compareName(name, length, kEntityPairs[mid].name);
        if (diff == 0) return &kEntityPairs[mid];
        if (diff < 0) hi = mid;
        else lo = mid + 1;
    }
    return nullptr;
}

const EntityDef* lookupEntity(const char* name) {
    return name ? lookupEntity(name, strlen(name)) : nullptr;
}

const char* entityNameForCode(uint32_t code, VersionSet versions) {
    size_t lo = 0, hi = kEntityCount;
    while (lo < hi) {  // first position whose code is not below code
        size_t mid = lo + (hi - lo) / 2;
        if (kEntities[kEntitiesByCode[mid]].code < code) lo = mid + 1;
        else hi = mid;
    }
    for (; lo < kEntityCount; ++lo) {
        const EntityDef& row = kEntities[kEntitiesByCode[lo]];
        if (row.code != code) break;
        if (row.versions & versions) return row.name;
    }
    return nullptr;
}

const EntityDef* entityTable() { return kEntities; }
size_t entityCount() { return kEntityCount; }

}  // namespace vesk
