// Finding the runs of text the printers copy into the line as they stand: sixteen bytes
// per step where the processor has the instructions, a byte at a time elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

// Bytes that text prints as themselves whatever the options: printable ASCII other than
// the markup characters and the quotes (1), and the space (2).
struct TextByteClasses {
    uint8_t of[256];
};
constexpr TextByteClasses makeTextByteClasses() {
    TextByteClasses t{};
    for (int b = ' ' + 1; b < 0x7F; ++b)
        t.of[b] = b == '"' || b == '&' || b == '\'' || b == '<' || b == '>' ? 0 : 1;
    t.of[uint8_t(' ')] = 2;
    return t;
}
inline constexpr TextByteClasses textByteClasses = makeTextByteClasses();
constexpr bool isPlainTextByte(uint8_t b) { return textByteClasses.of[b] == 1; }

// The run at s, at most `most` bytes long, of plain text bytes and, when `spaces`, spaces;
// *lastSpace becomes the offset of the last space in it (untouched when there is none).
inline size_t plainTextRun(const uint8_t* s, size_t most, bool spaces, size_t* lastSpace) {
    size_t n = 0;
#if defined(__SSE2__)
    // Signed compares: bytes from 0x80 up are negative and stop the run with the controls.
    const __m128i below = _mm_set1_epi8(spaces ? ' ' : ' ' + 1);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i del = _mm_set1_epi8(0x7F), quote = _mm_set1_epi8('"'), amp = _mm_set1_epi8('&');
    const __m128i apos = _mm_set1_epi8('\''), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
    for (; n + 16 <= most; n += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n));
        __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, amp)));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, apos), _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt))));
        unsigned stop = unsigned(_mm_movemask_epi8(bad));
        unsigned inRun = stop ? (1u << __builtin_ctz(stop)) - 1 : 0xFFFFu;
        if (spaces) {
            if (unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))) & inRun)
                *lastSpace = n + 31 - unsigned(__builtin_clz(found));
        }
        if (stop) return n + unsigned(__builtin_ctz(stop));
    }
#endif
    const uint8_t stops = spaces ? 0 : 2;  // classes that end the run besides 0
    for (; n < most; ++n) {
        uint8_t cls = textByteClasses.of[s[n]];
        if (cls == 0 || cls == stops) break;
        if (cls == 2) *lastSpace = n;
    }
    return n;
}

// The run at s, at most `most` bytes long, of bytes that raw content (script, style,
// comments) prints as themselves: everything below 0x80 but the line feed.
inline size_t plainRawRun(const uint8_t* s, size_t most) {
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; n + 16 <= most; n += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n));
        if (unsigned stop = unsigned(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, lf)))))
            return n + unsigned(__builtin_ctz(stop));
    }
#endif
    while (n < most && s[n] < 0x80 && s[n] != '\n') ++n;
    return n;
}

}  // namespace vesk
