// URL values: backslashes typed for slashes, bytes a URI reference must carry escaped, and
// code points it may not hold at all.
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

// Printable ASCII but the angle brackets goes into a URI as it is; anything else is
// written as %XX.
bool needsEscaping(unsigned char c) { return c < 0x21 || c > 0x7E || c == '<' || c == '>'; }

bool isUriCodePoint(uint32_t c) {
    if (c < 0x80) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
        return c != 0 && strchr("!#$%&'()*+,-./:;=?@_~", int(c)) != nullptr;
    }
    if (c >= 0xA0 && c <= 0xD7FF) return true;
    if (c >= 0xE000 && c <= 0xFDCF) return true;
    if (c >= 0xFDF0 && c <= 0xFFEF) return true;
    // Each supplementary plane but its last two code points.
    return c >= 0x10000 && c <= 0x10FFFD && (c & 0xFFFF) <= 0xFFFD;
}

size_t countIllegalCodePoints(const char* value) {
    size_t illegal = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(value);
    while (*p) {
        uint32_t c = 0;
        int count = 1;
        if (!decodeUtf8(p, SIZE_MAX, &c, &count) || !isUriCodePoint(c)) ++illegal;
        p += count > 0 ? count : 1;
    }
    return illegal;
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
    size_t backslashes = 0, toEscape = 0;
    for (char* p = value; *p; ++p) {
        if (*p == '\\') {
            ++backslashes;
            if (fixBackslash) *p = '/';
        } else if (needsEscaping((unsigned char)*p)) {
            ++toEscape;
        }
    }
    size_t illegal = countIllegalCodePoints(value);
    bool fixUri = cfgBool(doc, OptFixUri);
    if (fixUri && toEscape) {
        attr->value = escapedValue(doc, value);
        release(doc->allocator, value);
    }

    if (backslashes) reportAttribute(doc, element, attr, fixBackslash ? FIXED_BACKSLASH : BACKSLASH_IN_URI);
    if (toEscape) {
        if (fixUri) {
            reportAttribute(doc, element, attr, ESCAPED_ILLEGAL_URI);
            doc->advice.charAdvice |= InvalidUriAdvice;
        } else if (!(apparentVersion(doc) & VersionsHtml5)) {
            reportAttribute(doc, element, attr, ILLEGAL_URI_REFERENCE);
            doc->advice.charAdvice |= InvalidUriAdvice;
        }
    }
    if (illegal) reportAttribute(doc, element, attr, ILLEGAL_URI_CODEPOINT);
}

}  // namespace vesk
