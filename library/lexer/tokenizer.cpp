// The tokenizer's state machine.
//
// Conventions in this file:
// - lexToken reads one character at a time with readChar, appends it to the text buffer
//   and then acts on it by Lexer::state; each state is a case of one switch. Before that
//   the loop takes whole runs of characters that need no decision in the current state
//   (ordinary text, comment bodies, server code) with readAsciiRun, which is where the
//   time goes on real documents.
// - "Remove" means shortening the text buffer (truncateText); characters are pushed back
//   onto the input with ungetChar, last first.
// - A token that is preceded by pending text is not returned at once: the text token is
//   returned and the state is kept, so that the next call continues with the markup.
// - Options are read once per call, never per character.
#include "lexer/tokenizer.h"

#include <cstring>

#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/dictionary_state.h"
#include "dictionaries/tag_defs.h"
#include "encoding/input_stream.h"
#include "lexer/attributes.h"
#include "lexer/char_classes.h"
#include "lexer/char_refs.h"
#include "lexer/doctype.h"
#include "lexer/inline_stack.h"
#include "lexer/stop_tables.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/options.h"

namespace vesk {

void reportAt(Document* doc, int line, int column, MessageCode code) {
    Lexer* lexer = doc->lexer;
    int savedLine = lexer->line, savedColumn = lexer->column;
    lexer->line = line;
    lexer->column = column;
    report(doc, nullptr, nullptr, code);
    lexer->line = savedLine;
    lexer->column = savedColumn;
}

void reportEndTag(Document* doc, uint32_t from, uint32_t to, int line, int column, MessageCode code) {
    Lexer* lexer = doc->lexer;
    const uint32_t savedStart = lexer->txtStart, savedEnd = lexer->txtEnd;
    const int savedLine = lexer->line, savedColumn = lexer->column;
    lexer->txtStart = from;
    lexer->txtEnd = to;
    lexer->line = line;
    lexer->column = column;
    Node* tag = newTagNode(doc, EndTagNode);
    report(doc, tag, tag, code);
    freeNode(doc, tag);
    lexer->txtStart = savedStart;
    lexer->txtEnd = savedEnd;
    lexer->line = savedLine;
    lexer->column = savedColumn;
}

namespace {

constexpr StopTable contentStops("<&");
constexpr StopTable rawContentStops("<");
constexpr StopTable commentStops("-");
constexpr StopTable cdataStops("]");
constexpr StopTable sectionStops("[]");
constexpr StopTable aspStops("%");
constexpr StopTable jsteStops("#");
constexpr StopTable phpStops("?");
constexpr StopTable procInstrStops(">?");

void recordPosition(Lexer* lexer, InputStream* in) {
    lexer->line = inputLine(in);
    lexer->column = inputColumn(in);
}

bool fixBadComments(Document* doc) {
    switch (TriState(cfg(doc, OptFixBadComments))) {
        case TriNo: return false;
        case TriYes: return true;
        default: return (apparentVersion(doc) & Html5) == 0;
    }
}

// Appends a run of ordinary content text (no '<', '&' or control characters) in
// LexSkipWhitespace or LexMixed, collapsing spaces as the character-at-a-time path does.
LexMode appendContentRun(Lexer* lexer, InputStream* in, const uint8_t* run, size_t n, LexMode mode, int runColumn) {
    // Most runs have nothing to collapse: single spaces between words, none leading.
    const bool leadingDropped =
        run[0] == ' ' && (lexer->wasWhite || (mode == LexSkipWhitespace && lexer->size == lexer->txtStart));
    if (!leadingDropped && !hasDoubleSpace(run, n)) {
        appendTextBytes(lexer, run, n);
        lexer->wasWhite = run[n - 1] == ' ';
        if (mode == LexSkipWhitespace && (n > 1 || run[0] != ' ')) mode = LexMixed;
        return mode;
    }
    reserveText(lexer, n);
    uint8_t* const buffer = lexer->textBuffer;
    uint8_t* out = buffer + lexer->size;
    uint8_t* const tokenStart = buffer + lexer->txtStart;
    bool white = lexer->wasWhite;
    size_t lastLeading = n;  // the last leading space dropped
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = run[i];
        if (b == ' ') {
            // Leading white space of a token read in LexSkipWhitespace, and every space
            // after another, is dropped.
            if (mode == LexSkipWhitespace && out == tokenStart) {
                lastLeading = i;
                continue;
            }
            if (white) continue;
            white = true;
            *out++ = ' ';
        } else {
            *out++ = b;
            white = false;
            if (mode == LexSkipWhitespace) mode = LexMixed;  // for the rest of the token
        }
    }
    lexer->size = uint32_t(out - buffer);
    buffer[lexer->size] = '\0';
    lexer->wasWhite = white;
    if (lastLeading < n) {
        // The token starts after the leading white space dropped (spaces: a column each).
        lexer->line = inputLine(in);
        lexer->column = runColumn + int(lastLeading) + 1;
    }
    return mode;
}

// The processing instruction over [txtStart, size): target, span and closing '?'.
Node* finishProcInstr(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (lexer->size == lexer->txtStart) {
        lexer->txtEnd = lexer->txtStart;
        return newNodeOfKind(doc, ProcInstrNode);
    }
    bool closed = lexer->textBuffer[lexer->size - 1] == '?';
    if (closed) truncateText(lexer, lexer->size - 1);
    uint32_t targetStart = lexer->txtStart;
    uint32_t targetEnd = targetStart;
    while (targetEnd < lexer->size && !isWhite(lexer->textBuffer[targetEnd])) ++targetEnd;
    lexer->txtStart = targetEnd;
    lexer->txtEnd = lexer->size;
    Node* node = newNodeOfKind(doc, ProcInstrNode);
    node->closed = closed;
    node->element = duplicateStringN(doc->treeAllocator, reinterpret_cast<const char*>(lexer->textBuffer + targetStart),
                                     targetEnd - targetStart);
    return node;
}

Node* finishXmlDecl(Document* doc, Attribute* attributes) {
    Lexer* lexer = doc->lexer;
    truncateText(lexer, lexer->txtStart);
    lexer->txtEnd = lexer->txtStart;
    Node* node = newNodeOfKind(doc, XmlDeclNode);
    node->attributes = attributes;
    doc->xmlDeclSeen = true;
    return node;
}

Attribute* newBareAttribute(Document* doc) {
    auto* attr = static_cast<Attribute*>(allocate(doc->treeAllocator, sizeof(Attribute)));
    memset(static_cast<void*>(attr), 0, sizeof *attr);
    attr->delimiter = '"';
    return attr;
}

inline bool endsEndTagName(int c) { return c == '>' || c == EndOfStream || c == '/' || isWhite(c); }

// An end tag's name that parseTagName stopped at c, which ends no name: as browsers read
// it, the name runs on to white space, '/' or '>' ("</p<p>" is the end tag of no element,
// not "</p>" with "<p" dropped). XML names end where they do. Returns what ends it.
[[gnu::noinline]] int runOnEndTagName(Document* doc, int c) {
    if (cfgBool(doc, OptInputXml)) return c;
    Lexer* lexer = doc->lexer;
    do {
        appendTextChar(lexer, toLower(c));
        c = readChar(doc->input);
    } while (!endsEndTagName(c));
    lexer->txtEnd = lexer->size;
    return c;
}

// The rest of an end tag whose first name character has been read; the tag's position
// is set. Attributes on end tags are dropped without a word.
Node* readEndTag(Document* doc, int first) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    lexer->txtStart = lexer->size;
    appendTextChar(lexer, first);
    int end = parseTagName(doc);
    if (end != '>' && !endsEndTagName(end)) end = runOnEndTagName(doc, end);
    Node* token = lexer->token = newTagNode(doc, EndTagNode);
    if (!token->tag) findTag(doc, token);
    truncateText(lexer, lexer->txtStart);  // the name's bytes are reused
    lexer->txtEnd = lexer->txtStart;
    while (end != '>' && end != EndOfStream) end = readChar(in);
    lexer->state = LexContent;
    lexer->wasWhite = false;
    if (end == EndOfStream) {
        freeNode(doc, token);
        lexer->token = nullptr;
        return nullptr;
    }
    return token;
}

// The rest of a start tag whose first name character has been read; the tag's position
// is set.
Node* readStartTag(Document* doc, int first, LexMode mode) {
    Lexer* lexer = doc->lexer;
    lexer->txtStart = lexer->size;
    appendTextChar(lexer, first);
    int end = parseTagName(doc);
    Node* token = lexer->token = newTagNode(doc, StartTagNode);
    if (!token->tag) findTag(doc, token);
    if (end != '>') {
        // A '/' may start "/>"; a '<' starts the next tag (reported by the attribute
        // scanner): both are scanned again, the other characters that end a name are not.
        bool emptyTag = false;
        token->attributes = parseAttributesAfter(doc, end == '/' || end == '<' ? end : NoHeldChar, &emptyTag);
        if (emptyTag) token->kind = StartEndTagNode;
    }
    // Reuse the name's bytes (server code in the tag keeps its text: it moved txtStart
    // past it).
    truncateText(lexer, lexer->txtStart);
    lexer->txtEnd = lexer->txtStart;

    // A newline right after a start tag is not content, except in pre and textarea and
    // after empty elements. Only LexSkipWhitespace drops it (the next read does, so that
    // nothing is pushed back); the other modes leave it in place. A textarea keeps it
    // whatever the mode, as pre does: its content is printed as it is, so a newline
    // dropped in one mode and kept in another would make the output change when read again.
    // So does a pre-like element custom-tags declares.
    const bool preLike = nodeHasTagId(token, TagPre) || nodeHasTagId(token, TagTextarea) ||
                         (token->tag && token->tag->parser == ParsePre && isUserTag(token));
    const LexMode effective = preLike ? LexPreformatted : mode;
    const bool expectsContent = token->kind == StartTagNode && !(token->tag && (token->tag->model & ModelEmpty));
    if ((effective != LexPreformatted && expectsContent) || nodeHasTagId(token, TagBr) || nodeHasTagId(token, TagHr)) {
        // XML knows no such rule: where white space counts (xml:space, pre) the newline
        // is content, and where it does not the mode drops it as white space anyway.
        if (mode == LexSkipWhitespace && !cfgBool(doc, OptInputXml)) lexer->dropNewline = true;
        lexer->wasWhite = true;
    } else {
        lexer->wasWhite = false;
    }
    lexer->state = LexContent;

    if (token->tag) {
        // Only a tag with two attributes or more can repeat one.
        const bool several = token->attributes && token->attributes->next;
        if (cfgBool(doc, OptInputXml)) {
            if (several) fixRepeatedAttributes(doc, token, true);
        } else {
            narrowVersionsByTag(doc, token->tag->versions);
            if (several) fixRepeatedAttributes(doc, token, false);
        }
    } else if (mode != LexForeign) {
        bool custom = (lexer->doctypeVersion & (Html5 | Xhtml5)) && looksLikeCustomElementName(token->element);
        report(doc, nullptr, token, custom ? UNKNOWN_ELEMENT_LOOKS_CUSTOM : UNKNOWN_ELEMENT);
    }
    return token;
}

// Starts a tag whose '<' is at markupStart: now, or after returning the text pending in
// front of it (the tag then goes on in the next call). The text keeps a space before an
// end tag: where the end tag ends an element, the tree builder trims it; where it ends
// nothing and goes, the space is the boundary between the words on either side.
Node* startTag(Document* doc, LexState state, int first, uint32_t markupStart, LexMode mode) {
    Lexer* lexer = doc->lexer;
    truncateText(lexer, markupStart);
    lexer->state = state;
    lexer->txtEnd = lexer->size;
    if (lexer->txtEnd > lexer->txtStart) {
        lexer->pendingChar = first;
        return lexer->token = newTextNode(doc);
    }
    lexer->line = lexer->markupLine;
    lexer->column = lexer->markupColumn;
    return state == LexStartTag ? readStartTag(doc, first, mode) : readEndTag(doc, first);
}

// After "</" and a character that is not a letter (next in the input): what a browser
// reads as a comment, up to the next '>' or the end of input, is given back to the input
// as the body of a comment, "-->" and all, for the comment state to read as any other.
// The dashes in it are then repaired as they are there, and the comment reads back alike.
void readBogusComment(Document* doc) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    reportAt(doc, lexer->markupLine, lexer->markupColumn, END_TAG_AS_COMMENT);
    const int line = inputLine(in), column = inputColumn(in);
    const uint32_t start = lexer->size;
    for (int c = readChar(in); c != '>' && c != EndOfStream; c = readChar(in)) appendTextChar(lexer, c);
    addStringToLexer(lexer, "-->");
    // Two characters more than were read: the comment ends where the '>' did.
    giveBackReadAhead(doc, start, line, column - 2);
}

// Ends the text pending before the markup at markupStart; nothing when there is none,
// and the new token then starts at the buffer end.
Node* textBeforeMarkup(Document* doc, uint32_t markupStart) {
    Lexer* lexer = doc->lexer;
    if (markupStart > lexer->txtStart) {
        lexer->txtEnd = markupStart;
        return lexer->token = newTextNode(doc);
    }
    lexer->txtStart = lexer->txtEnd = lexer->size;
    return nullptr;
}

}  // namespace

// The bits of Lexer::endTagsMissing that say the rest of the input holds no "%>" (or no
// "#>"); raw_text.cpp uses those below them.
constexpr uint32_t AspCloseMissing = 256;
constexpr uint32_t JsteCloseMissing = 512;

// Once the answer is no it stays no: the rest of the input is shorter every time.
bool serverCodeCloses(Document* doc, int marker) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    const uint32_t bit = marker == '%' ? AspCloseMissing : JsteCloseMissing;
    if (lexer->endTagsMissing & bit) return false;
    // Among the bytes of the input's window that are not read yet, first: in the encodings
    // that open one, every '%', '#' and '>' byte is that character.
    const uint8_t* bytes;
    const size_t n = fastWindow(in, &bytes);
    for (const uint8_t *p = bytes, *end = bytes + n; p < end; ++p) {
        p = static_cast<const uint8_t*>(memchr(p, marker, size_t(end - p)));
        if (!p) break;
        if (p + 1 < end && p[1] == '>') return true;
    }
    const int line = inputLine(in), column = inputColumn(in);
    const uint32_t start = lexer->size;
    const uint8_t* stops = marker == '%' ? aspStops.stop : jsteStops.stop;
    bool found = false;
    for (int c;;) {
        const uint8_t* run;
        if (size_t count = readTextRun(in, stops, &run)) appendTextBytes(lexer, run, count);
        if ((c = readChar(in)) == EndOfStream) break;
        appendTextChar(lexer, c);
        if (c != marker) continue;
        c = readChar(in);
        ungetChar(in, c);
        if (c == '>') {
            found = true;
            break;
        }
    }
    giveBackReadAhead(doc, start, line, column);
    if (!found) lexer->endTagsMissing |= bit;
    return found;
}

void ungetToken(Document* doc) {
    if (doc && doc->lexer) doc->lexer->pushed = true;
}

Node* getToken(Document* doc, LexMode mode) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return nullptr;
    if (!lexer->pushed && !lexer->insertedToken) {
        if ((lexer->reopenFrom || lexer->deferredNode) && reopenPending(lexer)) {
            if (Node* node = nextReopenedToken(doc)) {
                lexer->token = node;
                return node;
            }
        }
        if (mode == LexCData) return readRawText(doc, lexer->rawTextParent);
        return lexToken(doc, mode);
    }
    if (lexer->insertedToken) {
        if (lexer->pushed) {
            lexer->pushed = false;
            return lexer->insertedToken;
        }
        lexer->insertedToken = nullptr;
    }
    lexer->pushed = false;
    // A text token pushed back while re-opening is scheduled comes after the re-opened tags.
    if (lexer->token && lexer->token->kind == TextNode && reopenPending(lexer)) {
        if (Node* node = nextReopenedToken(doc)) {
            lexer->insertedToken = node;
            return node;
        }
    }
    return lexer->token;
}

int parseTagName(Document* doc) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    const bool xml = cfgBool(doc, OptInputXml);
    if (!xml && lexer->txtStart < lexer->size) {
        uint8_t& first = lexer->textBuffer[lexer->txtStart];
        first = uint8_t(toLower(first));
    }
    // Element names are short: character by character is faster here than a run.
    int c;
    if (xml) {
        while (isXmlNameChar(c = readChar(in))) appendTextChar(lexer, c);
    } else {
        while (isNameChar(c = readChar(in))) {
            if (lexer->size + 2 >= lexer->capacity) growTextBuffer(lexer, uint64_t(lexer->size) + 1);
            lexer->textBuffer[lexer->size++] = uint8_t(toLower(c));
        }
        lexer->textBuffer[lexer->size] = '\0';
    }
    lexer->txtEnd = lexer->size;
    return c;
}

Node* lexToken(Document* doc, LexMode mode) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    if (!lexer || !in) return nullptr;

    const bool xml = cfgBool(doc, OptInputXml);
    int fixComments = -1;  // decided when a comment needs it
    uint32_t markupStart = lexer->size;  // offset of the '<' in LexMarkupStart
    int badDashes = 0;     // bad "--" pairs in the current comment
    int badLine = 0, badColumn = 0;
    bool endOfFileReported = false;
    bool atEnd = false;    // the input ended inside a case
    AttributeChain declAttributes;  // pseudo-attributes of an XML declaration

    lexer->token = nullptr;
    recordPosition(lexer, in);
    lexer->wasWhite = false;
    lexer->txtStart = lexer->txtEnd = lexer->size;
    // A call starts in a markup state only when the previous one returned the text in
    // front of that markup: the markup's token (and what is reported about it) is placed
    // at its '<', as it is when no text precedes it, not after its opening characters.
    if (lexer->state != LexContent) {
        lexer->line = lexer->markupLine;
        lexer->column = lexer->markupColumn;
    }

    // A tag whose first name character was read before the text in front of it was
    // returned: it goes on from there.
    if (lexer->pendingChar != -1) {
        const int first = lexer->pendingChar;
        lexer->pendingChar = -1;
        if (lexer->state == LexStartTag) return readStartTag(doc, first, mode);
        if (lexer->state == LexEndTag) return readEndTag(doc, first);
    }

    for (;;) {
        if (!lexer->insertSpace) {
            const uint8_t* stops = nullptr;
            switch (lexer->state) {
                case LexContent: stops = mode == LexRawText ? rawContentStops.stop : contentStops.stop; break;
                case LexComment:
                    // The body's first character is taken alone: a '>' there ends the
                    // comment ("<!-->").
                    if (lexer->size > lexer->txtStart) stops = commentStops.stop;
                    break;
                case LexCDataSection: stops = cdataStops.stop; break;
                case LexSection: stops = sectionStops.stop; break;
                case LexAsp: stops = aspStops.stop; break;
                case LexJste: stops = jsteStops.stop; break;
                case LexPhp: stops = phpStops.stop; break;
                case LexProcInstr:
                    // The first four characters decide between php, xml and the rest.
                    if (lexer->size - lexer->txtStart >= 4) stops = procInstrStops.stop;
                    break;
                default: break;
            }
            // Text that is appended as it stands takes its UTF-8 characters in the run too;
            // in preformatted mode a no-break space turns into a space, so there it does not.
            const uint8_t* run;
            const int runColumn = inputColumn(in);
            size_t n = !stops                     ? 0
                       : mode == LexPreformatted ? readAsciiRun(in, stops, &run)
                                                 : readTextRun(in, stops, &run);
            if (n) {
                lexer->dropNewline = false;
                if (lexer->state != LexContent) {
                    appendTextBytes(lexer, run, n);
                } else if (mode == LexPreformatted || mode == LexRawText) {
                    appendTextBytes(lexer, run, n);
                    lexer->wasWhite = run[n - 1] == ' ';
                } else {
                    mode = appendContentRun(lexer, in, run, n, mode, runColumn);
                }
            }
        }

        int c = readChar(in);
        if (c == EndOfStream) break;
        if (lexer->dropNewline) {
            lexer->dropNewline = false;
            if (c == '\n') {
                recordPosition(lexer, in);
                continue;
            }
        }
        if (lexer->insertSpace) {
            appendTextByte(lexer, ' ');
            lexer->wasWhite = true;
            lexer->insertSpace = false;
        }
        if (c == 0xA0 && mode == LexPreformatted) c = ' ';
        uint32_t charStart = lexer->size;
        appendTextChar(lexer, c);

        switch (lexer->state) {
            case LexContent:
                // Where white space collapses, all that follows the first character of it
                // goes at once (tabs and line ends included) as each of its characters would
                // go on its own.
                if (isWhite(c) && mode == LexSkipWhitespace && lexer->size == lexer->txtStart + 1) {
                    truncateText(lexer, charStart);
                    lexer->wasWhite = false;
                    skipWhiteSpace(in);
                    recordPosition(lexer, in);
                    continue;
                }
                if (c != '<') {
                    if (isWhite(c)) {
                        const bool keep = mode == LexPreformatted || mode == LexRawText;
                        if (lexer->wasWhite) {
                            // The token keeps its position: it starts at the white space kept.
                            if (!keep) truncateText(lexer, charStart);
                        } else {
                            lexer->wasWhite = true;
                            if (!keep && c != ' ') changeLastByte(lexer, ' ');
                        }
                        if (!keep) skipWhiteSpace(in);
                        continue;
                    }
                    if (c == '&' && mode != LexRawText) {
                        parseEntity(doc, mode);
                        // A reference that goes (a control character) leaves the white space
                        // around it one run, as the output read again has it.
                        if (lexer->size == charStart) continue;
                        if (lexer->size == charStart + 1 && isWhite(lexer->textBuffer[charStart]) &&
                            mode != LexPreformatted) {
                            // White space written as a reference collapses with the white
                            // space around it, as it does when the text is read again.
                            if ((mode == LexSkipWhitespace && charStart == lexer->txtStart) || lexer->wasWhite) {
                                truncateText(lexer, charStart);
                                if (charStart == lexer->txtStart) recordPosition(lexer, in);
                            } else {
                                changeLastByte(lexer, ' ');
                                lexer->wasWhite = true;
                            }
                            continue;
                        }
                    }
                    lexer->wasWhite = false;
                    if (mode == LexSkipWhitespace) mode = LexMixed;
                    continue;
                }
                // '<': the character after it decides, read here rather than in another
                // turn of the loop.
                markupStart = charStart;
                lexer->markupLine = inputLine(in);
                lexer->markupColumn = inputColumn(in) - 1;
                lexer->state = LexMarkupStart;
                c = readChar(in);
                if (c == EndOfStream) {
                    atEnd = true;
                    break;
                }
                if (c == 0xA0 && mode == LexPreformatted) c = ' ';
                charStart = lexer->size;
                appendTextChar(lexer, c);
                [[fallthrough]];

            case LexMarkupStart: {
                if (c == '/') {
                    int next = readChar(in);
                    if (isLetter(next) || (xml && isXmlNameChar(next)))
                        return startTag(doc, LexEndTag, next, markupStart, mode);
                    if (!xml && mode != LexRawText && next != EndOfStream) {
                        // Browsers read "</>" as nothing, and "</" with anything else but a
                        // letter as a comment up to the next '>'.
                        truncateText(lexer, markupStart);
                        if (next == '>') {
                            reportEndTag(doc, lexer->size, lexer->size, lexer->markupLine, lexer->markupColumn,
                                         DISCARDING_UNEXPECTED);
                            lexer->state = LexContent;
                            continue;
                        }
                        ungetChar(in, next);
                        readBogusComment(doc);
                        lexer->state = LexComment;
                        if (Node* text = textBeforeMarkup(doc, markupStart)) return text;
                        continue;
                    }
                    // "</" is text, and the character after it is read again as text: a
                    // reference in it is decoded, its white space follows the mode and a
                    // '<' starts markup ("</&amp;" and "</<b>" keep what they say).
                    ungetChar(in, next);
                    lexer->wasWhite = false;
                    lexer->state = LexContent;
                    continue;
                }
                if (mode == LexRawText) {
                    // Only end tags are markup here: the '<' is text and the character
                    // after it is read again (it may be the '<' of an end tag).
                    ungetChar(in, c);
                    truncateText(lexer, markupStart + 1);
                    lexer->wasWhite = false;
                    lexer->state = LexContent;
                    continue;
                }
                if (c == '!') {
                    int next = readChar(in);
                    if (next == '-') {
                        next = readChar(in);
                        if (next == '-') {
                            truncateText(lexer, markupStart);
                            lexer->state = LexComment;
                            if (Node* text = textBeforeMarkup(doc, markupStart)) return text;
                            continue;
                        }
                    } else if (next == 'd' || next == 'D') {
                        truncateText(lexer, markupStart);
                        lexer->txtEnd = lexer->size;
                        lexer->state = LexDocType;
                        // Any word is taken as the keyword; it and the white space after it go.
                        // After "doctype" itself the name may follow at once, as browsers read
                        // "<!doctypehtml>".
                        static constexpr char keyword[] = "doctype";
                        size_t matched = 1;  // of the keyword's letters, 0 once one differs
                        for (;;) {
                            next = readChar(in);
                            if (next == EndOfStream || isWhite(next) || next == '>' || matched == 7) break;
                            matched = matched && toLower(next) == keyword[matched] ? matched + 1 : 0;
                        }
                        while (isWhite(next)) next = readChar(in);
                        ungetChar(in, next);
                        if (Node* text = textBeforeMarkup(doc, markupStart)) return text;
                        continue;
                    } else if (next == '[') {
                        truncateText(lexer, markupStart);
                        lexer->state = LexSection;
                        if (Node* text = textBeforeMarkup(doc, markupStart)) return text;
                        continue;
                    }
                    // An unknown declaration vanishes up to and including its '>' (which
                    // may be the character just read: "<!>"), and says so: a browser would
                    // keep it as a comment.
                    reportAt(doc, lexer->markupLine, lexer->markupColumn, MALFORMED_COMMENT_DROPPING);
                    while (next != '>' && next != EndOfStream) next = readChar(in);
                    truncateText(lexer, markupStart);
                    lexer->state = LexContent;
                    continue;
                }
                LexState next = LexContent;
                if (c == '?')
                    next = LexProcInstr;
                else if (c == '%')
                    next = LexAsp;
                else if (c == '#')
                    next = LexJste;
                // A browser reads "<%" and "<#" as text: they start server code only where
                // its close comes (kept as it was written), and otherwise stay text, with
                // what follows them read as the page.
                if ((next == LexAsp || next == LexJste) && !xml && !serverCodeCloses(doc, c)) next = LexContent;
                if (next != LexContent) {
                    truncateText(lexer, markupStart);
                    lexer->state = next;
                    if (Node* text = textBeforeMarkup(doc, markupStart)) return text;
                    continue;
                }
                if (isLetter(c) || (xml && isXmlNameChar(c))) return startTag(doc, LexStartTag, c, markupStart, mode);
                // Anything else: the '<' is text, the character is read again as text.
                ungetChar(in, c);
                truncateText(lexer, markupStart + 1);
                lexer->wasWhite = false;
                lexer->state = LexContent;
                continue;
            }

            case LexComment: {
                // A comment ends where browsers end it: at "-->" and at "--!>", and at once
                // at "<!-->" and "<!--->", which are empty comments.
                const bool atBodyStart = charStart == lexer->txtStart;
                bool ended = c == '>' && atBodyStart;
                bool closed = false;  // the buffer ends in the "--" of the close
                if (!ended) {
                    if (c != '-') continue;
                    if (fixComments < 0) fixComments = fixBadComments(doc);
                    int next = readChar(in);
                    if (next == EndOfStream) continue;
                    ended = next == '>' && atBodyStart;
                    if (!ended) {
                        if (next != '-' && fixComments && atBodyStart)
                            lexer->textBuffer[lexer->txtStart] = '=';  // a body starting "-x" would print as "<!---x"
                        appendTextChar(lexer, next);
                        if (next != '-') continue;
                        closed = true;
                    }
                }

                // "--" is in the buffer: it ends the comment before '>' or "!>".
                while (closed && !ended) {
                    int next = readChar(in);
                    if (next == '>') {
                        ended = true;
                        break;
                    }
                    if (next == EndOfStream) break;
                    if (next == '!') {
                        int after = readChar(in);
                        if (after == '>') {
                            ended = true;
                            break;
                        }
                        // "--!" at the end of input is the close cut short, as "--" is.
                        if (after == EndOfStream) break;
                        ungetChar(in, after);
                    }
                    if (badDashes++ == 0) {
                        badLine = inputLine(in);
                        badColumn = inputColumn(in) - 3;  // the first bad "--"
                    }
                    if (fixComments) lexer->textBuffer[lexer->size - 2] = '=';
                    if (next == '-') {
                        appendTextByte(lexer, '-');
                        continue;
                    }
                    if (fixComments) lexer->textBuffer[lexer->size - 1] = '=';
                    appendTextChar(lexer, next);
                    break;
                }
                if (!ended) continue;

                if (badDashes) {
                    if (fixComments)
                        reportAt(doc, badLine, badColumn, MALFORMED_COMMENT);
                    else if (!(apparentVersion(doc) & Html5))
                        reportAt(doc, badLine, badColumn, MALFORMED_COMMENT_WARN);
                }
                truncateText(lexer, closed ? lexer->size - 2 : lexer->txtStart);
                lexer->txtEnd = lexer->size;
                lexer->state = LexContent;
                lexer->wasWhite = false;
                Node* token = lexer->token = newNodeOfKind(doc, CommentNode);
                int next = readChar(in);
                if (next == '\n')
                    token->lineBreak = true;
                else
                    ungetChar(in, next);
                return token;
            }

            case LexDocType: {
                ungetChar(in, c);
                truncateText(lexer, charStart);
                Node* node = parseDocTypeDecl(doc);
                lexer->txtEnd = lexer->size;
                lexer->state = LexContent;
                lexer->wasWhite = false;
                if (!node) {
                    // The malformed declaration is dropped (and reported); reading goes on,
                    // as the end of input is the only thing that may end the token stream.
                    lexer->txtStart = lexer->txtEnd = lexer->size;
                    recordPosition(lexer, in);
                    continue;
                }
                // The first doctype is the one the tree keeps; one that names no
                // version still leaves a later one without a say.
                if (!lexer->doctypeRead && !xml) {
                    lexer->doctypeRead = true;
                    lexer->doctypeVersion = findGivenVersion(doc, node);
                    // One that names no version is written as HTML5's, and read so again.
                    setTagReadingFor(doc, true, lexer->doctypeVersion == (Html5 | Xhtml5) || lexer->doctypeVersion == 0);
                }
                return lexer->token = node;
            }

            case LexProcInstr: {
                const uint32_t length = lexer->size - lexer->txtStart;
                const char* body = reinterpret_cast<const char*>(lexer->textBuffer + lexer->txtStart);
                if (length == 3 && memcmp(body, "php", 3) == 0) {
                    lexer->state = LexPhp;
                    continue;
                }
                if (length == 4 && memcmp(body, "xml", 3) == 0 && isWhite(body[3])) {
                    lexer->state = LexXmlDecl;
                    continue;
                }
                if (cfgBool(doc, OptAssumeXmlProcins) || lexer->isXhtml) {
                    // Only "?>" ends it; each '?' is a candidate ("??>" ends too).
                    if (c != '?') continue;
                    while (c == '?') {
                        c = readChar(in);
                        if (c == EndOfStream) {
                            report(doc, nullptr, nullptr, UNEXPECTED_END_OF_FILE);
                            endOfFileReported = true;
                            break;
                        }
                        appendTextChar(lexer, c);
                        if (c == '>') break;
                    }
                    if (c != '>') continue;
                } else if (c != '>') {
                    continue;
                }
                truncateText(lexer, lexer->size - 1);
                lexer->state = LexContent;
                lexer->wasWhite = false;
                return lexer->token = finishProcInstr(doc);
            }

            case LexCDataSection: {
                if (c != ']') continue;
                int next = readChar(in);
                if (next == ']') {
                    int last = readChar(in);
                    if (last == '>') {
                        truncateText(lexer, lexer->size - 1);
                        lexer->txtEnd = lexer->size;
                        lexer->state = LexContent;
                        lexer->wasWhite = false;
                        return lexer->token = newNodeOfKind(doc, CDataNode);
                    }
                    ungetChar(in, last);
                }
                ungetChar(in, next);
                continue;
            }

            case LexSection: {
                if (c == '[' && lexer->size == lexer->txtStart + 6 &&
                    memcmp(lexer->textBuffer + lexer->txtStart, "CDATA[", 6) == 0) {
                    truncateText(lexer, lexer->txtStart);
                    lexer->state = LexCDataSection;
                    continue;
                }
                if (c != ']') continue;
                // "]>" ends a section, and so does "]-->", the end of a conditional comment.
                int next = readChar(in);
                if (next == '-') {
                    int second = readChar(in);
                    if (second == '-') {
                        int third = readChar(in);
                        if (third == '>') next = '>';
                        else ungetChar(in, third);
                    }
                    if (next != '>') {
                        ungetChar(in, second);
                        ungetChar(in, '-');
                        continue;
                    }
                } else if (next != '>') {
                    ungetChar(in, next);
                    continue;
                }
                truncateText(lexer, lexer->size - 1);
                lexer->txtEnd = lexer->size;
                lexer->state = LexContent;
                lexer->wasWhite = false;
                return lexer->token = newNodeOfKind(doc, SectionNode);
            }

            case LexAsp:
            case LexJste:
            case LexPhp: {
                const int marker = lexer->state == LexAsp ? '%' : lexer->state == LexJste ? '#' : '?';
                if (c != marker) continue;
                int next = readChar(in);
                if (next != '>') {
                    ungetChar(in, next);
                    continue;
                }
                truncateText(lexer, lexer->size - 1);
                lexer->txtEnd = lexer->size;
                NodeKind kind = lexer->state == LexAsp ? AspNode : lexer->state == LexJste ? JsteNode : PhpNode;
                lexer->state = LexContent;
                lexer->wasWhite = false;
                return lexer->token = newNodeOfKind(doc, kind);
            }

            case LexXmlDecl: {
                if (isWhite(c)) continue;
                if (c != '?') {
                    ungetChar(in, c);
                    truncateText(lexer, charStart);
                    bool emptyTag = false;
                    Node* asp;
                    Node* php;
                    char* name = parseAttributeName(doc, &emptyTag, &asp, &php);
                    if (!name) {
                        if (asp || php) {
                            Attribute* attr = newBareAttribute(doc);
                            attr->serverCode = asp ? asp : php;
                            declAttributes.append(attr);
                        }
                        lexer->state = LexContent;
                        lexer->wasWhite = false;
                        return lexer->token = finishXmlDecl(doc, declAttributes.first);
                    }
                    Attribute* attr = newBareAttribute(doc);
                    attr->name = name;
                    attr->value = parseAttributeValue(doc, name, true, &emptyTag, &attr->delimiter);
                    attr->dict = lookupAttrByName(doc, name);
                    declAttributes.append(attr);
                }
                int next = readChar(in);
                if (next != '>') {
                    ungetChar(in, next);
                    continue;
                }
                lexer->state = LexContent;
                lexer->wasWhite = false;
                return lexer->token = finishXmlDecl(doc, declAttributes.first);
            }

            default:
                lexer->state = LexContent;
                continue;
        }
        if (atEnd) break;
    }

    // End of input.
    const LexState state = LexState(lexer->state);
    lexer->state = LexContent;
    lexer->wasWhite = false;
    switch (state) {
        case LexContent:
        case LexMarkupStart:  // a '<' or "</" at the very end is text, and so is what precedes it
            lexer->txtEnd = lexer->size;
            if (lexer->txtEnd == lexer->txtStart) return nullptr;
            if (lexer->textBuffer[lexer->size - 1] == ' ') {
                truncateText(lexer, lexer->size - 1);
                lexer->txtEnd = lexer->size;
            }
            return lexer->token = newTextNode(doc);

        case LexComment:
            report(doc, nullptr, nullptr, MALFORMED_COMMENT_EOS);
            // A "--" at the very end is the comment's close cut short, not text: kept, it
            // would be a "--" inside the comment that the output, read again, repairs.
            if (lexer->size - lexer->txtStart >= 2 && lexer->textBuffer[lexer->size - 1] == '-' &&
                lexer->textBuffer[lexer->size - 2] == '-')
                truncateText(lexer, lexer->size - 2);
            lexer->txtEnd = lexer->size;
            return lexer->token = newNodeOfKind(doc, CommentNode);

        case LexDocType:
            report(doc, nullptr, nullptr, MALFORMED_DOCTYPE);
            break;

        case LexProcInstr:
        case LexCDataSection:
        case LexSection:
        case LexAsp:
        case LexJste:
        case LexPhp:
        case LexXmlDecl: {
            // An unterminated instruction, section or server code keeps what was read.
            if (!endOfFileReported) report(doc, nullptr, nullptr, UNEXPECTED_END_OF_FILE);
            if (state == LexXmlDecl) return lexer->token = finishXmlDecl(doc, declAttributes.first);
            if (state == LexProcInstr) return lexer->token = finishProcInstr(doc);
            lexer->txtEnd = lexer->size;
            NodeKind kind = state == LexCDataSection ? CDataNode
                            : state == LexSection    ? SectionNode
                            : state == LexAsp        ? AspNode
                            : state == LexJste       ? JsteNode
                                                     : PhpNode;
            return lexer->token = newNodeOfKind(doc, kind);
        }

        default:
            break;
    }
    truncateText(lexer, lexer->txtStart);
    lexer->txtEnd = lexer->txtStart;
    return nullptr;
}

}  // namespace vesk
