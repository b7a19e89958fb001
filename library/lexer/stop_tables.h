// Stop tables for readAsciiRun: the characters that end a run of ordinary text because
// the scanner has to look at them one by one. Built at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

struct StopTable {
    uint8_t stop[128];
    // Stops at each character of `chars`.
    constexpr explicit StopTable(const char* chars) : stop{} {
        for (const char* p = chars; *p; ++p) stop[unsigned(*p)] = 1;
    }
};

// True when two spaces follow each other somewhere in the n bytes: the test that lets
// runs of text without anything to collapse be copied in one step.
inline bool hasDoubleSpace(const uint8_t* bytes, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    for (; i + 17 <= n; i += 16) {
        __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), space);
        __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1)), space);
        if (_mm_movemask_epi8(_mm_and_si128(a, b))) return true;
    }
#endif
    for (; i + 1 < n; ++i)
        if (bytes[i] == ' ' && bytes[i + 1] == ' ') return true;
    return false;
}

}  // namespace vesk
