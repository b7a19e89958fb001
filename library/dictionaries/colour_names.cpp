// The colour names table and its two lookups.
#include "dictionaries/colour_names.h"

#include "core/strings.h"

namespace vesk {

namespace {

// No name or hex value occurs twice, so a lookup's first match is its only one.
constexpr ColourName colourTable[] = {
    {"black", "#000000"},  {"green", "#008000"},  {"silver", "#C0C0C0"}, {"lime", "#00FF00"},
    {"gray", "#808080"},   {"olive", "#808000"},  {"white", "#FFFFFF"},  {"yellow", "#FFFF00"},
    {"maroon", "#800000"}, {"navy", "#000080"},   {"red", "#FF0000"},    {"blue", "#0000FF"},
    {"purple", "#800080"}, {"teal", "#008080"},   {"fuchsia", "#FF00FF"}, {"aqua", "#00FFFF"},
};

}  // namespace

// The count is optional. The table is static, so callers must not free the result.
const ColourName* colourNames(size_t* count) {
    if (count) *count = sizeof colourTable / sizeof colourTable[0];
    return colourTable;
}

// Case is ignored: "Red" finds the "red" row. Null or unknown names give null.
const ColourName* colourByName(const char* name) {
    if (!name) return nullptr;
    for (const ColourName& row : colourTable)
        if (compareCaseless(row.name, name) == 0) return &row;
    return nullptr;
}

// The text must have the table's form: "#ff0000" finds red, but "ff0000" without the "#" finds
// nothing.
const ColourName* colourByHex(const char* hex) {
    if (!hex) return nullptr;
    for (const ColourName& row : colourTable)
        if (compareCaseless(row.hex, hex) == 0) return &row;
    return nullptr;
}

}  // namespace vesk
