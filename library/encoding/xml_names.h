// The Letter and NameChar productions of XML 1.0 (first edition) over full code points,
// for the tokenizer's XML names and the checks of names that XML output must carry.
#pragma once

#include <cstdint>

namespace vesk {

// XML 1.0 (first edition) Letter: BaseChar or Ideographic.
bool isXmlLetter(uint32_t c);
// XML 1.0 (first edition) NameChar: Letter, Digit, '.', '-', '_', ':', CombiningChar, Extender.
bool isXmlNameChar(uint32_t c);
inline bool isXmlNameChar(int c) { return c >= 0 && isXmlNameChar(uint32_t(c)); }
// A UTF-8 name whose first code point is a Letter, '_' or ':' and whose others are
// NameChars. Malformed UTF-8 and the empty name are not valid.
bool isValidXmlName(const char* name);
// Every code point of the UTF-8 text is a NameChar; malformed UTF-8 is not.
bool hasOnlyXmlNameChars(const char* text);

}  // namespace vesk
