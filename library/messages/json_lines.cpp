// Composing the json form of messages and summaries.
#include "messages/json_lines.h"

#include <cstring>

#include "encoding/utf.h"

namespace vesk {

namespace {

// Indexed by level minus InfoLevel, so the order must match the level values from InfoLevel to
// FootnoteLevel; a level added between them needs its key at the same place.
constexpr const char* levelKeys[] = {"Info",  "Warning", "Config",  "Access",      "Error",
                                     "Document", "Panic", "Summary", "Information", "Footnote"};

void appendText(Buffer* out, const char* text) { bufferAppend(out, text, uint32_t(strlen(text))); }

// Digits are produced lowest first into the array and written out backwards; 24 places hold the 20
// digits of the largest 64-bit value.
void appendNumber(Buffer* out, int64_t number) {
    char digits[24];
    int n = 0;
    // Negating in unsigned arithmetic keeps the smallest int64_t defined, where a signed minus
    // would overflow; -5 becomes 5 here and the sign is written separately.
    uint64_t rest = number < 0 ? uint64_t(0) - uint64_t(number) : uint64_t(number);
    // The body runs once even for 0, which therefore prints as "0" and not as nothing.
    do {
        digits[n++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (number < 0) bufferPutByte(out, '-');
    while (n) bufferPutByte(out, uint8_t(digits[--n]));
}

void appendEscape(Buffer* out, uint32_t c) {
    static const char hex[] = "0123456789abcdef";
    char escape[6] = {'\\', 'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF]};
    bufferAppend(out, escape, sizeof escape);
}

// The length of the valid UTF-8 sequence at p (at most end - p bytes), or 0 when the byte
// at p does not start one: no overlong forms, no surrogates, nothing above U+10FFFF.
int validSequence(const uint8_t* p, const uint8_t* end, uint32_t* code) {
    int count = 0;
    bool ok = decodeUtf8(p, size_t(end - p), code, &count);
    // The decoder turns away U+FFFE and U+FFFF, which are valid UTF-8 all the same, and
    // lets encoded surrogates through, which are not.
    if (!ok && count == 3 && (*code == 0xFFFE || *code == 0xFFFF)) ok = true;
    // This check comes after the one above, and a failure of either kind ends as length 0, which
    // the caller takes as a single bad byte.
    if (ok && *code >= 0xD800 && *code <= 0xDFFF) ok = false;
    return ok ? count : 0;
}

// The name is written without escaping, so it must be plain text free of quotes and backslashes;
// first leaves out the comma before an object's opening field.
void appendField(Buffer* out, const char* name, bool first = false) {
    if (!first) bufferPutByte(out, ',');
    bufferPutByte(out, '"');
    appendText(out, name);
    appendText(out, "\":");
}

}  // namespace

// A level outside the table yields an empty string rather than null, so the result can always be
// written as a JSON string.
const char* levelKey(uint32_t level) {
    return level >= InfoLevel && level <= FootnoteLevel ? levelKeys[level - InfoLevel] : "";
}

// Null text becomes the bare word null, which a reader can tell from the quoted empty string.
// Other text is copied in runs, stopping only at bytes that need an escape or a UTF-8 check.
void appendJsonString(Buffer* out, const char* text) {
    if (!text) {
        appendText(out, "null");
        return;
    }
    bufferPutByte(out, '"');
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + strlen(text);
    while (p < end) {
        // Runs of plain printable ASCII go out in one step.
        const uint8_t* run = p;
        while (p < end && *p >= 0x20 && *p < 0x7F && *p != '"' && *p != '\\') ++p;
        if (p > run) bufferAppend(out, run, uint32_t(p - run));
        if (p >= end) break;
        uint8_t b = *p;
        if (b == '"' || b == '\\') {
            bufferPutByte(out, '\\');
            bufferPutByte(out, b);
            ++p;
            continue;
        }
        if (b < 0x80) {
            switch (b) {
                case '\n': appendText(out, "\\n"); break;
                case '\r': appendText(out, "\\r"); break;
                case '\t': appendText(out, "\\t"); break;
                case '\b': appendText(out, "\\b"); break;
                case '\f': appendText(out, "\\f"); break;
                default: appendEscape(out, b); break;  // the other C0 controls and DEL
            }
            ++p;
            continue;
        }
        uint32_t c = 0;
        int length = validSequence(p, end, &c);
        if (length == 0) {
            appendEscape(out, 0xFFFD);
            ++p;
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            // C1 controls and the two Unicode separators are valid in JSON, but some readers break
            // lines at U+0085, U+2028 or U+2029; escaping them keeps a message on one line.
            appendEscape(out, c);
            p += length;
        } else {
            bufferAppend(out, p, uint32_t(length));
            p += length;
        }
    }
    bufferPutByte(out, '"');
}

// Writes one object without a line end, which is left to the caller. A null file appears as null,
// but a null key or message becomes "", so those two fields are strings in every message.
void composeJsonMessage(Buffer* out, const char* file, int line, int column, uint32_t level, uint32_t code,
                        const char* key, const char* message) {
    bufferPutByte(out, '{');
    appendField(out, "file", true);
    appendJsonString(out, file);
    appendField(out, "line");
    appendNumber(out, line);
    appendField(out, "column");
    appendNumber(out, column);
    appendField(out, "level");
    appendJsonString(out, levelKey(level));
    appendField(out, "code");
    appendNumber(out, code);
    appendField(out, "key");
    appendJsonString(out, key ? key : "");
    appendField(out, "message");
    appendJsonString(out, message ? message : "");
    bufferPutByte(out, '}');
}

void composeJsonSummary(Buffer* out, const char* file, uint32_t errors, uint32_t warnings, uint32_t infos) {
    bufferPutByte(out, '{');
    appendField(out, "file", true);
    appendJsonString(out, file);
    appendField(out, "errors");
    appendNumber(out, errors);
    appendField(out, "warnings");
    appendNumber(out, warnings);
    appendField(out, "info");
    appendNumber(out, infos);
    bufferPutByte(out, '}');
}

}  // namespace vesk
