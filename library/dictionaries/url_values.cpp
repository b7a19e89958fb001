// URL values: backslashes typed for slashes, bytes a URI reference must carry escaped, and
// code points it may not hold at all.
#include <array>
#include <cstdint>
#include <cstring>

#include "core/strings.h"
#include "dictionaries/attr_value_checks.h"
#include "encoding/utf.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/options.h"

namespace vesk {

namespace {

constexpr uint32_t InvalidUriAdvice = 0x20;  // charAdvice: the footnote on escaping URIs

// What a byte of a URL value is: most are none of these, and cost one load.
enum : uint8_t {
    ByteToEscape = 0x1,   // written as %XX under fix-uri: outside "!" to "~", or "<" or ">"
    ByteIllegal = 0x2,    // an ASCII code point a URI reference may not hold
    ByteBackslash = 0x4,
    ByteMultibyte = 0x8,  // starts or continues a UTF-8 sequence
    // Printable ASCII a URL may not hold, written as %XX under fix-uri as well: "^", "|",
    // "{", "}" and the backquote. Brackets stay (they delimit an IPv6 host), and so do a
    // second "#" (scripts read the fragment as it stands) and the quotes.
    ByteFixable = 0x10,
};

constexpr bool isUriAsciiCodePoint(unsigned c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (const char* p = "!#$%&'()*+,-./:;=?@_~"; *p; ++p)
        if (unsigned(*p) == c) return true;
    return false;
}

constexpr auto uriByteClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (unsigned c = 0; c < 256; ++c) {
        uint8_t bits = 0;
        if (c < 0x21 || c > 0x7E || c == '<' || c == '>') bits |= ByteToEscape;
        if (c < 0x80 && !isUriAsciiCodePoint(c)) bits |= ByteIllegal;
        if (c == '\\') bits |= ByteBackslash;
        if (c == '^' || c == '|' || c == '{' || c == '}' || c == '`') bits |= ByteFixable;
        if (c >= 0x80) bits |= ByteMultibyte;
        classes[c] = bits;
    }
    return classes;
}();

bool needsEscaping(unsigned char c) { return (uriByteClasses[c] & (ByteToEscape | ByteFixable)) != 0; }

// The code points above ASCII that a URI reference (an IRI) may hold.
bool isUriCodePoint(uint32_t c) {
    if (c >= 0xA0 && c <= 0xD7FF) return true;
    if (c >= 0xE000 && c <= 0xFDCF) return true;
    if (c >= 0xFDF0 && c <= 0xFFEF) return true;
    // Each supplementary plane but its last two code points.
    return c >= 0x10000 && c <= 0x10FFFD && (c & 0xFFFF) <= 0xFFFD;
}

struct UrlScan {
    size_t backslashes = 0;
    size_t toEscape = 0;  // bytes
    size_t fixable = 0;   // ASCII bytes escaped only under fix-uri
    size_t illegal = 0;   // code points
};

// One pass over the value: counts what the messages need and, with fixBackslash, writes
// slashes for backslashes (a slash is legal, so it is not counted as illegal).
UrlScan scanUrl(char* value, bool fixBackslash) {
    UrlScan scan;
    auto* p = reinterpret_cast<uint8_t*>(value);
    while (*p) {
        uint8_t bits = uriByteClasses[*p];
        if (!bits) {
            ++p;
            continue;
        }
        if (bits & ByteMultibyte) {
            uint32_t c = 0;
            int count = 1;
            if (!decodeUtf8(p, SIZE_MAX, &c, &count) || !isUriCodePoint(c)) ++scan.illegal;
            if (count < 1) count = 1;
            scan.toEscape += size_t(count);
            p += count;
            continue;
        }
        if (bits & ByteBackslash) {
            ++scan.backslashes;
            if (fixBackslash) {
                *p++ = '/';
                continue;
            }
        }
        if (bits & ByteToEscape) ++scan.toEscape;
        if (bits & ByteFixable) ++scan.fixable;
        if (bits & ByteIllegal) ++scan.illegal;
        ++p;
    }
    return scan;
}

// The value with every byte that needs it written as %XX; spaces before the first
// character written are dropped.
char* escapedValue(Document* doc, const char* value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    auto* out = static_cast<char*>(allocate(doc->allocator, strlen(value) * 3 + 1));
    char* q = out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        if (!needsEscaping(*p)) {
            *q++ = char(*p);
        } else if (*p == ' ' && q == out) {
            continue;
        } else {
            *q++ = '%';
            *q++ = hex[*p >> 4];
            *q++ = hex[*p & 0xF];
        }
    }
    *q = '\0';
    return out;
}

}  // namespace

void checkUrlValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    char* value = attr->value;
    // A script's backslashes are escapes, not path separators.
    bool isScript = strncmp(value, "javascript:", 11) == 0;
    bool fixBackslash = cfgBool(doc, OptFixBackslash) && !isScript;
    UrlScan scan = scanUrl(value, fixBackslash);
    bool fixUri = cfgBool(doc, OptFixUri);
    if (fixUri && (scan.toEscape || scan.fixable)) {
        attr->value = escapedValue(doc, value);
        release(doc->allocator, value);
    }

    if (scan.backslashes) reportAttribute(doc, element, attr, fixBackslash ? FIXED_BACKSLASH : BACKSLASH_IN_URI);
    if (scan.toEscape || (fixUri && scan.fixable)) {
        if (fixUri) {
            reportAttribute(doc, element, attr, ESCAPED_ILLEGAL_URI);
            doc->advice.charAdvice |= InvalidUriAdvice;
        } else if (!(apparentVersion(doc) & VersionsHtml5)) {
            reportAttribute(doc, element, attr, ILLEGAL_URI_REFERENCE);
            doc->advice.charAdvice |= InvalidUriAdvice;
        }
    }
    if (scan.illegal) reportAttribute(doc, element, attr, ILLEGAL_URI_CODEPOINT);
}

}  // namespace vesk
