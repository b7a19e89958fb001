// Attribute scanning.
//
// Conventions: the scanners read through a Reader, which can hold back the one character
// that ended a name or a value for the next scanner instead of pushing it back onto the
// input (the common case "name=value"), and which hands the held character back to the
// input before it returns to the tokenizer. Text goes to the lexer's buffer, which each
// scanner leaves at the size it found (server-code nodes excepted: their text is the span
// of their node). Runs of plain ASCII are taken in one step with readAsciiRun and a stop
// table naming the characters that need a decision. Options are read once per attribute,
// never per character.
#include "lexer/attributes.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "encoding/input_stream.h"
#include "lexer/char_classes.h"
#include "lexer/char_refs.h"
#include "lexer/lexer.h"
#include "lexer/name_runs.h"
#include "lexer/stop_tables.h"
#include "lexer/tokenizer.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// Characters that end a run of an attribute value: each needs a decision. Spaces in
// quoted values are collapsed as the run is copied.
constexpr StopTable doubleQuotedStops("\"&\\<>");
constexpr StopTable singleQuotedStops("'&\\<>");
constexpr StopTable unquotedStops("><\"'/&\\ ");

// The input as the attribute scanners read it. Only next() and unget() touch the held
// character; whoever reads the input directly (character references, server code) does
// so while nothing is held, as every such read follows a next().
struct Reader {
    InputStream* in;
    int held = NoChar;

    static constexpr int NoChar = NoHeldChar;

    int next() {
        if (held == NoChar) return readChar(in);
        int c = held;
        held = NoChar;
        return c;
    }
    // Gives back the character just read; it comes before anything given back earlier.
    void unget(int c) {
        if (c == EndOfStream) return;
        if (held != NoChar) ungetChar(in, held);
        held = c;
    }
    void flush() {
        if (held != NoChar) ungetChar(in, held);
        held = NoChar;
    }
    // After a white character: the rest of the white space, all at once where it can be.
    void skipWhite() {
        if (held == NoChar) skipWhiteSpace(in);
    }
    // The next character that is not white space.
    int nextAfterWhite() {
        int c = next();
        while (isWhite(c)) {
            skipWhite();
            c = next();
        }
        return c;
    }
    bool atEnd() const { return held == NoChar && inputAtEnd(in); }
    size_t run(const StopTable& stops, const uint8_t** bytes) {
        return held == NoChar ? readTextRun(in, stops.stop, bytes) : 0;
    }
};

// After a '<' inside a tag: whether c makes it the start of markup as it would be among
// text (a tag, an end tag, a comment or declaration, server code or an instruction), so
// that the tag is taken as missing its '>'. Otherwise the '<' is a character of the name
// or value, as browsers read it ("<img <=x>").
bool startsMarkup(int c) { return isLetter(c) || c == '/' || c == '!' || c == '?' || c == '%'; }

// An owned copy of n bytes; an empty string (not nothing) for n == 0.
char* copyBytes(Document* doc, const uint8_t* bytes, size_t n) {
    auto* copy = static_cast<char*>(allocateInTree(doc, n + 1));
    if (n) memcpy(copy, bytes, n);
    copy[n] = '\0';
    return copy;
}

// Appends a run of a quoted value, dropping each space that follows an appended space
// (the value starts at `start`); returns how many were dropped.
size_t appendCollapsed(Lexer* lexer, uint32_t start, const uint8_t* bytes, size_t n) {
    bool afterSpace = lexer->size > start && lexer->textBuffer[lexer->size - 1] == ' ';
    if (!(afterSpace && bytes[0] == ' ') && !hasDoubleSpace(bytes, n)) {
        appendTextBytes(lexer, bytes, n);  // the common case: nothing to collapse
        return 0;
    }
    reserveText(lexer, n);
    uint8_t* const buffer = lexer->textBuffer;
    uint8_t* out = buffer + lexer->size;
    size_t dropped = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = bytes[i];
        if (b == ' ') {
            if (afterSpace) {
                ++dropped;
                continue;
            }
            afterSpace = true;
        } else {
            afterSpace = false;
        }
        *out++ = b;
    }
    lexer->size = uint32_t(out - buffer);
    buffer[lexer->size] = '\0';
    return dropped;
}

void reportAttr(Document* doc, Attribute* attr, MessageCode code) {
    reportAttribute(doc, doc->lexer->token, attr, code);
}

// alt, title, value and prompt keep the white space around their values. They are all in
// the dictionary, whose lookup ignores case as the comparison of names must.
bool keepsOuterWhiteSpace(const AttrDef* def) {
    return def && (def->id == AttrAlt || def->id == AttrTitle || def->id == AttrValue || def->id == AttrPrompt);
}

// Scans a name onto the end of the lexer's buffer, where it stays (followed by a NUL) for
// the caller to take and cut; returns its length, 0 when there is none.
uint32_t scanName(Document* doc, Reader& reader, bool* emptyTag, Node** asp, Node** php) {
    Lexer* lexer = doc->lexer;
    *asp = nullptr;
    *php = nullptr;

    int c;
    for (;;) {
        c = reader.next();
        if (c == '/') {
            c = reader.next();
            if (c == '>') {
                *emptyTag = true;
                return 0;
            }
            reader.unget(c);
            c = '/';
            break;
        }
        if (c == '>') return 0;
        if (c == '<') {
            c = reader.next();
            // Without its close, "<%" is a name, as browsers read it, not server code
            // that would take in the rest of the page.
            if (c == '%' && serverCodeCloses(doc, '%')) {
                *asp = parseAspInAttribute(doc);
                return 0;
            }
            if (c == '%') {
                reader.unget(c);
                c = '<';
                break;
            }
            if (c == '?') {
                *php = parsePhpInAttribute(doc);
                return 0;
            }
            reader.unget(c);
            if (!startsMarkup(c)) {
                c = '<';
                break;
            }
            reader.unget('<');
            reportAttr(doc, nullptr, UNEXPECTED_GT);
            return 0;
        }
        if (c == '=') {
            reportAttr(doc, nullptr, UNEXPECTED_EQUALSIGN);
            continue;
        }
        if (c == '"' || c == '\'') {
            reportAttr(doc, nullptr, UNEXPECTED_QUOTEMARK);
            continue;
        }
        if (c == EndOfStream) {
            reportAttr(doc, nullptr, UNEXPECTED_END_OF_FILE_ATTR);
            return 0;
        }
        if (!isWhite(c)) break;
        reader.skipWhite();
    }

    const bool xml = cfgBool(doc, OptInputXml);
    const bool lower = UppercaseAttributes(cfg(doc, OptUppercaseAttributes)) != UpperAttrPreserve && !xml;
    const uint32_t start = lexer->size;
    int last = 0;
    if (c == '<') {
        // A name that starts with '<' (one that does not start markup).
        appendTextByte(lexer, '<');
        last = c;
        c = reader.next();
    }
    for (;;) {
        // Letters, digits and -.:_ need no decision: after the first, the rest of them go
        // in one step.
        while (isNameChar(c)) {
            appendTextByte(lexer, uint8_t(lower ? toLower(c) : c));
            last = c;
            if (reader.held == Reader::NoChar && appendNameRun(lexer, reader.in, lower)) last = lexer->textBuffer[lexer->size - 1];
            c = reader.next();
        }
        lexer->textBuffer[lexer->size] = '\0';
        if (c == '=' || c == '>' || c == '<' || c == EndOfStream) {
            reader.unget(c);  // for the value scanner, or to end the tag
            break;
        }
        if (last == '-' && (c == '"' || c == '\'')) {
            truncateText(lexer, lexer->size - 1);
            reader.unget(c);
            break;
        }
        if (isWhite(c)) break;
        if (c == '/') {
            int next = reader.next();
            if (next == '>') {
                // "/>" right after a name without value ends the tag. In HTML the slash
                // goes: <td nowrap/> is a start tag and its content follows, not a cell
                // closed at once that pushes "x" out of the table. In XML it can only mean
                // an empty element, and dropping it would nest the rest of the document
                // inside this one.
                reader.unget(next);
                if (xml) reader.unget('/');
                break;
            }
            reader.unget(next);
        }
        appendTextChar(lexer, c);
        last = c;
        c = reader.next();
    }

    return lexer->size - start;
}

// After a value's '<': whether server code follows ("<%", "<?", "<@"). Nothing is left
// held: the server code is read from the input itself.
bool startsServerCode(Reader& reader) {
    int next = reader.next();
    reader.unget(next);
    reader.flush();
    return next == '%' || next == '?' || next == '@';
}

// The value scanner, for an attribute whose dictionary entry (or nothing) is known.
char* scanValue(Document* doc, Reader& reader, const AttrDef* def, bool foldCase, bool* emptyTag,
                int* delimiter) {
    Lexer* lexer = doc->lexer;
    const bool literal = cfgBool(doc, OptLiteralAttributes);
    *delimiter = '"';

    int c = reader.nextAfterWhite();
    if (c != '=' && c != '"' && c != '\'') {
        reader.unget(c);
        return nullptr;
    }
    c = reader.nextAfterWhite();

    int delim = 0;
    bool leadingLt = false;
    // A quoted value that starts with server code is kept as written, as it is printed:
    // read with its references decoded and its white space collapsed, the code written
    // out unquoted would read back otherwise.
    bool serverCode = false;
    if (c == '"' || c == '\'') {
        delim = c;
        const int first = reader.next();
        const int second = first == '<' ? reader.next() : EndOfStream;
        serverCode = second == '%' || second == '?' || second == '@';
        reader.unget(second);
        reader.unget(first);
    } else if (c == '<' && !startsServerCode(reader)) {
        // Not server code: an unquoted value that starts with '<', as browsers read it.
        // Taken as written it would be printed quoted and read back otherwise: its
        // references decoded and its white space trimmed.
        leadingLt = true;
    } else if (c == '<') {
        uint32_t start = lexer->size;
        appendTextByte(lexer, '<');
        *delimiter = parseServerInstruction(doc);
        uint32_t len = lexer->size - start;
        char* value = len ? copyBytes(doc, lexer->textBuffer + start, len) : nullptr;
        truncateText(lexer, start);
        return value;
    } else {
        reader.unget(c);
    }

    const bool isUrl = def && def->checker == CheckUrlValue;
    // Not in a URL that fix-uri escapes: that one is no longer written as it stands.
    if (serverCode && isUrl && cfgBool(doc, OptFixUri)) serverCode = false;
    const StopTable& stops = delim == '"' ? doubleQuotedStops : delim ? singleQuotedStops : unquotedStops;
    const uint32_t start = lexer->size;
    if (leadingLt) appendTextByte(lexer, '<');
    int suspicious = 0;  // newlines, '<' and '>' inside quotes
    bool seenGt = false;

    for (;;) {
        if (!foldCase) {
            const uint8_t* run;
            if (size_t n = reader.run(stops, &run)) {
                if (!delim || literal || serverCode) {
                    appendTextBytes(lexer, run, n);
                } else {
                    size_t dropped = appendCollapsed(lexer, start, run, n);
                    if (isUrl)
                        for (; dropped; --dropped) reportAttr(doc, nullptr, WHITE_IN_URI);
                }
            }
        }
        c = reader.next();
        if (c == EndOfStream) {
            reportAttr(doc, nullptr, UNEXPECTED_END_OF_FILE_ATTR);
            break;
        }
        if (!delim) {
            if (c == '>') {
                reader.unget(c);
                break;
            }
            if (c == '"' || c == '\'') {
                // onclick=f("x")> : the quote belongs to the value, the '>' ends the tag.
                int next = reader.next();
                if (next == '>') {
                    appendTextByte(lexer, uint8_t(c));
                    reader.unget(next);
                    break;
                }
                reader.unget(next);
            } else if (c == '<') {
                const int next = reader.next();
                reader.unget(next);
                if (startsMarkup(next)) {
                    reader.unget('<');
                    reader.unget('>');
                    reportAttr(doc, nullptr, UNEXPECTED_GT);
                    break;
                }
            } else if (c == '/') {
                // <br clear=all/> ends the tag, but <a href=http://x/> keeps its slash.
                int next = reader.next();
                if (next == '>' && !isUrl) {
                    *emptyTag = true;
                    reader.unget(next);
                    break;
                }
                reader.unget(next);
            }
        } else {
            if (c == delim) break;
            if (c == '\n' || c == '<' || c == '>') ++suspicious;
            if (c == '>') seenGt = true;
        }

        if (c == '&' && !serverCode) {
            const uint32_t at = lexer->size;
            appendTextByte(lexer, '&');  // nothing is held: the reference is read from the input
            parseEntity(doc, LexSkipWhitespace, true);
            if (!literal && lexer->size == at + 1 && isWhite(lexer->textBuffer[at])) {
                // White space written as a reference is white space: a space, one with the
                // space before it, as the value would be read again.
                if (at > start && lexer->textBuffer[at - 1] == ' ') {
                    truncateText(lexer, at);
                    if (isUrl) reportAttr(doc, nullptr, WHITE_IN_URI);
                } else {
                    changeLastByte(lexer, ' ');
                }
            }
            continue;
        }

        if (c == '\\') {
            // A line continuation inside a script string: the backslash goes.
            int next = reader.next();
            if (next == '\n')
                c = next;
            else
                reader.unget(next);
        }

        if (isWhite(c)) {
            if (!delim) break;
            if (!literal && !serverCode) {
                if (c == '\n' && isUrl) {
                    reportAttr(doc, nullptr, NEWLINE_IN_URI);
                    continue;
                }
                c = ' ';
                if (lexer->size > start && lexer->textBuffer[lexer->size - 1] == ' ') {
                    if (isUrl) reportAttr(doc, nullptr, WHITE_IN_URI);
                    continue;
                }
            }
        } else if (foldCase) {
            c = toLower(c);
        }
        appendTextChar(lexer, c);
    }

    const char* text = reinterpret_cast<const char*>(lexer->textBuffer + start);
    if (suspicious > 10 && seenGt && !literal && !(def && def->checker == CheckScriptValue) &&
        !(isUrl && strncmp(text, "javascript:", 11) == 0) && strncmp(text, "<xml ", 5) != 0)
        report(doc, nullptr, nullptr, SUSPECTED_MISSING_QUOTE);

    uint32_t from = start;
    uint32_t len = lexer->size - start;
    char* value = nullptr;
    if (len > 0 || delim) {
        if (len > 0 && !literal && !serverCode && !keepsOuterWhiteSpace(def)) {
            while (len > 0 && isWhite(lexer->textBuffer[from + len - 1])) --len;
            while (len > 0 && isWhite(lexer->textBuffer[from])) {
                ++from;
                --len;
            }
        }
        value = copyBytes(doc, lexer->textBuffer + from, len);
    }
    truncateText(lexer, start);
    *delimiter = delim;
    return value;
}

// Appends everything up to the two-character end `marker` then '>' (which is dropped),
// or to the end of input, as the span of a new node of the given kind.
Node* parseServerCodeInTag(Document* doc, int marker, NodeKind kind) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    lexer->txtStart = lexer->size;
    int c = readChar(in);
    while (c != EndOfStream) {
        appendTextChar(lexer, c);
        if (c != marker) {
            c = readChar(in);
            continue;
        }
        // "%%>" ends too: each marker character is a candidate for the one before '>'.
        c = readChar(in);
        if (c == '>') {
            truncateText(lexer, lexer->size - 1);
            break;
        }
    }
    lexer->txtEnd = lexer->size;
    Node* node = nullptr;
    if (lexer->txtEnd > lexer->txtStart) node = newNodeOfKind(doc, kind);
    lexer->txtStart = lexer->txtEnd;
    return node;
}

Attribute* newScannedAttribute(Document* doc) {
    auto* attr = static_cast<Attribute*>(allocateInTree(doc, sizeof(Attribute)));
    memset(static_cast<void*>(attr), 0, sizeof *attr);
    attr->delimiter = '"';
    return attr;
}

// Bytes a quoted value takes as they stand: printable ASCII other than the characters the
// value scanner decides on ('&', '\\', '<', '>'); the closing quote is looked for apart.
struct PlainValueBytes {
    bool yes[256];
    constexpr PlainValueBytes() : yes{} {
        for (unsigned b = 0x20; b < 0x7F; ++b) yes[b] = b != '&' && b != '\\' && b != '<' && b != '>';
    }
};
constexpr PlainValueBytes plainValueBytes{};

// The end of the plain bytes of a quoted value that starts at p: the first byte that is the
// quote or not a plain value byte, or end. *doubleSpace is set when two spaces meet in it.
inline const uint8_t* scanPlainValue(const uint8_t* p, const uint8_t* end, uint8_t quote, bool* doubleSpace) {
    bool lastSpace = false;  // the byte before p was a space of the value
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F), amp = _mm_set1_epi8('&');
    const __m128i slash = _mm_set1_epi8('\\'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
    const __m128i q = _mm_set1_epi8(char(quote)), space = _mm_set1_epi8(' ');
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));  // signed: 0x80 and up too
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, slash)));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)), _mm_cmpeq_epi8(v, q)));
        unsigned stop = unsigned(_mm_movemask_epi8(bad));
        unsigned inRun = stop ? (1u << __builtin_ctz(stop)) - 1 : 0xFFFFu;
        unsigned spaces = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))) & inRun;
        if ((spaces & (spaces >> 1)) || (lastSpace && (spaces & 1))) *doubleSpace = true;
        if (stop) return p + __builtin_ctz(stop);
        lastSpace = (spaces >> 15) & 1;
    }
#endif
    for (; p < end && *p != quote && plainValueBytes.yes[*p]; ++p) {
        if (*p == ' ' && lastSpace) *doubleSpace = true;
        lastSpace = *p == ' ';
    }
    return p;
}

// The common attribute, name="value" or name='value' with nothing in it that needs a
// decision, taken from the input window in one step: the same attribute the scanners make
// of it, at the same cost to the input, without their character-by-character work. Nothing
// is consumed and nothing is returned for anything else (white space other than spaces,
// references, a quote missing, the window ending first, a name or value the scanners
// would report on), which then goes to the scanners.
Attribute* takePlainAttribute(Document* doc, bool lower, bool literal) {
    const uint8_t* p;
    const size_t available = fastWindow(doc->input, &p);
    const uint8_t* const end = p + available;
    const uint8_t* q = p;
    while (q < end && *q == ' ') ++q;
    // A name of name characters that begins with a letter.
    const uint8_t* name = q;
    if (q == end || !isLetter(*q)) return nullptr;
    while (q < end && nameChars.yes[*q]) ++q;
    const size_t nameLength = size_t(q - name);
    while (q < end && *q == ' ') ++q;
    if (q == end || *q != '=') return nullptr;
    ++q;
    while (q < end && *q == ' ') ++q;
    if (q == end || (*q != '"' && *q != '\'')) return nullptr;
    const uint8_t quote = *q++;
    const uint8_t* value = q;
    bool doubleSpace = false;
    q = scanPlainValue(q, end, quote, &doubleSpace);
    if (q == end || *q != quote || (doubleSpace && !literal)) return nullptr;
    const uint8_t* valueEnd = q++;

    Lexer* lexer = doc->lexer;
    const uint32_t start = lexer->size;
    reserveText(lexer, nameLength);
    uint8_t* to = lexer->textBuffer + start;
    for (size_t i = 0; i < nameLength; ++i) to[i] = uint8_t(lower ? toLower(name[i]) : name[i]);
    to[nameLength] = '\0';
    const char* scanned = reinterpret_cast<const char*>(to);
    const AttrDef* def = lookupAttrByName(doc, scanned, nameLength);
    Attribute* attr = newScannedAttribute(doc);
    attr->dict = def;
    setAttrName(doc, attr, scanned, nameLength);
    lexer->textBuffer[start] = '\0';
    // The white space around the value goes, as the value scanner drops it.
    if (!literal && !keepsOuterWhiteSpace(def)) {
        while (valueEnd > value && valueEnd[-1] == ' ') --valueEnd;
        while (value < valueEnd && *value == ' ') ++value;
    }
    attr->value = copyBytes(doc, value, size_t(valueEnd - value));
    attr->delimiter = quote;
    takeFastBytes(doc->input, size_t(q - p));
    return attr;
}

}  // namespace

bool isValidAttrName(const char* name) {
    if (!name || !isLetter((unsigned char)name[0])) return false;
    for (const char* p = name + 1; *p; ++p)
        if (!isNameChar((unsigned char)*p)) return false;
    return true;
}

char* parseAttributeName(Document* doc, bool* emptyTag, Node** asp, Node** php) {
    Reader reader{doc->input};
    Lexer* lexer = doc->lexer;
    uint32_t len = scanName(doc, reader, emptyTag, asp, php);
    char* name = nullptr;
    if (len) {
        name = copyBytes(doc, lexer->textBuffer + lexer->size - len, len);
        truncateText(lexer, lexer->size - len);
    }
    reader.flush();
    return name;
}

char* parseAttributeValue(Document* doc, const char* name, bool foldCase, bool* emptyTag, int* delimiter) {
    Reader reader{doc->input};
    char* value = scanValue(doc, reader, lookupAttrByName(doc, name), foldCase, emptyTag, delimiter);
    reader.flush();
    return value;
}

int parseServerInstruction(Document* doc) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    int delim = '"';

    int c = readChar(in);
    if (c == EndOfStream) return delim;
    appendTextChar(lexer, c);
    const bool serverCode = c == '%' || c == '?' || c == '@';

    for (;;) {
        c = readChar(in);
        if (c == EndOfStream) break;
        if (c == '>') {
            if (serverCode)
                appendTextByte(lexer, '>');
            else
                ungetChar(in, c);  // it ends the tag
            break;
        }
        if (!serverCode && isWhite(c)) break;
        appendTextChar(lexer, c);
        if (c == '"' || c == '\'') {
            const int quote = c;
            do {
                c = readChar(in);
                if (c == EndOfStream) {
                    reportAttr(doc, nullptr, UNEXPECTED_END_OF_FILE_ATTR);
                    return 0;
                }
                if (c == '>') {
                    ungetChar(in, c);
                    reportAttr(doc, nullptr, UNEXPECTED_GT);
                    return 0;
                }
                appendTextChar(lexer, c);
            } while (c != quote);
            // A double-quoted run inside means the whole is written with single quotes.
            if (quote == '"') delim = '\'';
        }
    }
    return delim;
}

Node* parseAspInAttribute(Document* doc) { return parseServerCodeInTag(doc, '%', AspNode); }

Node* parsePhpInAttribute(Document* doc) { return parseServerCodeInTag(doc, '?', PhpNode); }

Attribute* parseAttributes(Document* doc, bool* emptyTag) { return parseAttributesAfter(doc, NoHeldChar, emptyTag); }

Attribute* parseAttributesAfter(Document* doc, int first, bool* emptyTag) {
    const bool xml = cfgBool(doc, OptInputXml);
    Reader reader{doc->input, first};
    AttributeChain list;
    const bool lower = UppercaseAttributes(cfg(doc, OptUppercaseAttributes)) != UpperAttrPreserve && !xml;
    const bool literal = cfgBool(doc, OptLiteralAttributes);

    for (;;) {
        if (reader.held == Reader::NoChar) {
            if (Attribute* attr = takePlainAttribute(doc, lower, literal)) {
                list.append(attr);
                continue;
            }
        }
        if (reader.atEnd()) break;
        Node* asp;
        Node* php;
        Lexer* lexer = doc->lexer;
        if (uint32_t len = scanName(doc, reader, emptyTag, &asp, &php)) {
            // The name is looked up where it was scanned; a known attribute spelt exactly as
            // its entry takes the entry's name, any other gets a copy.
            const uint32_t start = lexer->size - len;
            const char* scanned = reinterpret_cast<const char*>(lexer->textBuffer + start);
            const AttrDef* def = lookupAttrByName(doc, scanned, len);
            const bool valid = isValidAttrName(scanned) || (xml && isValidXmlName(scanned));
            Attribute* attr = nullptr;
            char* name = nullptr;
            if (valid) {
                attr = newScannedAttribute(doc);
                attr->dict = def;
                setAttrName(doc, attr, scanned, len);
            } else {
                name = copyBytes(doc, lexer->textBuffer + start, len);
            }
            truncateText(lexer, start);
            int delim = 0;
            char* value = scanValue(doc, reader, def, false, emptyTag, &delim);
            if (attr) {
                attr->value = value;
                attr->delimiter = delim ? delim : '"';
                list.append(attr);
                if (delim == 0 && value) reportAttr(doc, attr, MISSING_QUOTEMARK_OPEN);
            } else {
                Attribute described{};
                described.name = name;
                described.value = value;
                described.delimiter = '"';
                MessageCode code = name[len - 1] == '"' ? MISSING_QUOTEMARK
                                   : value              ? INVALID_ATTRIBUTE
                                                        : MISSING_ATTR_VALUE;
                reportAttr(doc, &described, code);
                release(doc->allocator, name);
                release(doc->allocator, value);
            }
        } else if (asp || php) {
            Attribute* attr = newScannedAttribute(doc);
            attr->serverCode = asp ? asp : php;
            list.append(attr);
        } else {
            break;
        }
    }
    reader.flush();
    return list.first;
}

}  // namespace vesk
