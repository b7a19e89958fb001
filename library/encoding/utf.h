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
