// The line buffer: characters of the current output line, the wrap point where the line
// may be broken, the two indentation records, and the four ways of ending a line.
//
// The printers append characters and note wrap points; when a line grows past the width
// it is broken at the last wrap point, and the text after it moves to the start of the
// buffer with the indentation recorded for the line that follows a wrap. Finished lines
// go to the output stream, which encodes them and turns LF into the configured newline.
// The buffer holds the line's bytes (extended UTF-8), so a line of UTF-8 output leaves as
// it came in, in one copy.
#include <cstring>

#include "encoding/output_stream.h"
#include "encoding/utf.h"
#include "lexer/doctype.h"
#include "printer/printer.h"
#include "printer/printer_state.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "vesk/options.h"

namespace vesk {

namespace {

constexpr IndentState UnsetIndent = {-1, -1, -1};
constexpr uint32_t NeverWrap = 0xFFFFFFFFu;

void resetState(PrinterState* p) {
    p->lineLength = 0;
    p->lineBytes = 0;
    p->wrapPoint = 0;
    p->wrapByte = 0;
    p->wrapAtSpace = false;
    p->linesWritten = 0;
    p->commentLineEnd = ~0u;
    p->indentSlot = 0;
    p->indent[0] = UnsetIndent;
    p->indent[1] = UnsetIndent;
    p->depth = 0;
    p->lineEnded = false;
    p->wroteAny = false;
    p->headLayout = false;
    p->charNode = nullptr;
}

// "Lies inside" tests for a recorded position against the wrap point: 0 means the value
// (or string) began on an earlier line and is still open.
inline bool insideBeforeWrap(int position, uint32_t wrapPoint) {
    return position == 0 || (position > 0 && uint32_t(position) < wrapPoint);
}

inline bool wrapInAttrValue(const PrinterState* p) { return insideBeforeWrap(p->indent[0].attrValueStart, p->wrapPoint); }
inline bool wrapInString(const PrinterState* p) { return insideBeforeWrap(p->indent[0].stringStart, p->wrapPoint); }

bool wantIndent(const PrinterState* p) {
    if (p->indent[0].spaces <= 0) return false;
    // Indentation only starts a line: after a line end left out (vertical-space auto) the
    // text goes on where the last one stopped, where spaces would be read back as content.
    if (p->wroteAny && !p->lineEnded) return false;
    if (wrapInAttrValue(p) && !p->opt.indentAttributes) return false;
    return !wrapInString(p);
}

void writeIndent(PrinterState* p) {
    uint32_t count = lineIndent(p);
    if (p->indentChar == '\t' && p->opt.tabSize > 0) {
        count /= p->opt.tabSize;
        if (count == 0) count = 1;
    }
    for (uint32_t i = 0; i < count; ++i) putChar(p->out, p->indentChar);
}

// The first `bytes` bytes of the line.
void writeChars(PrinterState* p, uint32_t bytes) {
    if (bytes == 0) return;
    putCharsUtf8(p->out, p->lineBuffer, bytes);
    p->lineEnded = false;
    p->wroteAny = true;
}

void writeNewline(PrinterState* p) {
    putChar(p->out, '\n');
    p->linesWritten++;
    p->lineEnded = true;
    p->wroteAny = true;
}

// Moves recorded positions after `shift` characters left the front of the buffer; a
// position that left with them now means "began on an earlier line" (0).
void shiftPosition(int* position, uint32_t shift) {
    if (*position < 0) return;
    if (uint32_t(*position) > shift)
        *position -= int(shift);
    else
        *position = 0;
}

void resetLine(PrinterState* p, uint32_t shift) {
    if (p->indentSlot == 1) {
        p->indent[0] = p->indent[1];
        p->indent[1] = UnsetIndent;
    }
    shiftPosition(&p->indent[0].attrValueStart, shift);
    shiftPosition(&p->indent[0].stringStart, shift);
    p->wrapPoint = 0;
    p->wrapByte = 0;
    p->wrapAtSpace = false;
    p->indentSlot = 0;
}

void resetAfterWrap(PrinterState* p) {
    uint32_t from = p->wrapPoint;
    uint32_t fromByte = p->wrapByte;
    if (p->lineLength > from) {
        if (!wrapInAttrValue(p))
            while (fromByte < p->lineBytes && p->lineBuffer[fromByte] == ' ') ++from, ++fromByte;
        memmove(p->lineBuffer, p->lineBuffer + fromByte, p->lineBytes - fromByte);
        p->lineLength -= from;
        p->lineBytes -= fromByte;
    } else {
        from = p->lineLength;
        p->lineLength = 0;
        p->lineBytes = 0;
    }
    resetLine(p, from);
}

// A space of text that ends a line is not written before the line end: the line end is
// the white space there, and the space would come back from the output as a space of its
// own at the end of a text.
void dropSpaceBeforeLineEnd(PrinterState* p) {
    if (p->wrapAtSpace && p->lineLength > 0 && p->wrapPoint == p->lineLength - 1 &&
        p->lineBuffer[p->lineBytes - 1] == ' ') {
        --p->lineLength;
        --p->lineBytes;
        p->wrapPoint = 0;  // the line ends there now: breaking it there would give an empty line
        p->wrapByte = 0;
        p->wrapAtSpace = false;
    }
}

// Writes the line, broken first where it has grown past the width. False when the break
// left nothing after it: the line has ended there, and neither indentation (which would
// be written twice, before the next line's own) nor a second line end belongs after it.
bool writeLineBuffer(PrinterState* p) {
    if (checkWrapLine(p) && p->lineBytes == 0) return false;
    if (wantIndent(p)) writeIndent(p);
    writeChars(p, p->lineBytes);
    int s = p->indent[0].stringStart;
    if (s >= 0 && uint32_t(s) < p->lineLength) putChar(p->out, '\\');  // unterminated script string
    resetLine(p, p->lineLength);
    p->lineLength = 0;
    p->lineBytes = 0;
    return true;
}

}  // namespace

PrinterState* printerOf(Document* doc) { return doc->printer; }

void initPrinter(Document* doc) {
    if (!doc->printer) {
        auto* p = static_cast<PrinterState*>(allocate(doc->allocator, sizeof(PrinterState)));
        memset(p, 0, sizeof *p);
        p->allocator = doc->allocator;
        p->indentChar = ' ';
        doc->printer = p;
    }
    resetState(doc->printer);
}

void freePrinter(Document* doc) {
    PrinterState* p = doc->printer;
    if (!p) return;
    release(p->allocator, p->lineBuffer);
    p->lineBuffer = nullptr;
    p->bufferCapacity = 0;
    resetState(p);
    release(p->allocator, p);
    doc->printer = nullptr;
}

void setIndentWithTabs(Document* doc, bool tabs) {
    if (!doc->printer) initPrinter(doc);
    doc->printer->indentChar = tabs ? '\t' : ' ';
}

void printTopLevel(Document* doc, NodePrinter printNode, unsigned mode, unsigned indent, Node* node) {
    if (!doc || !node) return;
    if (!doc->printer) initPrinter(doc);
    PrinterState* p = doc->printer;
    if (p->depth == 0) loadPrintOptions(doc);
    if (!p->out) return;
    ++p->depth;
    printNode(doc, mode, indent, node);
    --p->depth;
}

void loadPrintOptions(Document* doc) {
    if (!doc->printer) initPrinter(doc);
    PrinterState* p = doc->printer;
    PrintOptions& o = p->opt;
    uint64_t wrap = cfg(doc, OptWrap);
    o.wrap = wrap == 0 || wrap > NeverWrap ? NeverWrap : uint32_t(wrap);
    o.tabSize = uint32_t(cfg(doc, OptTabSize));
    o.indentSpaces = uint32_t(cfg(doc, OptIndentSpaces));
    // Indentation is counted in columns and written as one tab per tab-size columns, so
    // with tabs a level is indent-spaces tabs wide: one tab a level by default.
    if (p->indentChar == '\t' && o.tabSize > 0) o.indentSpaces *= o.tabSize;
    o.indent = uint8_t(cfg(doc, OptIndent));
    o.verticalSpace = uint8_t(cfg(doc, OptVerticalSpace));
    o.uppercaseAttributes = uint8_t(cfg(doc, OptUppercaseAttributes));
    o.outputEncoding = CharEncoding(cfg(doc, OptOutputEncoding));
    o.indentAttributes = cfgBool(doc, OptIndentAttributes);
    o.punctuationWrap = cfgBool(doc, OptPunctuationWrap);
    o.keepTabs = cfgBool(doc, OptKeepTabs);
    o.breakBeforeBr = cfgBool(doc, OptBreakBeforeBr);
    o.omitOptionalTags = cfgBool(doc, OptOmitOptionalTags);
    o.uppercaseTags = cfgBool(doc, OptUppercaseTags);
    o.wrapAttributes = cfgBool(doc, OptWrapAttributes);
    o.wrapScriptLiterals = cfgBool(doc, OptWrapScriptLiterals);
    o.literalAttributes = cfgBool(doc, OptLiteralAttributes);
    o.quoteMarks = cfgBool(doc, OptQuoteMarks);
    o.quoteAmpersand = cfgBool(doc, OptQuoteAmpersand);
    o.quoteNbsp = cfgBool(doc, OptQuoteNbsp);
    o.numericEntities = cfgBool(doc, OptNumericEntities);
    o.preserveEntities = cfgBool(doc, OptPreserveEntities);
    o.inputXml = cfgBool(doc, OptInputXml);
    o.outputXhtml = cfgBool(doc, OptOutputXhtml);
    o.outputXml = cfgBool(doc, OptOutputXml);
    o.addXmlSpace = cfgBool(doc, OptAddXmlSpace);
    o.clean = cfgBool(doc, OptClean);
    o.indentCdata = cfgBool(doc, OptIndentCdata);
    o.wrapAsp = cfgBool(doc, OptWrapAsp);
    o.wrapJste = cfgBool(doc, OptWrapJste);
    o.wrapPhp = cfgBool(doc, OptWrapPhp);
    o.wrapSections = cfgBool(doc, OptWrapSections);
    // The version the output is written for: the one the doctype repair chose, else the
    // one the content looks like.
    VersionSet detected = 0;
    if (doc->lexer) detected = doc->lexer->versionEmitted ? doc->lexer->versionEmitted : apparentVersion(doc);
    // XHTML5 written as HTML (output-html, a body-only fragment the XHTML does not carry
    // over to) is read again as HTML5.
    o.html5 = detected == Html5 || (detected == Xhtml5 && !o.outputXml && !o.outputXhtml);
    // A document that fits no standard version still gets named references.
    o.entityVersions = detected ? detected : VersionSet(VersionsAtStart);
    // XML output knows no names beyond the five predefined ones unless its doctype refers
    // to a DTD that defines them; without one a named reference would make it ill-formed.
    bool dtd = false;
    if (const Node* doctype = findDocType(doc)) {
        const Attribute* pub = getAttrByName(doctype, "PUBLIC");
        const Attribute* sys = getAttrByName(doctype, "SYSTEM");
        dtd = (pub && pub->value && *pub->value) || (sys && sys->value && *sys->value);
    }
    o.numericOnly = o.inputXml || (o.outputXml && !dtd);
    o.foreignCase = (o.outputXml || o.outputXhtml) && !o.inputXml;
    o.assumeXmlProcins = cfgBool(doc, OptAssumeXmlProcins);
    o.ncr = cfgBool(doc, OptNcr);
    o.numericRefsRead = o.ncr && o.outputEncoding != EncBig5 && o.outputEncoding != EncShiftjis;
    p->space = SpaceHtml;
    p->out = doc->output;
}

void flushPrinter(Document* doc) {
    if (!doc->printer) initPrinter(doc);
    PrinterState* p = doc->printer;
    if (p->depth == 0) loadPrintOptions(doc);
    // The output ends with exactly one line end: the pending line gets one, and so does
    // output whose last line has been written without one (vertical-space auto) or that
    // is empty, but a line end already written is not doubled into an empty line.
    if (p->out && (p->lineLength > 0 || !p->lineEnded)) hardLineBreak(p, 0);
    resetState(p);
}

void growLineBuffer(PrinterState* p, size_t bytes) {
    uint64_t needed = uint64_t(p->lineBytes) + bytes + 1;
    // Positions are 32-bit: a single line that would pass 4 GB is out of memory.
    if (needed >= 0xFFFFFFFFu) panic(p->allocator, "Out of memory!");
    uint64_t capacity = p->bufferCapacity ? p->bufferCapacity : 256;
    while (capacity <= needed) capacity *= 2;
    if (capacity > 0xFFFFFFFFu) capacity = 0xFFFFFFFFu;
    p->lineBuffer = static_cast<uint8_t*>(reallocate(p->allocator, p->lineBuffer, size_t(capacity)));
    p->bufferCapacity = uint32_t(capacity);
}

void addCharSlow(PrinterState* p, uint32_t c) {
    reserveLine(p, MaxExtendedUtf8);
    uint8_t* end = putExtendedUtf8(p->lineBuffer + p->lineBytes, c);
    p->lineBytes = uint32_t(end - p->lineBuffer);
    ++p->lineLength;
}

void addString(PrinterState* p, const char* s) {
    if (!s) return;
    const auto* b = reinterpret_cast<const uint8_t*>(s);
    size_t n = 0;
    while (b[n] && b[n] < 0x80) ++n;
    addAscii(p, b, n);
    for (b += n; *b; ++b) addChar(p, *b);
}

bool setWrapPoint(PrinterState* p, unsigned indent) {
    if (indent + p->lineLength < p->opt.wrap) {
        if (p->indent[0].spaces < 0) p->indent[0].spaces = int(indent);
        markWrapPoint(p);
        p->wrapAtSpace = false;
        return true;
    }
    if (p->indentSlot == 0) {
        p->indent[1].spaces = int(indent);
        p->indentSlot = 1;
    }
    return false;
}

bool setAttrWrapPoint(PrinterState* p, unsigned indent, int valueStart, int stringStart) {
    bool fits = indent + p->lineLength < p->opt.wrap;
    if (fits) {
        if (p->indent[0].spaces < 0) p->indent[0].spaces = int(indent);
        markWrapPoint(p);
        p->wrapAtSpace = false;
    } else if (p->indentSlot == 0) {
        p->indent[1].spaces = int(indent);
        p->indentSlot = 1;
    }
    p->indent[p->indentSlot].attrValueStart = valueStart;
    p->indent[p->indentSlot].stringStart = stringStart;
    return fits;
}

void wrapLine(PrinterState* p) {
    if (p->wrapPoint == 0) return;
    if (p->wrapPoint > p->lineLength) markWrapPoint(p);
    if (wantIndent(p)) writeIndent(p);
    writeChars(p, p->wrapByte);
    if (wrapInString(p)) putChar(p->out, '\\');
    writeNewline(p);
    resetAfterWrap(p);
}

void wrapAttrValue(PrinterState* p) {
    if (p->wrapPoint > p->lineLength) markWrapPoint(p);
    // A break before the value (after the '=') is a plain one: a space there would not come
    // back as it stands.
    if (!wrapInAttrValue(p)) return wrapLine(p);
    if (wantIndent(p)) writeIndent(p);
    writeChars(p, p->wrapByte);
    putChar(p->out, wrapInString(p) ? '\\' : ' ');
    writeNewline(p);
    resetAfterWrap(p);
}

void flushPending(PrinterState* p, unsigned indent) {
    bool newline = p->opt.verticalSpace != TriAuto;
    if (p->lineLength > 0 && newline) dropSpaceBeforeLineEnd(p);
    // A line that held only that space holds nothing.
    if (p->lineLength > 0 && writeLineBuffer(p) && newline) writeNewline(p);
    p->indent[0].spaces = int(indent);
}

void lineBreak(PrinterState* p, unsigned indent) {
    bool newline = p->opt.verticalSpace != TriAuto;
    if (p->lineLength > 0) {
        if (newline) dropSpaceBeforeLineEnd(p);
        if (!writeLineBuffer(p)) newline = false;
    }
    if (newline) writeNewline(p);
    p->indent[0].spaces = int(indent);
}

void hardLineBreak(PrinterState* p, unsigned indent) {
    bool ended = false;
    if (p->lineLength > 0) {
        dropSpaceBeforeLineEnd(p);
        ended = !writeLineBuffer(p);
    }
    if (!ended) writeNewline(p);
    p->indent[0].spaces = int(indent);
}

void flushPendingHard(PrinterState* p, unsigned indent) {
    if (p->lineLength > 0) dropSpaceBeforeLineEnd(p);
    if (p->lineLength > 0 && writeLineBuffer(p)) writeNewline(p);
    p->indent[0].spaces = int(indent);
}

uint32_t wrapOff(Document* doc) {
    PrinterState* p = doc->printer;
    uint32_t saved = p->opt.wrap;
    p->opt.wrap = NeverWrap;
    doc->options[OptWrap].v = NeverWrap;
    return saved;
}

void wrapOn(Document* doc, uint32_t saved) {
    doc->printer->opt.wrap = saved;
    doc->options[OptWrap].v = saved;
}

}  // namespace vesk
