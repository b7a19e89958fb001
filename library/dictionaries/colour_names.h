// The sixteen colour names that attribute values may use in place of "#RRGGBB", for the
// colour checker (replace-color) and the accessibility checks' contrast rule.
#pragma once

#include <cstddef>

namespace vesk {

struct ColourName {
    const char* name;  // lower-case name
    const char* hex;   // "#RRGGBB", upper-case digits
};

// The rows in their fixed order.
const ColourName* colourNames(size_t* count);
// The row whose name equals the text ignoring ASCII case; nothing when none does.
const ColourName* colourByName(const char* name);
// The row whose "#RRGGBB" equals the text ignoring ASCII case; nothing when none does.
const ColourName* colourByHex(const char* hex);

}  // namespace vesk
