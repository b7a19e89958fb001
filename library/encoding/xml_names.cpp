// The XML name-character productions over full code points.
#include "encoding/xml_names.h"

#include <cstddef>

namespace vesk {

namespace {

// Both ends are inclusive, so a single character is a range with first equal to last.
struct CodeRange {
    uint32_t first;
    uint32_t last;
};

#include "encoding/xml_name_chars.inc"

// Binary search over the half-open index span low to high. It relies on the ranges being in
// ascending order without overlap; an entry out of order could be missed.
template <size_t N>
bool inRanges(const CodeRange (&ranges)[N], uint32_t c) {
    size_t low = 0, high = N;
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (c < ranges[mid].first)
            high = mid;
        else if (c > ranges[mid].last)
            low = mid + 1;
        else
            return true;
    }
    return false;
}

// Decodes one UTF-8 sequence at *p; false for a malformed one.
bool nextCodePoint(const unsigned char*& p, uint32_t* out) {
    unsigned b = *p;
    int extra;
    uint32_t c;
    if (b < 0x80) {
        *out = b;
        ++p;
        return true;
    }
    // C0 and C1 are left out because two-byte forms led by them could only encode values below
    // 0x80.
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        c = b & 0x07;
    } else {
        return false;
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
        // A terminating NUL fails this test too, so a sequence cut short by the end of the string
        // never reads past it.
        if ((*p & 0xC0) != 0x80) return false;
        c = (c << 6) | (*p & 0x3F);
    }
    static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // The lead byte alone cannot rule these out: E0 80 80 gives 0, below the three-byte minimum
    // 0x800; F4 90 80 80 gives 0x110000; ED A0 80 gives the surrogate 0xD800, which decodeUtf8
    // would accept.
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    *out = c;
    return true;
}

constexpr bool isAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool isXmlLetter(uint32_t c) {
    if (c < 128) return isAsciiLetter(c);
    return inRanges(xmlBaseChars, c) || inRanges(xmlIdeographics, c);
}

bool isXmlNameChar(uint32_t c) {
    if (c < 128) return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' || c == '_';
    return isXmlLetter(c) || inRanges(xmlDigits, c) || inRanges(xmlCombiningChars, c) ||
           inRanges(xmlExtenders, c);
}

bool isValidXmlName(const char* name) {
    if (!name || !*name) return false;
    auto* p = reinterpret_cast<const unsigned char*>(name);
    uint32_t c;
    if (!nextCodePoint(p, &c)) return false;
    // isXmlLetter is false for '_' and ':', so they are admitted here.
    if (!isXmlLetter(c) && c != '_' && c != ':') return false;
    while (*p) {
        if (!nextCodePoint(p, &c) || !isXmlNameChar(c)) return false;
    }
    return true;
}

// Null and empty text pass, unlike in isValidXmlName, and the first character gets no stricter
// test: "1a" passes here but is not a valid name.
bool hasOnlyXmlNameChars(const char* text) {
    if (!text) return true;
    auto* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t c;
    while (*p)
        if (!nextCodePoint(p, &c) || !isXmlNameChar(c)) return false;
    return true;
}

}  // namespace vesk
