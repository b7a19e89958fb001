/*
 * Compares, copies, duplicates, searches and formats NUL-terminated byte strings. The comparisons
 * walk to the first difference and leave the result to one sign helper, the caseless ones folding
 * ASCII letters on the way; the caseless search runs the bounded comparison at each position. Null
 * is tested for by compareExactN, boundedCopy, boundedFormat and the duplicating, case-changing
 * and searching functions, while the other comparisons, copyString and concatString need real
 * strings. Duplicates come from the caller's Allocator and are the caller's to release.
 */
#include "core/strings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vesk {

namespace {

// Expects two different characters, since equal ones would give -1. The cast fixes the order
// whatever the signedness of plain char: byte 0xE9 counts as -23 and sorts before 'a' (97).
int signOfDifference(char a, char b) { return (signed char)a > (signed char)b ? 1 : -1; }

// The caseless order compares the folded characters, so that "a" sorts before "B".
int signOfFoldedDifference(char a, char b) { return signOfDifference(foldLower(a), foldLower(b)); }

}  // namespace

int compareCaseless(const char* a, const char* b) {
    while (foldLower(*a) == foldLower(*b)) {
        if (*a == '\0') return 0;
        ++a;
        ++b;
    }
    return signOfFoldedDifference(*a, *b);
}

int compareExact(const char* a, const char* b) {
    while (*a == *b) {
        if (*a == '\0') return 0;
        ++a;
        ++b;
    }
    return signOfDifference(*a, *b);
}

int compareCaselessN(const char* a, const char* b, size_t n) {
    while (n > 0) {
        if (foldLower(*a) != foldLower(*b)) return signOfFoldedDifference(*a, *b);
        if (*a == '\0') return 0;
        ++a;
        ++b;
        --n;
    }
    return 0;
}

int compareExactN(const char* a, const char* b, size_t n) {
    if (!a || !b) {
        // Nulls are settled before n is looked at, so an absent string differs from a present one
        // even when n is 0.
        if (a == b) return 0;
        return b ? -1 : 1;
    }
    while (n > 0) {
        if (*a != *b) return signOfDifference(*a, *b);
        if (*a == '\0') return 0;
        ++a;
        ++b;
        --n;
    }
    return 0;
}

size_t copyString(char* dest, const char* src) {
    size_t n = strlen(src);
    memcpy(dest, src, n + 1);
    return n;
}

size_t concatString(char* dest, const char* src) {
    size_t n = strlen(src);
    memcpy(dest + strlen(dest), src, n + 1);
    return n;
}

char* duplicateString(Allocator* a, const char* s) {
    if (!s) return nullptr;
    size_t n = strlen(s);
    auto* p = static_cast<char*>(allocate(a, n + 1));
    memcpy(p, s, n + 1);
    return p;
}

char* duplicateStringN(Allocator* a, const char* s, size_t n) {
    if (!s || n == 0) return nullptr;
    // Reserves room for all n characters even if s ends sooner; measuring s first could read
    // beyond n bytes when no NUL lies within them.
    auto* p = static_cast<char*>(allocate(a, n + 1));
    size_t i = 0;
    while (i < n && s[i]) {
        p[i] = s[i];
        ++i;
    }
    p[i] = '\0';
    return p;
}

size_t stringLength(const char* s) { return s ? strlen(s) : 0; }

size_t boundedCopy(char* dest, const char* src, size_t size) {
    if (!dest || !src || size == 0) return size;
    size_t i = 0;
    while (i + 1 < size && src[i]) {
        dest[i] = src[i];
        ++i;
    }
    dest[i] = '\0';
    // The terminator's byte counts as left over: "abc" into size 8 gives 5. A result of 1 means
    // the buffer is full and the text may have been cut.
    return size - i;
}

void toLowerInPlace(char* s) {
    if (!s) return;
    for (; *s; ++s) *s = foldLower(*s);
}

void toUpperInPlace(char* s) {
    if (!s) return;
    for (; *s; ++s) *s = foldUpper(*s);
}

const char* findCaseless(const char* text, const char* needle) {
    if (!text || !needle) return nullptr;
    size_t n = strlen(needle);
    for (; *text; ++text)
        if (compareCaselessN(text, needle, n) == 0) return text;
    return n == 0 ? text : nullptr;
}

const char* findWithin(const char* text, size_t length, const char* needle) {
    if (!text || !needle) return nullptr;
    size_t n = strlen(needle);
    if (n == 0) return text;
    // Must precede the computation of last, which would otherwise point before text.
    if (n > length) return nullptr;
    // memchr finds the candidates for the first byte many bytes at a time; only those are
    // compared in full.
    const char* last = text + (length - n);
    for (const char* at = text; at <= last; ++at) {
        at = static_cast<const char*>(memchr(at, needle[0], size_t(last - at) + 1));
        if (!at) return nullptr;
        if (memcmp(at + 1, needle + 1, n - 1) == 0) return at;
    }
    return nullptr;
}

int boundedFormat(char* dest, size_t size, const char* format, ...) {
    if (!dest || size == 0) return -1;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(dest, size, format, args);
    va_end(args);
    dest[size - 1] = '\0';
    // vsnprintf returns the full length the text needed, so n >= size means it was cut; the
    // shortened text stays in dest.
    if (n < 0 || size_t(n) >= size) return -1;
    return n;
}

}  // namespace vesk
