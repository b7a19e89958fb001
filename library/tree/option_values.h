// Storage of option values in a document.
#pragma once

#include <cstdint>

#include "vesk/option_ids.h"

namespace vesk {

// One slot per option: the number for integer and boolean options; for string options
// nothing, the catalogue's default text itself, or a text owned by the document.
union OptionValue {
    uint64_t v;
    char* p;
};

}  // namespace vesk
