// The attribute state a document holds: the priority list. (Names are looked up in the
// fixed table's own hash, which needs no state.)
#pragma once

#include <cstdint>

namespace vesk {

struct AttributeState {
    char** priority;            // owned names, ending with an empty entry
    uint32_t priorityCount;     // names in priority
    uint32_t priorityCapacity;  // slots allocated, the terminator included
};

}  // namespace vesk
