// The single-byte vendor code pages: Windows-1252 (its 0x80-0x9F row), Mac OS Roman,
// IBM-858, and the differences of ISO-8859-15 against ISO-8859-1. Bytes below 0x80 are
// themselves in every page. The tables are generated (tools/gen_codepages.py).
#pragma once

#include <cstdint>

namespace vesk {

struct CodePageEntry {
    uint16_t code;  // code point
    uint8_t byte;   // the byte that holds it
};

#include "encoding/codepage_tables.inc"

// Forward mapping of bytes 0x80-0xFF (0x80-0x9F for Windows-1252); 0 where undefined.
inline uint32_t win1252UpperChar(uint32_t byte) { return kWin1252Upper[(byte - 0x80) & 0x1F]; }
inline uint32_t macRomanChar(uint32_t byte) { return kMacRoman[(byte - 0x80) & 0x7F]; }
inline uint32_t ibm858Char(uint32_t byte) { return kIbm858[(byte - 0x80) & 0x7F]; }
// A Latin-9 byte: one of the eight differences, otherwise its Latin-1 value.
inline uint32_t latin9Char(uint32_t byte) {
    for (const CodePageEntry& e : kLatin9Differences)
        if (e.byte == byte) return e.code;
    return byte;
}

// Reverse mapping: the first byte of the page holding a code point of 0x80 and above, or
// -1 when the page has none. Windows-1252 covers only its 0x80-0x9F row here.
int win1252Byte(uint32_t c);
int macRomanByte(uint32_t c);
int ibm858Byte(uint32_t c);
// The eight Latin-9 characters map to their bytes; anything else is -1.
int latin9Byte(uint32_t c);

}  // namespace vesk
