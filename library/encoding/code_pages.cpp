// Reverse code-page lookups for the output stream.
#include "encoding/code_pages.h"

#include <cstddef>

namespace vesk {

namespace {

// Turns a code point into its byte by binary search, which needs each reverse table in ascending
// code order; Latin-9 walks its short list of differences instead. Both answer -1 for a missing
// character.
template <size_t N>
int findByte(const CodePageEntry (&table)[N], uint32_t c) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (table[mid].code < c) lo = mid + 1;
        else hi = mid;
    }
    // lo equals N when c lies above the whole table.
    return lo < N && table[lo].code == c ? table[lo].byte : -1;
}

}  // namespace

int win1252Byte(uint32_t c) { return findByte(kWin1252Reverse, c); }
int macRomanByte(uint32_t c) { return findByte(kMacRomanReverse, c); }
int ibm858Byte(uint32_t c) { return findByte(kIbm858Reverse, c); }

int latin9Byte(uint32_t c) {
    for (const CodePageEntry& e : kLatin9Differences)
        if (e.code == c) return e.byte;
    return -1;
}

}  // namespace vesk
