// Character references: reading `&...` from the input, decoding it into the text buffer,
// repairing what can be repaired and reporting the rest.
//
// Conventions in this file: `start` is the buffer offset of the `&`; the reference text is
// the bytes from there to the end of the buffer (NUL-terminated, as the buffer always is).
// Every message is reported at the position of the `&`; the lexer's own position (the
// start of the token being built) is put back afterwards so the token keeps it.
#include "lexer/char_refs.h"

#include <algorithm>
#include <cstring>

#include "dictionaries/entities.h"
#include "encoding/code_pages.h"
#include "encoding/input_stream.h"
#include "lexer/doctype.h"
#include "messages/report.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

constexpr uint32_t ReplacementChar = 0xFFFD;
constexpr uint32_t OutOfRange = 0x110000;        // numbers above U+10FFFF saturate here

inline bool isDigitChar(int c) { return c >= '0' && c <= '9'; }
inline bool isHexChar(int c) {
    return isDigitChar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool isRefNameChar(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigitChar(c) || c == '-' || c == '.' ||
           c == ':' || c == '_';
}
inline bool isLeadSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isTrailSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

inline bool isAsciiAlnum(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigitChar(c);
}

// The names that mean their character without a ';' after them: those of every version
// (Latin-1 and the four of markup) and the upper-case spellings kept from the early days.
// Every other name, however short its code, is text unless a ';' ends it.
constexpr size_t LongestBareName = 6;
bool validWithoutSemicolon(const EntityDef* entity) {
    if (entity->versions & Html20) return true;
    static const char* const upper[] = {"AMP", "COPY", "GT", "LT", "QUOT", "REG"};
    for (const char* name : upper)
        if (strcmp(entity->name, name) == 0) return true;
    return false;
}

inline uint32_t hexValue(int c) {
    return isDigitChar(c) ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
}

// The number at p (digits only; stops at the first other byte). Long runs of digits
// saturate instead of wrapping, so no spelling of a huge number lands on a real character.
uint32_t scanNumber(const char* p, bool hex) {
    uint32_t value = 0;
    for (; hex ? isHexChar(*p) : isDigitChar(*p); ++p) {
        value = value * (hex ? 16 : 10) + (hex ? hexValue(*p) : uint32_t(*p - '0'));
        if (value > 0x10FFFF) value = OutOfRange;
    }
    return value;
}

// The reference being parsed and where to report it.
struct Reference {
    Document* doc;
    Lexer* lexer;
    InputStream* in;
    uint32_t start;  // buffer offset of the '&'
    int line;        // input position of the '&'
    int column;
};

const char* referenceText(const Reference& r) {
    return reinterpret_cast<const char*>(r.lexer->textBuffer) + r.start;
}

class AtAmpersand {
public:
    explicit AtAmpersand(const Reference& r) : lexer_(r.lexer), line_(r.lexer->line), column_(r.lexer->column) {
        lexer_->line = r.line;
        lexer_->column = r.column;
    }
    ~AtAmpersand() {
        lexer_->line = line_;
        lexer_->column = column_;
    }
    AtAmpersand(const AtAmpersand&) = delete;
    AtAmpersand& operator=(const AtAmpersand&) = delete;

private:
    Lexer* lexer_;
    int line_;
    int column_;
};

// Messages whose argument is the reference text (the character passed along is the one
// that ended the reference, or the code).
void reportText(const Reference& r, MessageCode code, int extra) {
    AtAmpersand at(r);
    report(r.doc, nullptr, nullptr, code, referenceText(r), extra);
}

void reportCodes(const Reference& r, MessageCode code, uint32_t first, uint32_t second) {
    AtAmpersand at(r);
    report(r.doc, nullptr, nullptr, code, unsigned(first), unsigned(second));
}

void reportNcr(const Reference& r, uint32_t code, bool discarded) {
    AtAmpersand at(r);
    report(r.doc, nullptr, nullptr, INVALID_NCR, unsigned(code), int(discarded));
}

inline void truncateBuffer(Lexer* lexer, uint32_t size) {
    lexer->size = size;
    lexer->textBuffer[size] = '\0';
}

// After a lead surrogate reference: reads `#`, an optional `x` and digits up to `;` and
// combines a trail surrogate with *code. 0: combined into *code; 1: the pair does not make
// a usable character (*code is U+FFFD, reported); 2: no trail reference follows, and
// everything read has been pushed back.
int parseSurrogateTrail(const Reference& r, bool xml, uint32_t* code) {
    InputStream* in = r.in;
    Allocator* allocator = r.doc->allocator;
    char local[32];
    char* chars = local;
    size_t capacity = sizeof local, count = 0;
    auto keep = [&](int c) {
        if (count + 1 >= capacity) {
            size_t bigger = capacity * 2;
            char* grown = static_cast<char*>(allocate(allocator, bigger));
            memcpy(grown, chars, count);
            if (chars != local) release(allocator, chars);
            chars = grown;
            capacity = bigger;
        }
        chars[count++] = char(c);
    };
    auto finish = [&](bool giveBack) {
        if (giveBack)
            for (size_t i = count; i-- > 0;) ungetChar(in, static_cast<unsigned char>(chars[i]));
        if (chars != local) release(allocator, chars);
    };

    int c = readChar(in);
    if (c != '#') {
        ungetChar(in, c);
        return 2;
    }
    keep(c);
    c = readChar(in);
    bool hex = c == 'x' || (c == 'X' && !xml);
    if (hex) {
        keep(c);
        c = readChar(in);
    }
    while (hex ? isHexChar(c) : isDigitChar(c)) {
        keep(c);
        c = readChar(in);
    }
    if (c != ';') {
        ungetChar(in, c);
        finish(true);
        return 2;
    }
    chars[count] = '\0';
    uint32_t trail = scanNumber(chars + (hex ? 2 : 1), hex);
    if (!isTrailSurrogate(trail)) {
        ungetChar(in, ';');
        finish(true);
        return 2;
    }
    finish(false);
    uint32_t lead = *code;
    uint32_t combined = (lead - 0xD800) * 0x400 + (trail - 0xDC00) + 0x10000;
    if (combined >= 0x10000 && (combined & 0xFFFF) < 0xFFFE) {
        *code = combined;
        return 0;
    }
    reportCodes(r, BAD_SURROGATE_PAIR, lead, trail);
    *code = ReplacementChar;
    return 1;
}

}  // namespace

bool decodeReference(const char* text, bool xml, uint32_t* code, VersionSet* versions) {
    *code = 0;
    *versions = xml ? VersionSet(VersionXml) : VersionSet(VersionsVendor);
    if (!text || text[0] != '&') return false;
    const char* p = text + 1;
    if (*p == '#') {
        ++p;
        bool hex = *p == 'x' || (*p == 'X' && !xml);
        if (hex) ++p;
        if (!(hex ? isHexChar(*p) : isDigitChar(*p))) return false;
        *code = scanNumber(p, hex);
        *versions = VersionsStandard;
        return true;
    }
    const EntityDef* entity = lookupEntity(p);
    if (!entity) return false;
    *code = entity->code;
    *versions = entity->versions;
    return true;
}

void parseEntity(Document* doc, LexMode mode, bool inAttribute) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    if (!lexer || !in || lexer->size == 0) return;
    Reference r{doc, lexer, in, lexer->size - 1, inputLine(in), inputColumn(in) - 1};
    const bool xml = cfgBool(doc, OptInputXml);

    // Read the reference: a name, or '#' and decimal digits, or '#x' and hex digits.
    enum { ReadName, AfterHash, ReadDecimal, ReadHex } reading = ReadName;
    bool first = true, semicolon = false;
    int c;
    for (;;) {
        c = readChar(in);
        if (c == EndOfStream) break;
        if (c == ';') {
            semicolon = true;
            break;
        }
        if (first) {
            first = false;
            if (c == '#') {
                if (!cfgBool(doc, OptNcr)) {
                    ungetChar(in, c);  // the '&' stays as plain text
                    return;
                }
                addByteToLexer(lexer, '#');
                reading = AfterHash;
                continue;
            }
        }
        bool fits = false;
        switch (reading) {
            case ReadName: fits = isRefNameChar(c); break;
            case AfterHash:
                if (c == 'x' || (c == 'X' && !xml)) {
                    addByteToLexer(lexer, uint8_t(c));
                    reading = ReadHex;
                    continue;
                }
                reading = ReadDecimal;
                fits = isDigitChar(c);
                break;
            case ReadDecimal: fits = isDigitChar(c); break;
            case ReadHex: fits = isHexChar(c); break;
        }
        if (!fits) {
            ungetChar(in, c);
            break;
        }
        addByteToLexer(lexer, uint8_t(c));
    }
    uint32_t length = lexer->size - r.start;

    if (length == 5 && memcmp(referenceText(r), "&apos", 5) == 0 && !cfgBool(doc, OptOutputXml) &&
        !cfgBool(doc, OptOutputXhtml) && !lexer->isXhtml && apparentVersion(doc) != Html5)
        reportText(r, APOS_UNDEFINED, '\'');

    // Foreign content (svg, math) keeps its references as written.
    if (mode == LexForeign && semicolon) {
        addByteToLexer(lexer, ';');
        narrowVersions(doc, VersionsHtml5);
        return;
    }

    uint32_t code;
    VersionSet versions;
    bool found;
    // A number means its character with or without ';'; a name without it only when it
    // is one of the old names, and in an attribute value not before '=' either (a URL's
    // "&para=1" is a parameter, not a pilcrow).
    bool bare = reading != ReadName;
    if (bare) {
        found = decodeReference(referenceText(r), xml, &code, &versions);
    } else {
        // What decodeReference does for a name, with the entry kept.
        const EntityDef* entity = lookupEntity(referenceText(r) + 1, length - 1);
        found = entity != nullptr;
        code = found ? entity->code : 0;
        versions = found ? entity->versions : xml ? VersionSet(VersionXml) : VersionSet(VersionsVendor);
        bare = found && !semicolon && validWithoutSemicolon(entity) && !(inAttribute && c == '=');
    }
    const bool preserve = cfgBool(doc, OptPreserveEntities);
    if (reading == ReadName && length > 2 && (semicolon ? !found && !lookupEntityPair(referenceText(r) + 1, length - 1)
                                                        : !(found && bare))) {
        // A name that is no reference as a whole ("&notit;", "&pound_x", "format&sup1.")
        // stands for its longest beginning that is an old name, and the rest is text. In
        // an attribute value only when no letter or digit follows the beginning.
        for (size_t n = std::min(size_t(length - 2), LongestBareName); n >= 2; --n) {
            const char* name = referenceText(r) + 1;
            const EntityDef* entity = lookupEntity(name, n);
            if (!entity || !validWithoutSemicolon(entity)) continue;
            if (inAttribute && isAsciiAlnum(name[n])) break;
            if (semicolon) ungetChar(in, ';');
            for (uint32_t i = length - 1; i > n; --i) ungetChar(in, static_cast<unsigned char>(name[i - 1]));
            c = static_cast<unsigned char>(name[n]);
            truncateBuffer(lexer, r.start + 1 + uint32_t(n));
            length = uint32_t(n) + 1;
            semicolon = false;
            found = bare = true;
            code = entity->code;
            versions = entity->versions;
            break;
        }
    }
    if (found && !preserve) {
        if (isLeadSurrogate(code)) {
            // Only a lead ended by ';' is paired: one without it is not decoded, and the
            // trail reference it would swallow would be lost from the text.
            int next = semicolon ? readChar(in) : EndOfStream;
            if (next == '&') {
                if (parseSurrogateTrail(r, xml, &code) == 2) {
                    reportCodes(r, BAD_SURROGATE_TAIL, code, 0);
                    ungetChar(in, '&');
                }
            } else {
                ungetChar(in, next);
                reportCodes(r, BAD_SURROGATE_TAIL, code, 0);
                code = ReplacementChar;
            }
        } else if (isTrailSurrogate(code)) {
            reportCodes(r, BAD_SURROGATE_LEAD, code, 0);
            code = ReplacementChar;
        }
    }

    // A character that would be taken for one of the input encoding's own (a Big5 or
    // Shift_JIS byte pair) stays a reference, written as it was.
    if (found && !preserve && !holdsCodePoint(inputEncoding(in), code)) {
        if (semicolon) addByteToLexer(lexer, ';');
        return;
    }
    const bool c1 = code >= 128 && code <= 159;
    if (found && !c1 && (bare || semicolon)) {
        if (!semicolon) reportText(r, MISSING_SEMICOLON, c);
        if (preserve) {
            addByteToLexer(lexer, ';');
        } else {
            truncateBuffer(lexer, r.start);
            uint32_t out = code;
            if (out < 0x20 && out != 0 && out != '\t' && out != '\n' && out != '\f' && out != '\r') {
                // A control character may not stand in a document, and the reader drops
                // those written as they are: this one goes too.
                reportNcr(r, code, true);
                return;
            }
            // NUL would cut the text short and a lone surrogate is not UTF-8.
            if (out == 0 || isLeadSurrogate(out) || isTrailSurrogate(out)) out = ReplacementChar;
            if (out == 0xA0 && mode == LexPreformatted) out = ' ';
            addCharToLexer(lexer, out);
            if (code == '&' && !cfgBool(doc, OptQuoteAmpersand)) addStringToLexer(lexer, "amp;");
        }
        narrowVersions(doc, versions);
        return;
    }

    // A name that stands for two code points ("&NotEqualTilde;"), only with its ';' like
    // every name beyond the old ones.
    if (!found && semicolon && reading == ReadName) {
        if (const EntityPairDef* pair = lookupEntityPair(referenceText(r) + 1, length - 1)) {
            if (preserve) {
                addByteToLexer(lexer, ';');
            } else {
                truncateBuffer(lexer, r.start);
                addCharToLexer(lexer, pair->first);
                addCharToLexer(lexer, pair->second);
            }
            narrowVersions(doc, pair->versions);
            return;
        }
    }

    // Not decoded.
    if (length == 1) {
        if (apparentVersion(doc) != Html5) reportText(r, UNESCAPED_AMPERSAND, c);
        if (semicolon) addByteToLexer(lexer, ';');  // "&;" keeps its ';'
        return;
    }
    if (found && c1) {
        uint32_t mapped = win1252UpperChar(code);
        if (!semicolon) reportText(r, MISSING_SEMICOLON_NCR, c);
        reportNcr(r, code, mapped == 0);
        truncateBuffer(lexer, r.start);
        if (mapped) addCharToLexer(lexer, mapped);
        return;
    }
    reportText(r, UNKNOWN_ENTITY, int(code));
    if (semicolon) addByteToLexer(lexer, ';');
}

}  // namespace vesk
