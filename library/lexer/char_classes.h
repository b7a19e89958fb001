// Character classes of the tokenizer: one table lookup per ASCII character.
//
// The predicates take the int a readChar returns, so EndOfStream (and any code point of
// 128 and above) simply answers false. For XML input the tokenizer also uses the Letter
// and NameChar productions of XML 1.0 (first edition) over full code points.
#pragma once

#include <cstdint>

#include "encoding/xml_names.h"

namespace vesk {

enum CharClassBit : uint8_t {
    ClassDigit = 0x1,
    ClassLetter = 0x2,
    ClassNameChar = 0x4,    // letters, digits and -.:_
    ClassWhite = 0x8,       // space, tab, CR, LF, FF
    ClassNewline = 0x10,    // CR, LF, FF
    ClassLower = 0x20,
    ClassUpper = 0x40,
    ClassHexDigit = 0x80,
};

namespace detail {

constexpr uint8_t classesOf(unsigned c) {
    uint8_t bits = 0;
    if (c == '\r' || c == '\n' || c == '\f') bits |= ClassWhite | ClassNewline;
    if (c == ' ' || c == '\t') bits |= ClassWhite;
    if (c == '-' || c == '.' || c == ':' || c == '_') bits |= ClassNameChar;
    if (c >= '0' && c <= '9') bits |= ClassDigit | ClassNameChar | ClassHexDigit;
    if (c >= 'a' && c <= 'z') bits |= ClassLetter | ClassNameChar | ClassLower;
    if (c >= 'A' && c <= 'Z') bits |= ClassLetter | ClassNameChar | ClassUpper;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) bits |= ClassHexDigit;
    return bits;
}

struct CharClassTable {
    uint8_t bits[128];
    constexpr CharClassTable() : bits{} {
        for (unsigned c = 0; c < 128; ++c) bits[c] = classesOf(c);
    }
};

// Built at compile time: shared by every document and every thread, never written.
inline constexpr CharClassTable charClasses{};

}  // namespace detail

// Name characters (letters, digits and -.:_) as a 256-entry table, for readAcceptedRun.
struct NameCharTable {
    uint8_t yes[256];
    constexpr NameCharTable() : yes{} {
        for (unsigned c = 0; c < 128; ++c) yes[c] = (detail::classesOf(c) & ClassNameChar) ? 1 : 0;
    }
};
inline constexpr NameCharTable nameChars{};

inline bool hasCharClass(int c, uint8_t bits) {
    return unsigned(c) < 128 && (detail::charClasses.bits[unsigned(c)] & bits) != 0;
}

inline bool isDigit(int c) { return hasCharClass(c, ClassDigit); }
inline bool isLetter(int c) { return hasCharClass(c, ClassLetter); }
inline bool isNameChar(int c) { return hasCharClass(c, ClassNameChar); }
inline bool isWhite(int c) { return hasCharClass(c, ClassWhite); }
inline bool isNewline(int c) { return hasCharClass(c, ClassNewline); }
inline bool isUpper(int c) { return hasCharClass(c, ClassUpper); }
inline bool isLower(int c) { return hasCharClass(c, ClassLower); }
inline bool isHexDigit(int c) { return hasCharClass(c, ClassHexDigit); }
// Tab, LF, FF, CR and space.
inline bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Only ASCII letters change case; everything else, all of 128 and above included, stays.
inline int toLower(int c) { return isUpper(c) ? c + 32 : c; }
inline int toUpper(int c) { return isLower(c) ? c - 32 : c; }


}  // namespace vesk
