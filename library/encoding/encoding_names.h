// The names of the character encodings: the short names used by options and switches,
// and the charset names used in messages and charset declarations.
#pragma once

#include "vesk/encodings.h"

namespace vesk {

struct EncodingName {
    CharEncoding id;
    const char* charsetName;  // nothing for raw and iso2022
    const char* shortName;
};

// In the order the option listings show them.
inline constexpr int EncodingCount = 14;
extern const EncodingName kEncodingNames[EncodingCount];

// The id for a short name, ignoring ASCII case; -1 when none matches (charset names such
// as "utf-8" are not short names).
int encodingByShortName(const char* name);
// The charset name, or nothing for raw, iso2022 and ids outside the table.
const char* encodingCharsetName(int id);
// The short name, or "unknown" for ids outside the table.
const char* encodingShortName(int id);
// The charset name as messages show it: "unknown" when there is none.
const char* encodingMessageName(int id);

}  // namespace vesk
