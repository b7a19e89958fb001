// Character escaping: whether a character is written as itself or as a reference, whether
// a space becomes a wrap point or a non-breaking reference, and where punctuation in
// Chinese, Japanese and other Unicode text allows a line break.
#include <cstdio>

#include "dictionaries/entities.h"
#include "encoding/input_stream.h"
#include "encoding/output_stream.h"
#include "encoding/utf.h"
#include "printer/printer_state.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// Punctuation that allows a line break, as inclusive ranges in ascending order. Nothing
// below U+2000 is in it.
struct CodeRange {
    uint32_t first;
    uint32_t last;
};

constexpr CodeRange punctuationRanges[] = {
    {0x2000, 0x2006},   {0x2008, 0x200A},   {0x2010, 0x2010},   {0x2012, 0x2029},
    {0x2030, 0x2043},   {0x2045, 0x2051},   {0x2053, 0x2054},   {0x2057, 0x2057},
    {0x205F, 0x205F},   {0x207D, 0x207E},   {0x208D, 0x208E},   {0x2329, 0x232A},
    {0x23B4, 0x23B6},   {0x2768, 0x2775},   {0x27E6, 0x27EB},   {0x2983, 0x2998},
    {0x29D8, 0x29DB},   {0x29FC, 0x29FD},   {0x3001, 0x3003},   {0x3008, 0x3011},
    {0x3014, 0x301F},   {0x3030, 0x3030},   {0x303D, 0x303D},   {0x30A0, 0x30A0},
    {0x30FB, 0x30FB},   {0xFD3E, 0xFD3F},   {0xFE30, 0xFE52},   {0xFE54, 0xFE61},
    {0xFE63, 0xFE63},   {0xFE68, 0xFE68},   {0xFE6A, 0xFE6B},   {0xFF01, 0xFF03},
    {0xFF05, 0xFF0A},   {0xFF0C, 0xFF0F},   {0xFF1A, 0xFF1B},   {0xFF1F, 0xFF20},
    {0xFF3B, 0xFF3D},   {0xFF3F, 0xFF3F},   {0xFF5B, 0xFF5B},   {0xFF5D, 0xFF5D},
    {0xFF5F, 0xFF65},   {0x10100, 0x10101}, {0x1039F, 0x1039F},
};

// The members of the table that open something (open punctuation, initial quotes): the
// break goes before them. Every other member breaks after itself.
constexpr uint32_t breakBefore[] = {
    0x2018, 0x201A, 0x201B, 0x201C, 0x201E, 0x201F, 0x2039, 0x2045, 0x207D, 0x208D, 0x2329,
    0x23B4, 0x2768, 0x276A, 0x276C, 0x276E, 0x2770, 0x2772, 0x2774, 0x27E6, 0x27E8, 0x27EA,
    0x2983, 0x2985, 0x2987, 0x2989, 0x298B, 0x298D, 0x298F, 0x2991, 0x2993, 0x2995, 0x2997,
    0x29D8, 0x29DA, 0x29FC, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018,
    0x301A, 0x301D, 0xFD3E, 0xFE35, 0xFE37, 0xFE39, 0xFE3B, 0xFE3D, 0xFE3F, 0xFE41, 0xFE43,
    0xFE47, 0xFE59, 0xFE5B, 0xFE5D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62,
};

template <typename T, size_t N, typename Less>
const T* lowerBound(const T (&table)[N], uint32_t c, Less less) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (less(table[mid], c))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < N ? &table[lo] : nullptr;
}

void addNumericReference(PrinterState* p, uint32_t c) {
    char text[16];
    snprintf(text, sizeof text, "&#%u;", c);
    addString(p, text);
}

// The named reference for c, where it has one and the output may hold names; answers
// whether it was written.
bool addNamedReference(PrinterState* p, uint32_t c) {
    if (p->opt.numericOnly) return false;
    const char* name = entityNameForCode(c, p->opt.entityVersions);
    if (!name) return false;
    addChar(p, '&');
    addString(p, name);
    addChar(p, ';');
    return true;
}

// A character that must go out as a reference where the reader reads no numeric one (ncr
// off): its named reference, with numeric-entities too, else a '?' in its place, reported
// as for a character the output encoding cannot hold, at the position of the text or the
// element it belongs to. A numeric reference would come back as its own text.
void addUnreadReference(Document* doc, PrinterState* p, uint32_t c) {
    if (addNamedReference(p, c)) return;
    reportUnencodable(doc, p->charNode, nullptr, c);
    addChar(p, '?');
}

inline void addNumeric(Document* doc, PrinterState* p, uint32_t c) {
    if (!p->opt.ncr) return addUnreadReference(doc, p, c);
    addNumericReference(p, c);
}

void addNbspReference(Document* doc, PrinterState* p);

void addReference(Document* doc, PrinterState* p, uint32_t c) {
    if (c == 0xA0) return addNbspReference(doc, p);  // one spelling, whatever the aliases
    if (!p->opt.numericEntities && addNamedReference(p, c)) return;
    addNumeric(doc, p, c);
}

// The non-breaking space as a reference: a numeric one only where the reader decodes one.
// Where it decodes none and no name may stand (XML output without a DTD, ncr off) the
// character goes out as itself when the encoding holds it.
void addNbspReference(Document* doc, PrinterState* p) {
    const PrintOptions& o = p->opt;
    if (!o.ncr && o.numericOnly) {
        if (encodingHolds(o.outputEncoding, 0xA0)) return addChar(p, 0xA0);
        return addUnreadReference(doc, p, 0xA0);
    }
    addString(p, (o.numericEntities || o.numericOnly) && o.numericRefsRead ? "&#160;" : "&nbsp;");
}

// The wrap point before or after character c, which is about to be added (added: false)
// or is the last one in the line (added: true).
void setWrapFromClass(PrinterState* p, WrapClass cls, uint32_t c, bool added) {
    if (cls == NoWrapPoint) return;
    const uint32_t length = uint32_t(extendedUtf8Length(c));
    // Right after a space that is a wrap point, a break before the mark stays at the space:
    // there the line end takes the space's place, where after it the space would end the
    // line and come back from the output as one more character of text.
    const uint32_t at = added ? p->lineLength - 1 : p->lineLength;
    if (cls == WrapBefore && p->wrapAtSpace && p->wrapPoint > 0 && p->wrapPoint + 1 == at) return;
    if (cls == WrapBefore)
        added ? setWrapPointAt(p, p->lineLength - 1, p->lineBytes - length) : markWrapPoint(p);
    else
        added ? markWrapPoint(p) : setWrapPointAt(p, p->lineLength + 1, p->lineBytes + length);
    p->wrapAtSpace = false;
}

}  // namespace

WrapClass punctuationWrapClass(uint32_t c) {
    if (c < 0x2000) return NoWrapPoint;
    const CodeRange* r = lowerBound(punctuationRanges, c, [](const CodeRange& e, uint32_t v) { return e.last < v; });
    if (!r || c < r->first) return NoWrapPoint;
    const uint32_t* b = lowerBound(breakBefore, c, [](uint32_t e, uint32_t v) { return e < v; });
    return b && *b == c ? WrapBefore : WrapAfter;
}

WrapClass big5WrapClass(uint32_t c) {
    if ((c >> 8) != 0xA1) return NoWrapPoint;
    return (c & 1) && c >= 0xA15D && c <= 0xA1AC ? WrapBefore : WrapAfter;
}

void printChar(Document* doc, PrinterState* p, uint32_t c, unsigned mode) {
    const PrintOptions& o = p->opt;
    if (c == ' ' && !(mode & (ModePreformatted | ModeComment | ModeAttrValue | ModeCData | ModeForeignText))) {
        if (mode & ModeNoWrap) {
            addNbspReference(doc, p);
            return;
        }
        markWrapPoint(p);  // a break before the space
        p->wrapAtSpace = true;
    }
    if (mode & (ModeComment | ModeCData)) {
        addChar(p, c);
        return;
    }
    if (c < 0x20 && c != '\t' && c != '\n') {
        // A carriage return here came from a reference (the reader makes line ends of the
        // others) and goes out as one, or it would be read back as a line end. A form feed
        // goes out as a reference too, which the reader would otherwise drop; XML holds it
        // only as a space. The other controls are forbidden in HTML and XML alike; the
        // reader reports them, and none goes out.
        if (c == '\r') return addNumeric(doc, p, c);
        if (c == '\f') return o.outputXml || o.outputXhtml ? addChar(p, ' ') : addNumeric(doc, p, c);
        return;
    }

    switch (c) {
        case '"':
            if (o.quoteMarks) return addString(p, "&quot;");
            break;
        case '&':
            if (o.quoteAmpersand && !o.preserveEntities && mode != ModeAttrValue)
                return addString(p, "&amp;");
            break;
        case '\'':
            if (o.quoteMarks && o.numericRefsRead) return addString(p, "&#39;");
            break;
        case '\t':
            // Without keep-tabs a tab can only have come from a reference, and the reader
            // would expand it into spaces.
            if (!o.keepTabs) return addNumeric(doc, p, c);
            break;
        case '<':
            return addString(p, "&lt;");
        case '>':
            return addString(p, "&gt;");
        case 0xA0:
            // Without quote-nbsp the character goes on to the encoding rules below, so an
            // output encoding that cannot hold it still gets a reference.
            if (o.outputEncoding != EncRaw && o.quoteNbsp) return addNbspReference(doc, p);
            break;
        default:
            break;
    }

    // Big5 and Shift_JIS write the characters read in them as their bytes; any other
    // character (one a reference stood for) is written as a reference.
    if ((o.outputEncoding == EncBig5 || o.outputEncoding == EncShiftjis) && c >= 0x80 &&
        holdsCodePoint(o.outputEncoding, c))
        return addReference(doc, p, c);
    switch (o.outputEncoding) {
        case EncRaw:
        case EncIso2022:
            // Their characters are the input's bytes: one beyond a byte (a reference stood
            // for it) would be written as its low byte, another character.
            if (c > 0xFF) return addReference(doc, p, c);
            return addChar(p, c);
        case EncShiftjis:
            return addChar(p, c);
        case EncUtf8:
        case EncUtf16le:
        case EncUtf16be:
        case EncUtf16:
            if (!(mode & ModePreformatted) && o.punctuationWrap)
                setWrapFromClass(p, punctuationWrapClass(c), c, false);
            return addChar(p, c);
        case EncBig5:
            addChar(p, c);
            // The character is in the buffer now: a break before it is at its own
            // position, a break after it at the end of the line.
            if (!(mode & ModePreformatted) && o.punctuationWrap)
                setWrapFromClass(p, big5WrapClass(c), c, true);
            return;
        case EncLatin1:
            if (c >= 256) return addReference(doc, p, c);
            if (c >= 127 && c <= 159) return addNumeric(doc, p, c);
            return addChar(p, c);
        default:  // ascii and the single-byte vendor code pages
            if (o.inputXml) {
                if (o.outputEncoding == EncAscii && c >= 128) return addNumeric(doc, p, c);
                return addChar(p, c);
            }
            if (o.outputEncoding == EncAscii && c != '\t' && (c < 32 || c > 126)) return addReference(doc, p, c);
            // A character the code page has no byte for would be lost: a reference holds it.
            if (c >= 0x80 && !encodingHolds(o.outputEncoding, c)) return addReference(doc, p, c);
            return addChar(p, c);
    }
}

}  // namespace vesk
