// The attribute state a document holds: the name cache and the priority list.
#pragma once

#include <cstdint>

namespace vesk {

struct AttrDef;

constexpr uint32_t AttrCacheBuckets = 178;

struct AttrCacheCell {
    const AttrDef* entry;
    AttrCacheCell* next;
};

struct AttributeState {
    AttrCacheCell* cache[AttrCacheBuckets];  // looked-up names by hash of the folded name
    char** priority;                         // owned names, ending with an empty entry
    uint32_t priorityCount;                  // names in priority
    uint32_t priorityCapacity;               // slots allocated, the terminator included
};

}  // namespace vesk
