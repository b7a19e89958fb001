// The scan for a declared encoding. It reads bytes, not characters: every encoding a page
// may declare this way writes the markup's ASCII as ASCII. Running past the end of the
// scanned bytes anywhere inside a construct ends the scan with nothing found, so a
// declaration cut off at the limit is not half-read.
#include "encoding/declared_encoding.h"

#include <cstring>

namespace vesk {

namespace {

inline bool isSpace(uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }
inline bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline uint8_t lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// A name or value as the scan keeps it: lower-cased, at most the length of the scan.
struct Word {
    char text[DeclarationScanLength + 1];
    size_t length = 0;
    void clear() { length = 0; }
    void add(uint8_t c) {
        if (length < DeclarationScanLength) text[length++] = char(lower(c));
    }
    bool is(const char* word) const { return length == strlen(word) && memcmp(text, word, length) == 0; }
};

struct Scan {
    const uint8_t* p;
    const uint8_t* end;
    bool at(const char* text) const {  // ASCII case ignored
        size_t n = strlen(text);
        if (size_t(end - p) < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (lower(p[i]) != uint8_t(text[i])) return false;
        return true;
    }
};

enum class Got { Attribute, None, RanOut };

// One attribute of a tag, leaving the scan after it; None at the tag's '>'.
Got getAttribute(Scan& s, Word& name, Word& value) {
    for (;; ++s.p) {
        if (s.p >= s.end) return Got::RanOut;
        if (!isSpace(*s.p) && *s.p != '/') break;
    }
    if (*s.p == '>') return Got::None;
    name.clear();
    value.clear();
    for (;; ++s.p) {
        if (s.p >= s.end) return Got::RanOut;
        uint8_t c = *s.p;
        if (c == '=' && name.length > 0) break;
        if (isSpace(c)) {
            while (s.p < s.end && isSpace(*s.p)) ++s.p;
            if (s.p >= s.end) return Got::RanOut;
            if (*s.p != '=') return Got::Attribute;
            break;
        }
        if (c == '/' || c == '>') return Got::Attribute;
        name.add(c);
    }
    ++s.p;  // the '='
    while (s.p < s.end && isSpace(*s.p)) ++s.p;
    if (s.p >= s.end) return Got::RanOut;
    uint8_t c = *s.p;
    if (c == '"' || c == '\'') {
        for (++s.p;; ++s.p) {
            if (s.p >= s.end) return Got::RanOut;
            if (*s.p == c) {
                ++s.p;
                return Got::Attribute;
            }
            value.add(*s.p);
        }
    }
    if (c == '>') return Got::Attribute;
    for (;; ++s.p) {
        if (s.p >= s.end) return Got::RanOut;
        if (isSpace(*s.p) || *s.p == '>') return Got::Attribute;
        value.add(*s.p);
    }
}

// The charset named in a Content-Type value ("text/html; charset=euc-kr"); the value is
// lower case already.
const WebEncoding* charsetInContent(const Word& content) {
    const char* s = content.text;
    size_t n = content.length, pos = 0;
    for (;;) {
        const char* found = nullptr;
        for (size_t i = pos; i + 7 <= n; ++i)
            if (memcmp(s + i, "charset", 7) == 0) {
                found = s + i;
                break;
            }
        if (!found) return nullptr;
        pos = size_t(found - s) + 7;
        while (pos < n && isSpace(uint8_t(s[pos]))) ++pos;
        if (pos >= n || s[pos] != '=') continue;
        ++pos;
        while (pos < n && isSpace(uint8_t(s[pos]))) ++pos;
        if (pos >= n) return nullptr;
        char c = s[pos];
        if (c == '"' || c == '\'') {
            const void* close = memchr(s + pos + 1, c, n - pos - 1);
            if (!close) return nullptr;
            return webEncodingForLabel(s + pos + 1, size_t(static_cast<const char*>(close) - (s + pos + 1)));
        }
        size_t stop = pos;
        while (stop < n && !isSpace(uint8_t(s[stop])) && s[stop] != ';') ++stop;
        return webEncodingForLabel(s + pos, stop - pos);
    }
}

constexpr unsigned SeenHttpEquiv = 1, SeenContent = 2, SeenCharset = 4;

// The attributes of a `meta` whose name the scan has just passed. Sets *ranOut when the
// scan ended inside the tag.
const WebEncoding* metaDeclaration(Scan& s, bool* ranOut) {
    Word name, value;
    unsigned seen = 0;
    bool gotPragma = false;
    enum { Unknown, Needed, NotNeeded } needPragma = Unknown;
    const WebEncoding* charset = nullptr;
    for (;;) {
        Got got = getAttribute(s, name, value);
        if (got == Got::RanOut) {
            *ranOut = true;
            return nullptr;
        }
        if (got == Got::None) break;
        unsigned which = name.is("http-equiv") ? SeenHttpEquiv
                         : name.is("content")  ? SeenContent
                         : name.is("charset")  ? SeenCharset
                                               : 0u;
        if (!which || (seen & which)) continue;  // only the first of a name counts
        seen |= which;
        if (which == SeenHttpEquiv) {
            if (value.is("content-type")) gotPragma = true;
        } else if (which == SeenContent) {
            const WebEncoding* named = charsetInContent(value);
            if (named && !charset) {
                charset = named;
                needPragma = Needed;
            }
        } else {
            charset = webEncodingForLabel(value.text, value.length);
            needPragma = NotNeeded;
        }
    }
    if (needPragma == Unknown || (needPragma == Needed && !gotPragma)) return nullptr;
    return charset;
}

// The encoding named by an XML declaration at the very start of the bytes.
const WebEncoding* xmlDeclaration(const uint8_t* bytes, size_t length) {
    Scan s{bytes, bytes + length};
    if (!s.at("<?xml") || length < 6 || !isSpace(bytes[5])) return nullptr;
    const uint8_t* close = nullptr;
    for (const uint8_t* p = bytes + 5; p + 1 < s.end; ++p)
        if (p[0] == '?' && p[1] == '>') {
            close = p;
            break;
        }
    if (!close) return nullptr;
    for (s.p = bytes + 5; s.p < close; ++s.p) {
        if (!s.at("encoding")) continue;
        s.p += 8;
        while (s.p < close && isSpace(*s.p)) ++s.p;
        if (s.p >= close || *s.p != '=') continue;
        ++s.p;
        while (s.p < close && isSpace(*s.p)) ++s.p;
        if (s.p >= close || (*s.p != '"' && *s.p != '\'')) return nullptr;
        uint8_t quote = *s.p++;
        const uint8_t* start = s.p;
        while (s.p < close && *s.p != quote) ++s.p;
        if (s.p >= close) return nullptr;
        return webEncodingForLabel(reinterpret_cast<const char*>(start), size_t(s.p - start));
    }
    return nullptr;
}

// The meta scan: nothing when no meta declares an encoding.
const WebEncoding* metaScan(const uint8_t* bytes, size_t length) {
    Scan s{bytes, bytes + length};
    Word name, value;
    while (s.p < s.end) {
        if (s.at("<!--")) {
            // The comment ends at a '>' preceded by two '-', which may be those of "<!--".
            const uint8_t* q = s.p + 4;
            while (q < s.end && !(*q == '>' && q[-1] == '-' && q[-2] == '-')) ++q;
            if (q >= s.end) return nullptr;
            s.p = q + 1;
            continue;
        }
        if (s.at("<meta") && s.end - s.p > 5 && (isSpace(s.p[5]) || s.p[5] == '/')) {
            s.p += 6;
            bool ranOut = false;
            if (const WebEncoding* found = metaDeclaration(s, &ranOut)) return found;
            if (ranOut) return nullptr;
            ++s.p;
            continue;
        }
        if (*s.p == '<' && s.end - s.p > 1 &&
            (isLetter(s.p[1]) || (s.p[1] == '/' && s.end - s.p > 2 && isLetter(s.p[2])))) {
            // Another tag: its attributes are stepped over, so that a value naming a
            // charset cannot be taken for a declaration.
            while (s.p < s.end && !isSpace(*s.p) && *s.p != '>') ++s.p;
            for (;;) {
                Got got = getAttribute(s, name, value);
                if (got == Got::RanOut) return nullptr;
                if (got == Got::None) break;
            }
            ++s.p;
            continue;
        }
        if (s.at("<!") || s.at("</") || s.at("<?")) {
            const void* close = memchr(s.p + 2, '>', size_t(s.end - s.p) - 2);
            if (!close) return nullptr;
            s.p = static_cast<const uint8_t*>(close) + 1;
            continue;
        }
        ++s.p;
    }
    return nullptr;
}

}  // namespace

const WebEncoding* findDeclaredEncoding(const uint8_t* bytes, size_t length) {
    if (!bytes) return nullptr;
    if (length > DeclarationScanLength) length = DeclarationScanLength;
    const WebEncoding* found = metaScan(bytes, length);
    if (!found) found = xmlDeclaration(bytes, length);
    if (!found) return nullptr;
    if (found->builtin == EncUtf16be || found->builtin == EncUtf16le) return webEncodingUtf8();
    if (strcmp(found->name, "x-user-defined") == 0) return webEncodingForLabel("windows-1252", 12);
    return found;
}

}  // namespace vesk
