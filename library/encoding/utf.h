// UTF-8 and UTF-16 primitives shared by the streams, the lexer's text buffer and the
// cleaning passes.
//
// decodeUtf8 accepts what the input side must accept and nothing more: encoded
// surrogates (ED A0 80 is U+D800) pass, over-long forms, values above U+10FFFF and the two
// noncharacters U+FFFE and U+FFFF are refused. encodeUtf8 refuses the same values, so
// text inside the library never carries them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/core.h"

namespace vesk {

constexpr uint32_t ReplacementChar = 0xFFFD;

// Decodes the sequence that starts at bytes[0], with at most `available` bytes readable
// (pass the rest of the buffer; NUL-terminated text may pass SIZE_MAX, since a NUL byte
// ends a sequence). Stores the value and the number of bytes the sequence occupies.
// On failure the value is what had been accumulated, and the count covers the lead and
// the continuation bytes that were accepted, never the byte that broke the sequence, so
// a caller that skips `count` bytes resumes at that byte and never steps over a NUL.
// The count is at least 1 whenever available is at least 1.
bool decodeUtf8(const uint8_t* bytes, size_t available, uint32_t* value, int* count);

// The same with the lead byte already read (EndOfStream gives value EndOfStream, count 1,
// success) and the rest taken from a source: reading stops when the source is at its end,
// and a byte that does not continue the sequence is given back with ungetByte. The count
// is the number of bytes consumed.
bool decodeUtf8FromSource(int lead, ByteSource* source, uint32_t* value, int* count);

// Encodes a value into out (room for 4 bytes) and, when given, writes the same bytes to
// the sink. Fails, writing nothing, for U+FFFE, U+FFFF and values above U+10FFFF.
bool encodeUtf8(uint32_t value, uint8_t* out, int* count, ByteSink* sink = nullptr);

// Appends the UTF-8 form of a value at dest (room for 4 bytes), U+FFFD when the value
// cannot be encoded; returns the position after the bytes written.
uint8_t* appendUtf8(uint8_t* dest, uint32_t value);
// The same onto a Buffer.
void bufferAppendUtf8(Buffer* buf, uint32_t value);

// Decodes the sequence at s in NUL-terminated text; stores U+FFFD for a broken sequence.
// Returns the number of bytes used minus one, so a loop's own increment steps past it.
int decodeOneUtf8(const uint8_t* s, uint32_t* value);

// The extended form in which the printer's line buffer keeps characters: any value below
// 2^31 in the UTF-8 bit pattern, up to six bytes, nothing refused. Whatever a printer adds
// (the byte values that Big5 and Shift_JIS input pass through, surrogates, noncharacters)
// comes back exactly, and text that is valid UTF-8 is already in this form.
constexpr int MaxExtendedUtf8 = 6;
inline int extendedUtf8Length(uint32_t value) {
    return value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : value < 0x200000 ? 4 : value < 0x4000000 ? 5 : 6;
}
// Writes the form at dest (room for MaxExtendedUtf8 bytes); returns the position after it.
inline uint8_t* putExtendedUtf8(uint8_t* dest, uint32_t value) {
    int n = extendedUtf8Length(value);
    if (n == 1) {
        *dest = uint8_t(value);
        return dest + 1;
    }
    for (int i = n - 1; i > 0; --i) {
        dest[i] = uint8_t(0x80 | (value & 0x3F));
        value >>= 6;
    }
    dest[0] = uint8_t((0xFF00u >> n) | value);
    return dest + n;
}
// Reads back one character that putExtendedUtf8 wrote (or of valid UTF-8); returns the
// position after it.
inline const uint8_t* takeExtendedUtf8(const uint8_t* s, uint32_t* value) {
    unsigned lead = *s;
    if (lead < 0x80) {
        *value = lead;
        return s + 1;
    }
    int n = lead >= 0xFC ? 6 : lead >= 0xF8 ? 5 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    uint32_t v = lead & (0x7Fu >> n);
    for (int i = 1; i < n; ++i) v = (v << 6) | (s[i] & 0x3Fu);
    *value = v;
    return s + n;
}

// UTF-16 helpers.
constexpr bool isLeadSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isTrailSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool isAboveBmp(uint32_t c) { return c > 0xFFFF; }
constexpr bool isInUnicodeRange(uint32_t c) { return c < 0x110000; }
constexpr bool isValidSupplementary(uint32_t c) {
    return c >= 0x10000 && c < 0x110000 && (c & 0xFFFF) != 0xFFFE && (c & 0xFFFF) != 0xFFFF;
}
constexpr uint32_t combineSurrogates(uint32_t lead, uint32_t trail) {
    return 0x10000 + (lead - 0xD800) * 1024 + (trail - 0xDC00);
}
// Splits a valid supplementary value into its pair; false, storing nothing, otherwise.
inline bool splitSurrogates(uint32_t c, uint32_t* lead, uint32_t* trail) {
    if (!isValidSupplementary(c)) return false;
    *lead = 0xD800 + ((c - 0x10000) >> 10);
    *trail = 0xDC00 + (c & 0x3FF);
    return true;
}

}  // namespace vesk
