// Content that is text whatever it holds: the raw content of script, style and server
// elements (LexCData, readRawText) and of the other elements browsers read as text
// (readTextOnly). Only the element's own end tag ends such content: "</", its name in any
// case, and white space, '/' or '>' after it. Nothing else inside is markup.
//
// Scripts have one more rule, the one browsers follow: after "<!--", a "<script" start
// tag puts the content in a state where "</script>" does not end it until "-->" comes.
// With skip-nested off, start tags of the container's own name count as nesting instead.
// An end tag that the state or the nesting passes over ends the content all the same when
// no end tag that would end it comes in the rest of the input: written out, the content is
// followed by an end tag that the output, read again, would pass over too. With
// escape-scripts, "</x" of another element inside JavaScript becomes "<\/x".
//
// Conventions in this file: characters are appended to the text buffer as they are read
// and taken out again with truncateText; "</name" read ahead is given back with ungetChar.
#include <cstddef>
#include <cstring>

#include "core/strings.h"
#include "encoding/input_stream.h"
#include "encoding/utf.h"
#include "lexer/char_classes.h"
#include "lexer/char_refs.h"
#include "lexer/lexer.h"
#include "lexer/stop_tables.h"
#include "lexer/tokenizer.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "tree/tag_ids.h"

namespace vesk {

// Gives the characters whose UTF-8 is [from, to) of the buffer back to the input, last
// first.
void giveBackText(InputStream* in, const uint8_t* from, const uint8_t* to) {
    while (to > from) {
        const uint8_t* start = to - 1;
        while (start > from && (*start & 0xC0) == 0x80) --start;
        uint32_t c;
        int count;
        decodeUtf8(start, size_t(to - start), &c, &count);
        ungetChar(in, int(c));
        to = start;
    }
}

void giveBackReadAhead(Document* doc, uint32_t start, int line, int column) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    giveBackText(in, lexer->textBuffer + start, lexer->textBuffer + lexer->size);
    // The history of columns reaches back only so far: the position is set, and the
    // characters given back count their columns again from it.
    setInputLine(in, line);
    setInputColumn(in, column);
    truncateText(lexer, start);
}

namespace {

constexpr StopTable rawTextStops("<");
constexpr StopTable escapedScriptStops("<-");
constexpr StopTable referenceTextStops("<&");

const Attribute* attributeNamed(const Node* node, const char* name) {
    for (const Attribute* attr = node ? node->attributes.get() : nullptr; attr; attr = attr->next)
        if (attr->name && compareCaseless(attr->name, name) == 0) return attr;
    return nullptr;
}

// A container without a language or a type (whatever its other attributes), or with one
// naming JavaScript.
bool isJavaScript(const Node* container) {
    if (!container || !container->attributes) return true;
    bool named = false;
    for (const Attribute* attr = container->attributes; attr; attr = attr->next) {
        if (!attr->name || !attr->value) continue;
        if (compareCaseless(attr->name, "language") == 0 || compareCaseless(attr->name, "type") == 0) {
            if (findCaseless(attr->value, "javascript")) return true;
            named = true;
        }
    }
    return !named;
}

inline bool endsTagName(int c) { return c == '>' || c == '/' || isWhite(c); }

// After two dashes or more in an escaped script: a '>' next ends the escape ("-->"), and
// is appended.
bool closesEscape(InputStream* in, Lexer* lexer) {
    int c = readChar(in);
    if (c == '>') {
        appendTextByte(lexer, '>');
        return true;
    }
    ungetChar(in, c);
    return false;
}

// The tag name after "<" or "</" (its first letter is next in the input), appended to the
// buffer; returns the character after it, which is pushed back.
int readTagName(InputStream* in, Lexer* lexer) {
    int c;
    while (isLetter(c = readChar(in)) || isDigit(c)) appendTextByte(lexer, uint8_t(c));
    ungetChar(in, c);
    return c;
}

bool nameIs(const Lexer* lexer, uint32_t start, const char* name, size_t length) {
    return lexer->size - start == length &&
           compareCaselessN(name, reinterpret_cast<const char*>(lexer->textBuffer + start), length) == 0;
}

// After a '<' that is in the buffer: true when "/" and the element's name follow, then
// white space, '/' or '>' (which stays in the input); "</" and the name are appended.
// Otherwise what matched is appended and the first character that did not is pushed back.
bool endTagAfterLess(InputStream* in, Lexer* lexer, const char* name, size_t length) {
    int c = readChar(in);
    if (c != '/') {
        ungetChar(in, c);
        return false;
    }
    appendTextByte(lexer, '/');
    for (size_t i = 0; i < length; ++i) {
        c = readChar(in);
        if (c == EndOfStream) return false;
        if (toLower(c) != static_cast<unsigned char>(name[i])) {
            ungetChar(in, c);
            return false;
        }
        appendTextByte(lexer, uint8_t(c));
    }
    c = readChar(in);
    ungetChar(in, c);
    return endsTagName(c);
}

// The end tag among the bytes of the input's window that are not read yet, found without
// reading them; false when it is not there (or no window is open), which says nothing of
// the input past the window. In the encodings that open one every '<' and '/' byte is
// that character, and so is a letter after them.
bool endTagInWindow(const InputStream* in, const char* name, size_t length) {
    const uint8_t* bytes;
    const size_t n = fastWindow(in, &bytes);
    const uint8_t* end = bytes + n;
    for (const uint8_t* p = bytes; end - p > ptrdiff_t(length + 2);) {
        p = static_cast<const uint8_t*>(memchr(p, '<', size_t(end - p)));
        if (!p || end - p <= ptrdiff_t(length + 2)) return false;
        ++p;
        if (*p != '/' || compareCaselessN(name, reinterpret_cast<const char*>(p + 1), length) != 0) continue;
        if (endsTagName(p[1 + length])) return true;
    }
    return false;
}

// The bit of Lexer::endTagsMissing for an element read as text.
uint32_t missingBit(const Node* element) {
    switch (element->tag ? element->tag->id : TagUnknown) {
        case TagTitle: return 1;
        case TagTextarea: return 2;
        case TagXmp: return 4;
        case TagIframe: return 8;
        case TagNoembed: return 16;
        case TagScript: return 32;
        case TagNoframes: return 64;
        default: return 0;
    }
}

}  // namespace

bool endTagAhead(Document* doc, const Node* element) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    const uint32_t bit = missingBit(element);
    // The rest of the input is shorter every time: once it lacks the end tag, it always does.
    if (lexer->endTagsMissing & bit) return false;
    const char* name = element->element ? element->element : "";
    const size_t length = strlen(name);
    if (endTagInWindow(in, name, length)) return true;
    const int line = inputLine(in), column = inputColumn(in);
    const uint32_t start = lexer->size;
    bool found = false;
    for (;;) {
        const uint8_t* run;
        if (size_t n = readTextRun(in, rawTextStops.stop, &run)) appendTextBytes(lexer, run, n);
        int c = readChar(in);
        if (c == EndOfStream) break;
        appendTextChar(lexer, c);
        if (c == '<' && endTagAfterLess(in, lexer, name, length)) {
            found = true;
            break;
        }
    }
    giveBackReadAhead(doc, start, line, column);
    if (!found) lexer->endTagsMissing |= bit;
    return found;
}

Node* readTextOnly(Document* doc, Node* element, TextOnlyContent content) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    const char* name = element->element ? element->element : "";
    const size_t length = strlen(name);
    const bool references = content == TextWithReferences || content == LineWithReferences;

    lexer->token = nullptr;
    lexer->dropNewline = false;  // the content is all text, a line end after the tag too
    lexer->wasWhite = false;
    lexer->line = inputLine(in);
    lexer->column = inputColumn(in);
    lexer->txtStart = lexer->txtEnd = lexer->size;
    // xmp and plaintext become pre, whose text the printer writes with its '&' as it stands
    // where references are kept as written (or '&' is not escaped): theirs is no reference,
    // and is kept as "&amp;", which says what it is.
    const bool ampersands = !references && (nodeHasTagId(element, TagXmp) || nodeHasTagId(element, TagPlaintext)) &&
                            (cfgBool(doc, OptPreserveEntities) || !cfgBool(doc, OptQuoteAmpersand));
    const StopTable& stops = references || ampersands ? referenceTextStops : rawTextStops;
    for (;;) {
        const uint8_t* run;
        if (size_t n = readTextRun(in, stops.stop, &run)) appendTextBytes(lexer, run, n);
        int c = readChar(in);
        if (c == EndOfStream) break;
        const uint32_t at = lexer->size;
        appendTextChar(lexer, c);
        if (c == '&' && references) {
            // Read as in mixed text: a no-break space stays one, as the one written as it
            // is does (in pre both become spaces, in a textarea's text neither).
            parseEntity(doc, LexMixed);
            continue;
        }
        if (c == '&' && ampersands) {
            addStringToLexer(lexer, "amp;");
            continue;
        }
        if (c == '<' && content != TextToEnd && endTagAfterLess(in, lexer, name, length)) {
            truncateText(lexer, at);
            while (c != '>' && c != EndOfStream) c = readChar(in);  // the end tag goes
            break;
        }
    }

    if (content == LineWithReferences) {
        // White space runs become one space, as in any other text read in one line.
        uint8_t* text = lexer->textBuffer;
        uint32_t out = lexer->txtStart;
        bool white = false;
        for (uint32_t i = lexer->txtStart; i < lexer->size; ++i) {
            const uint8_t b = text[i];
            if (isWhite(b)) {
                if (!white) text[out++] = ' ';
                white = true;
            } else {
                text[out++] = b;
                white = false;
            }
        }
        truncateText(lexer, out);
    } else if (content != TextWithReferences && lexer->size > lexer->txtStart &&
               lexer->textBuffer[lexer->txtStart] == '\n') {
        // xmp and plaintext become pre, which drops a line end right after its start tag;
        // theirs is text, so it gets a second one to keep.
        if (nodeHasTagId(element, TagXmp) || nodeHasTagId(element, TagPlaintext)) {
            appendTextByte(lexer, '\n');  // room for one more byte
            uint8_t* text = lexer->textBuffer + lexer->txtStart;
            memmove(text + 1, text, lexer->size - 1 - lexer->txtStart);
            *text = '\n';
        }
    }
    lexer->txtEnd = lexer->size;
    if (lexer->txtEnd == lexer->txtStart) return nullptr;
    return lexer->token = newTextNode(doc);
}

namespace {

// Where a script stands after "<!--": escaped, and double escaped after a "<script" start
// tag in that, where its end tag does not end the content.
enum ScriptState { Data, Escaped, DoubleEscaped };

// What the reading of raw content depends on, and how far it has come.
struct RawScan {
    Node* container;
    const char* name;        // the container's name, which its end tag spells
    size_t nameLength;
    bool isScript;           // the escape states apply
    bool nesting;            // start tags of the container's name nest (skip-nested off)
    bool hasSrc;             // a script with src, which may have no content
    bool escape;             // "</x" becomes "<\/x" (escape-scripts, JavaScript)
    ScriptState state = Data;
    int dashes = 0;          // '-' read just before, in a row
    int nested = 0;          // start tags of the container's name not yet closed
    bool endAhead = false;   // an end tag that ends the content is known to come
    bool allWhite = true;    // nothing but white space so far (not kept by the probe)
};

enum RawEnd { AtEndTag, AtEndOfInput, NoContent, AtStartTag };

// The bit of Lexer::endTagsMissing that says no end tag ends a script whose escape has
// passed over one of its end tags: read on from such an end tag, every later one of the
// script's is passed over too, so the answer once given stands for the rest of the input.
constexpr uint32_t EscapedEndMissing = 128;
// Where start tags nest, no answer stands for later content, and each failed look ahead
// reads to the end of the input: after this many, content of the document whose nesting
// passes over an end tag ends there without looking, as if its start tags did not nest.
// Only contrived documents come near it, and it keeps their reading linear.
constexpr uint32_t MaxNestingFailures = 8;

bool endsAhead(Document* doc, const RawScan& at);

// Reads raw content into the buffer up to what ends it. Probe reads ahead only, to find
// out whether an end tag that ends the content comes: it neither escapes nor reports nor
// looks further ahead itself, and AtEndTag then means that such an end tag is next. Where
// start tags do not nest, the probe stops at one of the container's name outside the
// escape (AtStartTag): the end tag after it would be that element's own, as it is in the
// output, which writes one for it whether the input had it or not.
template <bool Probe>
RawEnd scanRaw(Document* doc, RawScan& s) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    bool& allWhite = s.allWhite;
    for (;;) {
        // Only after "<!--" does a '-' matter: it may start the "-->" that ends the state.
        const uint8_t* run;
        if (size_t n = readTextRun(in, s.state == Data ? rawTextStops.stop : escapedScriptStops.stop, &run)) {
            if constexpr (!Probe) {
                lexer->dropNewline = false;
                for (size_t i = 0; allWhite && i < n; ++i)
                    if (run[i] != ' ') allWhite = false;
            }
            appendTextBytes(lexer, run, n);
            s.dashes = 0;
        }
        int c = readChar(in);
        if (c == EndOfStream) return AtEndOfInput;
        if constexpr (!Probe) {
            if (lexer->dropNewline) {
                // The newline right after the start tag (read with LexSkipWhitespace).
                lexer->dropNewline = false;
                if (c == '\n') {
                    lexer->line = inputLine(in);
                    lexer->column = inputColumn(in);
                    continue;
                }
            }
        }
        const uint32_t at = lexer->size;
        appendTextChar(lexer, c);
        if (c != '<') {
            if (!isWhite(c)) allWhite = false;
            s.dashes = c == '-' ? s.dashes + 1 : 0;
            if (s.dashes >= 2 && s.state != Data && closesEscape(in, lexer)) s.state = Data;
            continue;
        }
        s.dashes = 0;

        int next = readChar(in);
        if (isLetter(next)) {
            if constexpr (!Probe) {
                // <script src=x> followed by markup and no end tag anywhere: the script has
                // no content, and the markup is the page's.
                if (s.isScript && s.hasSrc && allWhite) {
                    ungetChar(in, next);
                    ungetChar(in, '<');
                    truncateText(lexer, at);
                    if (!endTagAhead(doc, s.container)) return NoContent;
                    appendTextChar(lexer, readChar(in));
                    next = readChar(in);
                }
                allWhite = false;
            }
            appendTextChar(lexer, next);
            const uint32_t nameStart = lexer->size - 1;
            const bool ends = endsTagName(readTagName(in, lexer));
            if (ends && s.isScript && s.state == Escaped && nameIs(lexer, nameStart, "script", 6))
                s.state = DoubleEscaped;
            if (s.state == Data && nameIs(lexer, nameStart, s.name, s.nameLength)) {
                if (s.nesting)
                    ++s.nested;
                else if (Probe)
                    return AtStartTag;
            }
            continue;
        }
        allWhite = false;
        if (next == '!' && s.isScript && s.state == Data) {
            // "<!--" (its dashes count for a "-->" right after it: "<!-->" opens and closes).
            int first = readChar(in);
            int second = first == '-' ? readChar(in) : EndOfStream;
            if (first == '-' && second == '-') {
                addStringToLexer(lexer, "!--");
                s.dashes = 2;
                if (!closesEscape(in, lexer)) s.state = Escaped;
                continue;
            }
            ungetChar(in, second);
            ungetChar(in, first);
            appendTextByte(lexer, '!');
            continue;
        }
        bool backslash = false;
        if (next == '\\') {
            // "<\/x" as written in document.write("<\/script>"): never an end tag.
            appendTextByte(lexer, '\\');
            next = readChar(in);
            backslash = true;
        }
        if (next != '/') {
            ungetChar(in, next);
            continue;
        }
        appendTextByte(lexer, '/');
        next = readChar(in);
        ungetChar(in, next);
        if (!isLetter(next)) continue;

        const uint32_t nameStart = lexer->size;
        const int after = readTagName(in, lexer);
        const bool own = nameIs(lexer, nameStart, s.name, s.nameLength);
        if (backslash) {
            if (own && s.nesting && s.nested > 0) --s.nested;
            continue;
        }
        if (own && after == EndOfStream) {
            // The input ends inside the container's own end tag ("X</SCRipt"): a browser
            // keeps it as text, and so does this (the printer writes the end tag right
            // after it, where it stays text), escaped as any other end tag where scripts
            // are escaped.
            if constexpr (Probe) return AtEndOfInput;
        } else if (own && endsTagName(after)) {
            // Inside "<!--" and "<script" (and inside a start tag of the container's name
            // with skip-nested off) the end tag does not end the content, as long as one
            // that does comes later. Where none comes, a browser would take the rest of the
            // page into the element: this one ends it, as the output read again would.
            bool passes = s.state == DoubleEscaped || s.nested > 0;
            if constexpr (!Probe) {
                if (passes && !s.endAhead) {
                    s.endAhead = endsAhead(doc, s);
                    if (!s.endAhead) {
                        passes = false;
                        report(doc, s.container, nullptr, MISSING_ENDTAG_FOR);
                    }
                }
            }
            if (!passes) {
                if constexpr (!Probe) {
                    // The end tag is left for the next token: "</" and the name go back.
                    giveBackText(in, lexer->textBuffer + at, lexer->textBuffer + lexer->size);
                    truncateText(lexer, at);
                }
                return AtEndTag;
            }
            if (s.state == DoubleEscaped) {
                // Left as written: "<\/script>" would keep the state it ends, and the
                // output read again would go on past the real end tag.
                s.state = Escaped;
                continue;
            }
            --s.nested;
        }
        if constexpr (!Probe) {
            if (s.escape) {
                // "</x" becomes "<\/x", also where the input ends in the name.
                reportAt(doc, inputLine(in), inputColumn(in) - int(lexer->size - at), BAD_CDATA_CONTENT);
                reserveText(lexer, 1);
                uint8_t* slash = lexer->textBuffer + at + 1;
                memmove(slash + 1, slash, lexer->size - (at + 1));
                *slash = '\\';
                ++lexer->size;
                lexer->textBuffer[lexer->size] = '\0';
            }
        }
    }
}

// Whether an end tag that ends the content comes in the rest of the input, read on past
// the end tag just read, which the content's state passes over. Reads ahead and gives back
// everything it read.
bool endsAhead(Document* doc, const RawScan& at) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    if (at.nesting ? lexer->nestingFailed >= MaxNestingFailures : (lexer->endTagsMissing & EscapedEndMissing) != 0)
        return false;
    RawScan ahead = at;
    if (ahead.state == DoubleEscaped)
        ahead.state = Escaped;
    else
        --ahead.nested;
    ahead.dashes = 0;
    const int line = inputLine(in), column = inputColumn(in);
    const uint32_t start = lexer->size;
    const RawEnd end = scanRaw<true>(doc, ahead);
    giveBackReadAhead(doc, start, line, column);
    // Only a look that went to the end of the input tells of what lies past it.
    if (end == AtEndOfInput) {
        if (at.nesting)
            ++lexer->nestingFailed;
        else
            lexer->endTagsMissing |= EscapedEndMissing;
    }
    return end == AtEndTag;
}

}  // namespace

Node* readRawText(Document* doc, Node* container) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    if (!lexer || !in) return nullptr;

    RawScan scan;
    scan.container = container;
    scan.name = container && container->element ? container->element : "";
    scan.nameLength = strlen(scan.name);
    scan.isScript = nodeHasTagId(container, TagScript);
    scan.nesting = !(cfgBool(doc, OptSkipNested) && (scan.isScript || nodeHasTagId(container, TagStyle)));
    scan.hasSrc = attributeNamed(container, "src") != nullptr;
    scan.escape = cfgBool(doc, OptEscapeScripts) && isJavaScript(container);

    lexer->token = nullptr;
    lexer->line = inputLine(in);
    lexer->column = inputColumn(in);
    lexer->wasWhite = false;
    lexer->txtStart = lexer->txtEnd = lexer->size;

    const RawEnd end = scanRaw<false>(doc, scan);
    if (end == NoContent) {
        truncateText(lexer, lexer->txtStart);
        lexer->txtEnd = lexer->txtStart;
        return nullptr;
    }
    if (scan.allWhite) truncateText(lexer, lexer->txtStart);
    lexer->txtEnd = lexer->size;
    // Content the end of input ends is reported by the element's parser, which finds no
    // end tag after it: once.
    return lexer->token = newTextNode(doc);
}

}  // namespace vesk
