// String helpers with the comparison and case rules used throughout the library.
// All texts are NUL-terminated bytes; a null pointer is an absent string. Only ASCII
// letters are ever folded; bytes of 128 and above are compared and kept unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/core.h"

namespace vesk {

inline bool isAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
// HTML's white space: space, tab, line feed, carriage return, form feed.
inline bool isWhiteByte(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool isAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline char foldLower(char c) { return isAsciiUpper((unsigned char)c) ? char(c + 32) : c; }
inline char foldUpper(char c) { return isAsciiLower((unsigned char)c) ? char(c - 32) : c; }

// 0 when equal; otherwise 1 when the left character at the first difference is greater
// (as signed 8-bit values; the caseless forms compare the folded characters), else -1.
int compareCaseless(const char* a, const char* b);
int compareExact(const char* a, const char* b);
int compareCaselessN(const char* a, const char* b, size_t n);
// Absent strings: 0 if both are, 1 if only the right one is, -1 if only the left one is.
int compareExactN(const char* a, const char* b, size_t n);

size_t copyString(char* dest, const char* src);       // including the NUL; returns the length
size_t concatString(char* dest, const char* src);     // returns the number appended
char* duplicateString(Allocator* a, const char* s);   // absent gives absent
char* duplicateStringN(Allocator* a, const char* s, size_t n);  // absent or n == 0 gives absent
size_t stringLength(const char* s);                   // 0 for an absent string
// Copies at most size - 1 characters and terminates; returns the size left over.
size_t boundedCopy(char* dest, const char* src, size_t size);
void toLowerInPlace(char* s);
void toUpperInPlace(char* s);
const char* findCaseless(const char* text, const char* needle);
const char* findWithin(const char* text, size_t length, const char* needle);
// Always NUL-terminated; the number of characters written, or -1 when cut or unformattable.
int boundedFormat(char* dest, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace vesk
