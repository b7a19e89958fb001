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

// The built-in row with the given id as the fixed table holds it (the HTML5 reading of the
// mode-dependent rows); nothing for 0 or ids out of range.
const TagDef* builtinTagRow(unsigned id);

// The rows whose parser and content model depend on whether the document reads as HTML5:
// every document holds copies of its own.
constexpr unsigned modeDependentTags[] = {TagA, TagCaption, TagObject, TagButton};
constexpr int ModeRowCount = 4;
// The position of an id in modeDependentTags, or -1.
int modeRowIndex(unsigned id);
// Fills ModeRowCount rows, in the order of modeDependentTags, in their HTML5 (true) or
// HTML4 (false) reading.
void fillModeRows(TagDef* rows, bool html5);

}  // namespace vesk
