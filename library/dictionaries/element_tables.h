// The fixed data behind the tag dictionary: the built-in element table and the
// attribute-version tables its rows point to.
#pragma once

#include <cstddef>

#include "dictionaries/tag_defs.h"

namespace vesk {

// The built-in entry with exactly this name; nothing when none has it.
const TagDef* findBuiltinTag(const char* name);
// The same for the `length` bytes at name.
const TagDef* findBuiltinTag(const char* name, size_t length);

// Puts the mode-dependent rows in their HTML5 (true) or HTML4 (false) reading.
void applyTagReading(bool html5);

}  // namespace vesk
