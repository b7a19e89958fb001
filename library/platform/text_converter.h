// The platform's character-set converter, for documents in the multi-byte encodings the
// library does not decode itself (EUC-KR, GB18030, EUC-JP, ...; every single-byte one has
// a table of its own): bytes in one of them become UTF-8. The names are the web's canonical
// encoding names ("EUC-KR", "gb18030"); each platform maps them onto its own converter.
#pragma once

#include <cstdint>

namespace vesk::platform {

struct TextConverter;

// A converter from the named character set to UTF-8, or nothing when the platform has none.
TextConverter* openTextConverter(const char* charset);
void closeTextConverter(TextConverter* converter);

enum class ConvertStop {
    InputUsed,   // every byte given was converted
    OutputFull,  // the next character does not fit in the room left
    Invalid,     // *in is at a byte the character set does not allow there
    Incomplete,  // the bytes given end inside a character: more are needed
};

// Converts the bytes from *in to inEnd into UTF-8 from *out to outEnd, moving both
// pointers past what was done. Only whole characters are written; a stop other than
// InputUsed leaves *in at the first byte not converted.
ConvertStop convertText(TextConverter* converter, const uint8_t** in, const uint8_t* inEnd, uint8_t** out,
                        uint8_t* outEnd);

}  // namespace vesk::platform
