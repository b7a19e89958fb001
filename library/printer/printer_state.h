// The printer's own state and the operations the three printers share: the line buffer
// with its wrap point and indentation records, the four ways of ending a line, the
// character escaper and the print modes.
//
// Conventions in the printer files:
// - Every character of output goes through the line buffer (addChar / addString); only the
//   line buffer writes to the document's output stream, one finished line at a time.
// - The line buffer holds the line as bytes in the extended UTF-8 form (encoding/utf.h):
//   plain text is copied into it as it stands and out of it in blocks. Widths and every
//   position a printer records (lineLength, wrapPoint, attrValueStart, stringStart) count
//   characters, which are columns; lineBytes and wrapByte are the byte offsets of the end
//   of the line and of the wrap point. Set the wrap point with markWrapPoint or
//   setWrapPointAt, never alone.
// - Options are read once per print into PrintOptions (loadPrintOptions); nothing below a
//   top-level print call reads doc->options, except wrapOff/wrapOn, which change the wrap
//   option itself as well as its cached copy.
// - Lengths and widths are compared as unsigned numbers: a line "fits" when its
//   indentation plus lineLength is below wrap.
#pragma once

#include <cstdint>
#include <cstring>

#include "tree/versions.h"
#include "vesk/core.h"
#include "vesk/encodings.h"

namespace vesk {

struct Document;
struct Node;
struct OutputStream;

// Print modes, a bit set passed down the printers' recursion.
enum PrintMode : unsigned {
    ModeNormal = 0,
    ModePreformatted = 1,  // characters as they are: no wrap points, no white-space changes
    ModeComment = 2,       // inside a comment: markup characters are not escaped
    ModeAttrValue = 4,     // inside an attribute value
    ModeNoWrap = 8,        // a space is a non-breaking space reference, not a wrap point
    ModeCData = 16,        // raw content (script, style, server code): nothing escaped
    ModeMixedContent = 32, // XML printer: inside mixed content, where no line end is added
    ModeForeignText = 128, // text of foreign content read as HTML, which holds its references
                           // as written: so written in HTML output, decoded in XML output
};

// Indentation of one line; -1 in any field means "not set".
struct IndentState {
    int spaces;          // indentation of the line in columns
    int attrValueStart;  // position in the line buffer where the attribute value began
    int stringStart;     // position where a script string literal inside a value began
};

// Option values the printers consult, read once at the start of each print.
struct PrintOptions {
    uint32_t wrap;               // line width; the largest value means "never wrap"
    uint32_t tabSize;
    bool keepTabs;               // tabs are read as tabs, not expanded into spaces
    uint32_t indentSpaces;
    uint8_t indent;              // TriState: no, yes, auto
    uint8_t verticalSpace;       // TriState
    uint8_t uppercaseAttributes; // no, yes, preserve
    CharEncoding outputEncoding;
    bool indentAttributes;
    bool punctuationWrap;
    bool breakBeforeBr;
    bool omitOptionalTags;
    bool uppercaseTags;
    bool wrapAttributes;
    bool wrapScriptLiterals;
    bool literalAttributes;
    bool quoteMarks;
    bool quoteAmpersand;
    bool quoteNbsp;
    bool numericEntities;
    bool preserveEntities;
    bool inputXml;
    bool outputXhtml;
    bool outputXml;
    bool addXmlSpace;
    bool clean;
    bool indentCdata;
    bool wrapAsp;
    bool wrapJste;
    bool wrapPhp;
    bool wrapSections;
    bool html5;                  // the document's detected version is exactly HTML5
    VersionSet entityVersions;   // versions in which named references may be used
    bool numericOnly;            // no named references: XML input, or XML output without a DTD
    bool foreignCase;            // SVG and MathML names get their own case back (XML output of HTML input)
    bool assumeXmlProcins;       // the reader ends an instruction only at "?>"
    bool numericRefsRead;        // the reader decodes numeric references (not with ncr off, nor in Big5 and Shift_JIS)
    bool ncr;                    // the reader reads numeric references at all (ncr)
};

// The namespace the node being printed belongs to, where names are written with their case.
enum NameSpace : uint8_t { SpaceHtml = 0, SpaceSvg = 1, SpaceMath = 2 };

// The PrettyPrinter: one per document.
struct PrinterState {
    Allocator* allocator;     // the document's allocator
    uint8_t* lineBuffer;      // the current output line not yet written, extended UTF-8
    uint32_t bufferCapacity;  // allocated bytes
    uint32_t lineLength;      // characters in the line
    uint32_t lineBytes;       // bytes in use
    uint32_t wrapPoint;       // character position where the line may be broken; 0 means none
    uint32_t wrapByte;        // the byte offset of that position
    bool wrapAtSpace;         // the wrap point is a space of text, which a line end may replace
    uint32_t linesWritten;    // line feeds written so far
    uint32_t commentLineEnd;  // linesWritten just after the last line end a comment kept as its own
    uint32_t indentSlot;      // which record describes the text after the wrap point
    IndentState indent[2];    // [0] the current line, [1] the line that follows a wrap
    uint32_t indentChar;      // tab or space, for the whole output
    unsigned depth;           // nesting of top-level print calls; options load at 0
    bool lineEnded;           // the last character written to the output was a line feed
    bool wroteAny;            // something was written since the last flushPrinter
    OutputStream* out;        // the stream of the current print
    uint8_t space;            // NameSpace of the element being printed (kept with foreignCase only)
    bool headLayout;          // a body's first elements printed as the head's, where they are read
    const Node* charNode;     // the node whose text or attributes go through printChar, for messages
    PrintOptions opt;
};

PrinterState* printerOf(Document* doc);
// Reads the options (and the detected version) into the printer; called by the top-level
// print operations when they are entered from outside the printer.
void loadPrintOptions(Document* doc);
// A top-level print of one node with printNode (the HTML or the XML printer): options are
// loaded when the call comes from outside the printer; nothing happens without a stream.
using NodePrinter = void (*)(Document* doc, unsigned mode, unsigned indent, Node* node);
void printTopLevel(Document* doc, NodePrinter printNode, unsigned mode, unsigned indent, Node* node);

// Reports character c of node, which the output cannot hold, at its line and column:
// counted from the start of the node's text when `after` (just past the character) lies in
// it, else at the node's own position.
void reportUnencodable(Document* doc, const Node* node, const uint8_t* after, uint32_t c);

// ---- line buffer ----

// Makes room for `bytes` more bytes after the line.
void growLineBuffer(PrinterState* p, size_t bytes);
inline void reserveLine(PrinterState* p, size_t bytes) {
    if (p->lineBytes + bytes + 1 >= p->bufferCapacity) growLineBuffer(p, bytes);
}

void addCharSlow(PrinterState* p, uint32_t c);
inline void addChar(PrinterState* p, uint32_t c) {
    if (c >= 0x80) return addCharSlow(p, c);
    reserveLine(p, 1);
    p->lineBuffer[p->lineBytes++] = uint8_t(c);
    ++p->lineLength;
}
// n bytes below 0x80, each one character.
inline void addAscii(PrinterState* p, const uint8_t* bytes, size_t n) {
    reserveLine(p, n);
    memcpy(p->lineBuffer + p->lineBytes, bytes, n);
    p->lineBytes += uint32_t(n);
    p->lineLength += uint32_t(n);
}
// Each byte of the string as one character (markup and references: ASCII).
void addString(PrinterState* p, const char* s);

// The wrap point at the end of the line, or at a character position with its byte offset.
inline void markWrapPoint(PrinterState* p) {
    p->wrapPoint = p->lineLength;
    p->wrapByte = p->lineBytes;
}
inline void setWrapPointAt(PrinterState* p, uint32_t position, uint32_t byte) {
    p->wrapPoint = position;
    p->wrapByte = byte;
}

// The indentation of the current line (negative counts as 0).
inline uint32_t lineIndent(const PrinterState* p) {
    return p->indent[0].spaces > 0 ? uint32_t(p->indent[0].spaces) : 0;
}

bool setWrapPoint(PrinterState* p, unsigned indent);
bool setAttrWrapPoint(PrinterState* p, unsigned indent, int valueStart, int stringStart);
void wrapLine(PrinterState* p);
void wrapAttrValue(PrinterState* p);

inline bool checkWrapLine(PrinterState* p) {
    if (lineIndent(p) + p->lineLength >= p->opt.wrap) {
        wrapLine(p);
        return true;
    }
    return false;
}
inline bool checkWrapIndent(PrinterState* p, unsigned indent) {
    if (lineIndent(p) + p->lineLength >= p->opt.wrap) {
        wrapLine(p);
        if (p->indent[0].spaces < 0) p->indent[0].spaces = int(indent);
        return true;
    }
    return false;
}

void flushPending(PrinterState* p, unsigned indent);
void lineBreak(PrinterState* p, unsigned indent);
void hardLineBreak(PrinterState* p, unsigned indent);
void flushPendingHard(PrinterState* p, unsigned indent);

// Wrapping off and on around sections that must not be broken: wrapOff answers the width
// in force and sets the largest one; wrapOn puts a saved width back.
uint32_t wrapOff(Document* doc);
void wrapOn(Document* doc, uint32_t saved);

enum WrapClass : int { NoWrapPoint = 0, WrapBefore = 1, WrapAfter = 2 };
WrapClass punctuationWrapClass(uint32_t c);
WrapClass big5WrapClass(uint32_t c);

// ---- escaping ----

void printChar(Document* doc, PrinterState* p, uint32_t c, unsigned mode);

// ---- shared by the HTML and XML printers ----

void printNodeHtml(Document* doc, unsigned mode, unsigned indent, Node* node);
void printNodeXml(Document* doc, unsigned mode, unsigned indent, Node* node);
// The doctype, processing instructions, the XML declaration, CDATA and other sections, and
// server code: printed alike by both printers. inLine: the node stands among text whose
// white space counts, where no line end may be added around it.
void printSpecialNode(Document* doc, unsigned indent, Node* node, bool inLine = false);
void printStartTag(Document* doc, unsigned mode, unsigned indent, Node* node);
void printEndTag(Document* doc, unsigned mode, unsigned indent, Node* node);
void printText(Document* doc, unsigned mode, unsigned indent, Node* node);
void printComment(Document* doc, unsigned mode, unsigned indent, Node* node);
void printDocType(Document* doc, unsigned indent, Node* node);
struct Attribute;
void printAttribute(Document* doc, unsigned indent, Node* node, Attribute* attr, bool first);
// Writes the name of node (its own, an attribute's, a target's), multi-byte UTF-8 decoded,
// ASCII upper-cased on request.
void printName(Document* doc, const Node* node, const char* name, bool upper);

void printProcessingInstruction(Document* doc, unsigned indent, Node* node, bool inLine = false);
void printXmlDeclaration(Document* doc, unsigned indent, Node* node, bool inLine = false);
void printCData(Document* doc, unsigned indent, Node* node, bool inLine = false);
void printSection(Document* doc, unsigned indent, Node* node);
void printAsp(Document* doc, unsigned indent, Node* node);
void printJste(Document* doc, unsigned indent, Node* node);
void printPhp(Document* doc, unsigned indent, Node* node);

// Script and style content in XML output. The comment syntax of the element's language
// that hides the delimiters of a CDATA section the printer opens ("//", or "/*" and "*/";
// nothing for a language it does not know).
void scriptCommentSyntax(const Node* node, const char** open, const char** close);
// Whether the element's content is character data of XML as it stands: text with no '<',
// '&' or "]]>" outside CDATA sections, each of them closed, and CDATA sections (and, with
// needsSection, one section at least).
bool rawTextIsXmlCharacterData(Document* doc, const Node* node, bool needsSection);
// Whether the text, the element's last child, ends in the element's end tag cut short
// ("x</script", kept as text where the input ended in it or where a character that cannot
// end a tag name came next): the end tag or the section's close goes right after it, as
// a line end, a space or a '/' there would end the name and make it the element's end
// tag when the output is read again.
bool textEndsInOwnEndTagName(const Document* doc, const Node* element, const Node* text);
// The element's content inside a CDATA section the printer opened: a "]]>" in it would
// end the section, so the section is closed after its "]]" and opened again before ">".
void printChildrenInCData(Document* doc, unsigned mode, unsigned indent, Node* node);

// The line has just been ended by the line end a comment kept as its own.
inline bool atCommentLineEnd(const PrinterState* p) {
    return p->lineLength == 0 && p->wroteAny && p->linesWritten == p->commentLineEnd;
}

// A script or a style inside svg or math, whose raw text the reader reads with its white
// space run together: written as it stands, with no line end added, in a CDATA section
// of its own (no comment hides it there) in XML output where XML would read markup in it.
void printRawTextInForeign(Document* doc, unsigned mode, unsigned indent, Node* node);

// The namespace of an element whose parent is printed in p->space; the names an element
// of p->space and its attributes are written with (the name itself outside SVG and MathML).
uint8_t nameSpaceOf(const PrinterState* p, const Node* node);
const char* foreignElementName(const PrinterState* p, const char* name);
const char* foreignAttributeName(const PrinterState* p, const char* name);

// Calls the print-progress callback for a node about to be printed.
void reportPrintProgress(Document* doc, const Node* node);

}  // namespace vesk
