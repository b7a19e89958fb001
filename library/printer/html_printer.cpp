// The HTML tree printer: tags with their attributes, text with the right escapes,
// comments and the doctype, with line breaks and indentation chosen per element. Used for
// HTML and XHTML output; pure XML goes through xml_printer.cpp, which shares the tag,
// attribute, text, comment and doctype printers defined here.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/entities.h"
#include "dictionaries/node_building.h"
#include "dictionaries/tag_defs.h"
#include "encoding/output_stream.h"
#include "encoding/utf.h"
#include "messages/report.h"
#include "lexer/char_classes.h"
#include "lexer/lexer.h"
#include "parser/tree_builder.h"
#include "printer/name_spaces.h"
#include "printer/printer.h"
#include "printer/printer_state.h"
#include "printer/text_runs.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

inline unsigned tagIdOf(const Node* node) { return node && node->tag ? node->tag->id : 0; }
inline bool isInline(const Node* node) { return hasContentModel(node, ModelInline); }
inline bool isVoid(const Node* node) { return hasContentModel(node, ModelEmpty); }
// Bytes written as themselves by the text printer: printable ASCII other than the markup
// characters (and, in raw modes, everything below 0x80 but the line feed).
struct ByteTable {
    bool yes[256];
};
constexpr ByteTable makePlainTable(bool raw) {
    ByteTable t{};
    for (int b = 0; b < 0x80; ++b) {
        bool markup = b == '"' || b == '&' || b == '\'' || b == '<' || b == '>';
        t.yes[b] = raw ? b != '\n' : (b > ' ' && b < 0x7F && !markup);
    }
    return t;
}
constexpr ByteTable plainTextByte = makePlainTable(false);
constexpr ByteTable plainRawByte = makePlainTable(true);

constexpr uint32_t RightSingleQuote = 0x2019;
inline bool isAsciiAlnum(uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'); }

// Decodes one character of a span; a broken sequence gives U+FFFD and skips the bytes
// that belonged to it.
inline const uint8_t* decodeChar(const uint8_t* s, const uint8_t* end, uint32_t* c) {
    if (*s < 0x80) {
        *c = *s;
        return s + 1;
    }
    int count = 1;
    if (!decodeUtf8(s, size_t(end - s), c, &count)) *c = ReplacementChar;
    return s + (count > 0 ? count : 1);
}

// The text span of a node, empty when there is no lexer or the span is not in its buffer.
bool spanOf(const Document* doc, const Node* node, const uint8_t** from, const uint8_t** to) {
    const Lexer* lx = doc->lexer;
    if (!lx || !lx->textBuffer || node->end <= node->start || node->end > lx->size) return false;
    *from = lx->textBuffer + node->start;
    *to = lx->textBuffer + node->end;
    return true;
}

bool textEndsWithSpace(const Document* doc, const Node* node) {
    const uint8_t *s, *e;
    return spanOf(doc, node, &s, &e) && (e[-1] == ' ' || e[-1] == '\n');
}

// A text node whose span ends with a line feed followed only by blanks.
bool textEndsWithNewline(const Document* doc, const Node* node) {
    const uint8_t *s, *e;
    if (!isText(node) || !spanOf(doc, node, &s, &e)) return false;
    while (e > s && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r')) --e;
    return e > s && e[-1] == '\n';
}

bool followsSpace(const Document* doc, const Node* node) {
    while (node) {
        if (!isInline(node)) return true;
        if (const Node* prev = node->prev) {
            if (isText(prev)) return textEndsWithSpace(doc, prev);
            // A comment that kept its line end has the white space after it as its own.
            if (prev->kind == CommentNode) return prev->lineBreak;
            return tagIdOf(prev) == TagBr;
        }
        if (isVoid(node) && !isInline(node->parent)) return false;
        node = node->parent;
    }
    return false;
}

// Whether what comes after the node, read back, would take a line break there as the space
// it already has: text that starts with one, a block, or the end of the enclosing block
// (an inline element's trailing space moves out after it).
bool spaceFollows(const Document* doc, const Node* node) {
    for (; node; node = node->parent) {
        if (const Node* next = node->next) {
            if (isText(next)) {
                const uint8_t *s, *e;
                return spanOf(doc, next, &s, &e) && (s[0] == ' ' || s[0] == '\n');
            }
            // A comment is inline content here, as an inline element is: a break before it
            // is read back as a space.
            return isElement(next) && !isInline(next);
        }
        if (!node->parent || !isInline(node->parent)) return true;
    }
    return true;
}

bool shouldIndentContent(const PrinterState* p, const Node* node) {
    if (p->opt.indent == TriNo || tagIdOf(node) == TagTextarea) return false;
    unsigned id = tagIdOf(node);
    if (p->opt.indent == TriAuto) {
        if (node->firstChild && hasContentModel(node, ModelNoIndent)) {
            for (const Node* child = node->firstChild; child; child = child->next)
                if (hasContentModel(child, ModelBlock)) return true;
            return false;
        }
        if (hasContentModel(node, ModelHeading) || id == TagHtml || id == TagP || id == TagTitle) return false;
        if (id == TagDiv && tagIdOf(node->lastChild) == TagImg) return false;
    }
    // An object's, an applet's or a map's content is read with its white space, but beside
    // blocks: only content of blocks is indented there, where a line end at its edge or
    // beside a param, an area or a script would be read as a space.
    if ((hasContentModel(node, ModelObject) || id == TagMap) && isInline(node)) {
        for (const Node* child = node->firstChild; child; child = child->next)
            if (!isElement(child) || isInline(child) || isVoid(child) || tagIdOf(child) == TagScript) return false;
        return node->firstChild != nullptr;
    }
    // Of another inline one only content of elements is indented: a line end beside text
    // in it, or inside an empty one, would be read as a space at its edge.
    if (hasContentModel(node, ModelField | ModelObject) || id == TagMap) {
        for (const Node* child = node->firstChild; child && isInline(node); child = child->next)
            if (isText(child)) return false;
        return node->firstChild != nullptr;
    }
    if (isInline(node)) return false;
    return node->firstChild != nullptr;
}

// The columns a name takes: its characters, not its bytes.
unsigned nameWidth(const char* name) {
    unsigned width = 0;
    for (const uint8_t* s = reinterpret_cast<const uint8_t*>(name); *s; ++s) width += (*s & 0xC0) != 0x80;
    return width;
}

unsigned attributeIndent(const PrinterState* p, const Node* node) {
    if (!node->element) return p->opt.indentSpaces;
    const Node* parent = node->parent ? node->parent : node;
    if (!isInline(node) || !shouldIndentContent(p, parent)) return 2 + nameWidth(node->element);
    for (const Node* a = node->parent; a; a = a->parent) {
        if (!isInline(a)) return a->element ? 2 + nameWidth(a->element) : p->opt.indentSpaces;
    }
    return p->opt.indentSpaces;
}

// Inside svg or math, where an empty-element tag means what it says.
bool insideForeign(const Node* node) {
    for (const Node* n = node->parent; n; n = n->parent)
        if (tagIdOf(n) == TagSvg || tagIdOf(n) == TagMath) return true;
    return false;
}

bool insideHead(const Node* node) {
    for (; node; node = node->parent)
        if (tagIdOf(node) == TagHead) return true;
    return false;
}

bool isHtml5VoidName(const char* name) {
    static const char* const names[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                        "keygen", "link", "meta", "param", "wbr", "command", "source", "track"};
    if (!name) return false;
    for (const char* n : names)
        if (strcmp(n, name) == 0) return true;
    return false;
}


// ---- attribute values ----

}  // namespace
// With the name printers below: a character a one-byte output encoding cannot hold,
// replaced and reported.
static uint32_t unheldReplacement(Document* doc, const Node* node, uint32_t c, bool inName);
namespace {

void printAttrValue(Document* doc, unsigned indent, const char* value, int delimiter, bool wrappable,
                    bool scriptValue, const Node* node = nullptr) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    if (!value) value = "";
    unsigned mode = ModeAttrValue;
    if (!wrappable) mode |= ModePreformatted;
    if (value[0] == '<' && (value[1] == '%' || value[1] == '@' || strncmp(value, "<?php", 5) == 0)) mode |= ModeCData;
    // Where the reader reads no numeric reference (ncr off), an apostrophe has no reference
    // to stand for it: a value holding one is written between double quotes, and the
    // apostrophe as itself.
    uint32_t delim = delimiter == '\'' && (o.ncr || !strchr(value, '\'')) ? '\'' : '"';
    uint32_t other = delim == '"' ? '\'' : '"';
    bool trackStrings = scriptValue && o.wrapScriptLiterals;

    addChar(p, '=');
    if (!(o.outputXml && !o.outputXhtml)) {
        setWrapPoint(p, indent);
        checkWrapIndent(p, indent);
    }
    addChar(p, delim);
    p->indent[p->indentSlot].attrValueStart = int(p->lineLength);
    p->indent[p->indentSlot].stringStart = -1;

    const uint8_t* s = reinterpret_cast<const uint8_t*>(value);
    const uint8_t* end = s + strlen(value);
    while (s < end) {
        if (plainTextByte.yes[*s] || (*s == ' ' && !wrappable)) {
            // A run of characters that are themselves (no quote; no space where a space is
            // a wrap point): as many as may go in before the line would have to be broken,
            // at once.
            size_t unused;
            size_t n = plainTextRun(s, size_t(end - s), !wrappable, &unused);
            if (wrappable && p->wrapPoint > 0) {
                uint32_t used = lineIndent(p) + p->lineLength;
                size_t room = used < o.wrap ? o.wrap - used : 0;
                if (n > room) n = room;
            }
            if (n > 0) {
                addAscii(p, s, n);
                s += n;
                continue;
            }
        }
        uint32_t c;
        s = decodeChar(s, end, &c);
        if (wrappable) {
            IndentState& cur = p->indent[p->indentSlot];
            if (c == ' ') setAttrWrapPoint(p, indent, cur.attrValueStart, cur.stringStart);
            if (p->wrapPoint > 0 && lineIndent(p) + p->lineLength >= o.wrap) wrapAttrValue(p);
        }
        if (c == delim) {
            addString(p, delim == '"' ? "&quot;" : "&#39;");
        } else if (c == other) {
            int at = int(p->lineLength);
            if (o.quoteMarks && (other == '"' || o.ncr))
                addString(p, other == '"' ? "&quot;" : "&#39;");
            else
                addChar(p, c);
            if (trackStrings) {
                IndentState& cur = p->indent[p->indentSlot];
                cur.stringStart = cur.stringStart < 0 ? at : -1;
            }
        } else if (c < 0x80 && (plainTextByte.yes[c] || c == ' ')) {
            addChar(p, c);  // itself in every encoding and attribute mode
        } else if (c == '\n') {
            bool inString = p->indent[p->indentSlot].stringStart >= 0;
            // Server code is written as it stands (and read so): its lines get no indent.
            hardLineBreak(p, inString || o.literalAttributes || (mode & ModeCData) ? 0 : indent);
        } else if (mode & ModeCData) {
            // Server code takes no reference: a character the output encoding cannot hold
            // is replaced, and said so, rather than written as some other byte.
            addChar(p, unheldReplacement(doc, node, c, false));
        } else {
            printChar(doc, p, c, mode);
        }
    }
    for (IndentState& state : p->indent) state.attrValueStart = state.stringStart = -1;
    addChar(p, delim);
}

bool neverWrappedValue(const Attribute* attr) {
    if (!attr->dict) return true;
    unsigned id = attr->dict->id;
    // The reader drops a line end in a URL: a wrap at a space there would lose the space.
    return id == AttrAlt || id == AttrContent || id == AttrTitle || id == AttrValue ||
           attr->dict->checker == CheckUrlValue;
}

// ---- element printing ----

// With vertical-space, an element that is not the first in its parent is set off by an
// empty line. A comment before it that ended its line is inline content, as text is: the
// line end after it is its own, and an empty line there would be added again each time.
// Nothing written yet, the empty line would open the output: it is not there where the
// same element comes first on the next run (a head's title printed with a body's content).
bool takesBlankLineBefore(const PrinterState* p, const Node* node) {
    const Node* prev = node->prev;
    return node->parent && prev && !(prev->kind == CommentNode && prev->lineBreak) && (p->wroteAny || p->lineLength);
}

void printChildren(Document* doc, unsigned mode, unsigned indent, Node* node) {
    for (Node* child = node->firstChild; child; child = child->next) printNodeHtml(doc, mode, indent, child);
}

}  // namespace

void printChildrenInCData(Document* doc, unsigned mode, unsigned indent, Node* node) {
    for (Node* child = node->firstChild; child; child = child->next) {
        // A CDATA section among them is its characters there: its delimiters would end the
        // section around it.
        if (child->kind == CDataNode) {
            printText(doc, ModeComment, 0, child);
            continue;
        }
        const uint8_t *s, *e;
        if (!isText(child) || !spanOf(doc, child, &s, &e)) {
            printNodeHtml(doc, mode, indent, child);
            continue;
        }
        const uint32_t start = child->start, end = child->end;
        for (const uint8_t* at = s; e - at >= 3;) {
            const char* close = findWithin(reinterpret_cast<const char*>(at), size_t(e - at), "]]>");
            if (!close) break;
            child->end = uint32_t(reinterpret_cast<const uint8_t*>(close) + 2 - doc->lexer->textBuffer);
            printNodeHtml(doc, mode, indent, child);
            addString(doc->printer, "]]><![CDATA[");
            child->start = child->end;
            at = doc->lexer->textBuffer + child->start;
            child->end = end;
        }
        printNodeHtml(doc, mode, indent, child);
        child->start = start;
        child->end = end;
    }
}

void scriptCommentSyntax(const Node* node, const char** open, const char** close) {
    *open = *close = "";
    const Attribute* type = getAttrById(node, AttrType);
    const char* t = type && type->value ? type->value : nullptr;
    bool isStyle = tagIdOf(node) == TagStyle;
    if (t ? compareCaseless(t, "text/css") == 0 : isStyle) {
        *open = "/*";
        *close = "*/";
    } else if (t ? compareCaseless(t, "text/javascript") == 0 || compareCaseless(t, "application/javascript") == 0 ||
                       compareCaseless(t, "module") == 0
                 : !isStyle) {
        *open = "//";
    } else if (t && compareCaseless(t, "text/vbscript") == 0) {
        *open = "'";
    }
}

bool textEndsInOwnEndTagName(const Document* doc, const Node* element, const Node* text) {
    const uint8_t *s, *e;
    if (!isText(text) || !element->element || !spanOf(doc, text, &s, &e)) return false;
    const size_t length = strlen(element->element);
    if (size_t(e - s) < length + 2) return false;
    const uint8_t* at = e - length - 2;
    return at[0] == '<' && at[1] == '/' &&
           compareCaselessN(element->element, reinterpret_cast<const char*>(at + 2), length) == 0;
}

bool rawTextIsXmlCharacterData(Document* doc, const Node* node, bool needsSection) {
    bool sections = false;
    for (const Node* child = node->firstChild; child; child = child->next) {
        if (child->kind == CDataNode) {  // a section the reader took apart (in svg and math)
            sections = true;
            continue;
        }
        const uint8_t *s, *e;
        if (!isText(child)) return false;
        if (!spanOf(doc, child, &s, &e)) continue;
        // Most text has no section at all: there the answer needs no scan of its own.
        if (needsSection && !sections && !findWithin(reinterpret_cast<const char*>(s), size_t(e - s), "<![CDATA["))
            return false;
        while (s < e) {
            const uint8_t* markup = s;
            while (markup < e && *markup != '<' && *markup != '&' &&
                   !(*markup == ']' && e - markup >= 3 && markup[1] == ']' && markup[2] == '>'))
                ++markup;
            if (markup == e) break;
            constexpr size_t OpenLength = 9;  // "<![CDATA["
            if (size_t(e - markup) < OpenLength || memcmp(markup, "<![CDATA[", OpenLength) != 0) return false;
            const char* closeAt =
                findWithin(reinterpret_cast<const char*>(markup + OpenLength), size_t(e - markup - OpenLength), "]]>");
            if (!closeAt) return false;
            s = reinterpret_cast<const uint8_t*>(closeAt) + 3;
            sections = true;
        }
    }
    return sections || !needsSection;
}

void printRawTextInForeign(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const unsigned raw = mode | ModePreformatted | ModeNoWrap | ModeCData;
    printStartTag(doc, raw, indent, node);
    // Content the reader took for markup (a start tag it did not end) is written as markup.
    bool markup = false;
    for (const Node* child = node->firstChild; child && !markup; child = child->next) markup = isElement(child);
    const bool section = p->opt.outputXml && node->firstChild && !markup && !rawTextIsXmlCharacterData(doc, node, false);
    if (section) {
        addString(p, "<![CDATA[");
        printChildrenInCData(doc, raw, 0, node);
        addString(p, "]]>");
    } else if (markup && p->opt.outputXml) {
        // XML reads the text among that markup as text: its markup characters escaped.
        printChildren(doc, mode | ModePreformatted | ModeNoWrap, 0, node);
    } else {
        printChildren(doc, raw, 0, node);
    }
    printEndTag(doc, mode, indent, node);
}

namespace {

// inPre: it stands in preformatted text (a pre's, or a list's or a table's there), where a
// line end around it would be read as part of the text before or after it.
void printScriptOrStyle(Document* doc, unsigned mode, unsigned indent, Node* node, bool inPre) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    // In the head a script starts after a line break; a comment that kept the line break
    // it had in the source has given it one already (also one printed before the head), and
    // a second would be a blank line that the output, read again, gives every time.
    const bool afterCommentLine = atCommentLineEnd(p);
    // Nor does one that would open the output with an empty line.
    const bool inHead = p->headLayout || insideHead(node);
    if (inHead && !afterCommentLine && (p->wroteAny || p->lineLength)) lineBreak(p, indent);
    // First in an inline element, a line end before it would be read as a space at the
    // element's edge, which moves out before the element.
    if ((node->prev || !node->parent || !isInline(node->parent)) && !inPre) flushPending(p, indent);
    printStartTag(doc, mode, indent, node);
    // An empty text (left where empty elements are not dropped) is no content.
    const Node* only = node->firstChild;
    bool content = only && !(isText(only) && !only->next && only->end <= only->start);
    // The content goes on the lines after the start tag. Content that begins with a line
    // end has its own (a newline right after the start tag is kept where the tag is read
    // among text): a second one would be added to it every time the output is read again.
    // Directly in the head the newline after the start tag is never content, so the line
    // end is always written there: a style moved into the head from among text keeps its
    // first line end that way.
    bool ownFirstLine = false;
    if (const uint8_t *s, *e; content && isText(node->firstChild) && spanOf(doc, node->firstChild, &s, &e))
        ownFirstLine = *s == '\n' && tagIdOf(node->parent) != TagHead;

    // In XHTML the content goes into a CDATA section whose delimiters are hidden from the
    // script or style language behind its own comment syntax, unless it is character data
    // of XML as it stands: sections of its own and no markup character outside them.
    bool wrapCData = false;
    const char* open = "";
    const char* close = "";
    if (o.outputXhtml && content) {
        scriptCommentSyntax(node, &open, &close);
        const bool hasCData = rawTextIsXmlCharacterData(doc, node, true);
        if (!hasCData) {
            wrapCData = true;
            lineBreak(p, indent);
            uint32_t saved = wrapOff(doc);
            addString(p, open);
            addString(p, "<![CDATA[");
            addString(p, close);
            wrapOn(doc, saved);
            flushPending(p, indent);
        }
    }

    if (content && !wrapCData && !ownFirstLine) lineBreak(p, indent);
    if (wrapCData)
        printChildrenInCData(doc, mode, indent, node);
    else
        printChildren(doc, mode, indent, node);
    // Content that ends in its own end tag cut short is followed by the end tag, or in
    // XHTML by the section's close without the comment syntax, whose '/' would end the name.
    const bool cutEndTag = content && textEndsInOwnEndTagName(doc, node, node->lastChild);
    if (content && !textEndsWithNewline(doc, node->lastChild) && !cutEndTag) flushPending(p, indent);
    if (wrapCData) {
        uint32_t saved = wrapOff(doc);
        if (!cutEndTag) addString(p, open);
        addString(p, "]]>");
        if (!cutEndTag) addString(p, close);
        wrapOn(doc, saved);
        flushPending(p, indent);
    }
    if (content) p->indent[0].spaces = int(indent);
    printEndTag(doc, mode, indent, node);
    // A comment after it (or another node that is no element) is inline content, as text
    // is: a line end before it would be read back as a space, except in the head, where
    // white space is no content.
    const Node* next = node->next;
    // Printed as the head's (first in body-only output), the white space after it is none.
    while (p->headLayout && isText(next) && isBlankText(doc->lexer, next)) next = next->next;
    if (o.indent == TriNo && next && !isInline(next) && !isText(next) && (isElement(next) || inHead) && !inPre)
        lineBreak(p, indent);
}

void printVoidElement(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    unsigned id = tagIdOf(node);
    bool pre = mode & ModePreformatted;  // nothing added in a pre: a line end would be text
    // Nor in an object's or a map's content, which is read with its white space (a param's,
    // an area's line).
    const Node* parent = node->parent;
    if (parent && isInline(parent) && (hasContentModel(parent, ModelObject) || tagIdOf(parent) == TagMap)) pre = true;
    // First in an inline element of a body, a line end before it would be read as a space
    // at the element's edge, which moves out before the element. (In the head white space
    // is no content, nor in svg or math.)
    const bool firstInInline = !node->prev && parent && isInline(parent) && !p->headLayout &&
                               !insideHead(node) && !insideForeign(node);
    if (!isInline(node) && !pre && !firstInInline) flushPending(p, indent);
    // (Not where a comment's own line end has just ended the line: a second would be a
    // blank line the output gets every time it is read again.)
    const bool afterCommentLine = atCommentLineEnd(p);
    if (id == TagBr && node->prev && tagIdOf(node->prev) != TagBr && !pre && o.breakBeforeBr && !afterCommentLine)
        lineBreak(p, indent);
    if (id == TagHr && o.verticalSpace == TriYes && takesBlankLineBefore(p, node) && !pre)
        lineBreak(p, indent);
    printStartTag(doc, mode, indent, node);
    if (node->next && !pre) {
        if (id == TagParam || id == TagArea)
            flushPending(p, indent);
        else if (id == TagBr || id == TagHr)
            lineBreak(p, indent);
    }
}

bool isHtmlLevel(const Node* node, unsigned mode) {
    if (mode & ModeForeignText) return false;  // the names of HTML's elements in svg or math
    return hasContentModel(node, ModelHtml) || tagIdOf(node) == TagNoframes ||
           (hasContentModel(node, ModelHead) && tagIdOf(node) != TagTitle);
}

// Where the html element, its head and its body (or the body of a noframes) stand, as
// the reader infers them.
bool inItsPlace(const Node* node) {
    const unsigned parent = tagIdOf(node->parent);
    switch (tagIdOf(node)) {
        case TagHtml: return !node->parent || node->parent->kind == RootNode;
        case TagHead: return parent == TagHtml && inItsPlace(node->parent);
        case TagBody: return parent == TagNoframes || (parent == TagHtml && inItsPlace(node->parent));
        default: return false;
    }
}

// With omit-optional-tags, a start tag is left out only where the reader infers the element
// in the same place with the same content: in its place, and not before what the reader
// would put elsewhere (a comment first in the html element or the head would be read
// before it; what a head holds, first in the body, into the head).
bool startTagOmissible(const Node* node) {
    if (!inItsPlace(node)) return false;
    const Node* first = node->firstChild;
    switch (tagIdOf(node)) {
        case TagHtml: return !first || first->kind != CommentNode;
        case TagHead: return !first || isElement(first);
        default: return !(isElement(first) && (hasContentModel(first, ModelHead) || tagIdOf(first) == TagNoframes));
    }
}

// An end tag is left out only where the reader ends the element there all the same: before
// the sibling that ends it, or at the end of its parent's content, in the parent where the
// element belongs. Anything else after it (text, a comment, another element) would be read
// into it.
bool endTagOmissible(const Node* node) {
    const Node* next = node->next;
    const unsigned parent = tagIdOf(node->parent);
    const unsigned following = isElement(next) ? tagIdOf(next) : 0;
    auto nextIs = [&](std::initializer_list<unsigned> ids) {
        for (unsigned id : ids)
            if (following == id) return true;
        return false;
    };
    switch (tagIdOf(node)) {
        case TagHtml:
        case TagBody:
            return inItsPlace(node) && !(next && next->kind == CommentNode);
        case TagHead:
            return inItsPlace(node) && (!next || isElement(next));
        case TagLi:
            return (parent == TagUl || parent == TagOl || parent == TagMenu || parent == TagDir) && (!next || nextIs({TagLi}));
        case TagDt:
            return parent == TagDl && nextIs({TagDt, TagDd});
        case TagDd:
            return parent == TagDl && (!next || nextIs({TagDt, TagDd}));
        case TagOption:
            return (parent == TagSelect || parent == TagOptgroup || parent == TagDatalist) &&
                   (!next || nextIs({TagOption, TagOptgroup}));
        case TagOptgroup:
            return parent == TagSelect && (!next || nextIs({TagOptgroup}));
        case TagTr:
            return (parent == TagTbody || parent == TagThead || parent == TagTfoot || parent == TagTable) &&
                   (!next || nextIs({TagTr}));
        case TagTd:
        case TagTh:
            return parent == TagTr && (!next || nextIs({TagTd, TagTh}));
        case TagThead:
            return parent == TagTable && nextIs({TagTbody, TagTfoot});
        case TagTbody:
            return parent == TagTable && (!next || nextIs({TagTbody, TagTfoot}));
        case TagTfoot:
            return parent == TagTable && !next;
        case TagColgroup:
            return parent == TagTable && (!next || (isElement(next) && following != TagCol));
        case TagP:
            if (!next) return node->parent && !isInline(node->parent) && parent != TagNoscript;
            return nextIs({TagAddress, TagArticle, TagAside, TagBlockquote, TagDetails, TagDialog, TagDiv, TagDl,
                           TagFieldset, TagFigcaption, TagFigure, TagFooter, TagForm, TagH1, TagH2, TagH3, TagH4,
                           TagH5, TagH6, TagHeader, TagHgroup, TagHr, TagMain, TagMenu, TagNav, TagOl, TagP, TagPre,
                           TagSection, TagTable, TagUl});
        default:
            return false;
    }
}

void printBlockElement(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    unsigned id = tagIdOf(node);
    if (mode & ModePreformatted) {
        // Inside a pre (a block the reader left there, foreign content in it) nothing may
        // be added: any line end would be part of the text.
        printStartTag(doc, mode, indent, node);
        printChildren(doc, mode, indent, node);
        printEndTag(doc, mode, indent, node);
        return;
    }
    bool indented = shouldIndentContent(p, node);
    unsigned contentIndent = indented ? indent + o.indentSpaces : indent;
    // An empty noframes gets no line inside: read again, what stood there is its text.
    const bool htmlLevel = isHtmlLevel(node, mode) && !(id == TagNoframes && !node->firstChild);

    if (o.verticalSpace == TriYes && takesBlankLineBefore(p, node) && id != TagHtml)
        lineBreak(p, indent);
    flushPending(p, indent);

    // The start tag stays where leaving it out would read back as another tree: a comment
    // (or what is read as one) first in the body would go to the head, and an empty body
    // is all that keeps its noframes from being empty.
    const Node* first = node->firstChild;
    bool commentFirst = id == TagBody && first &&
                        (first->kind == CommentNode || first->kind == CDataNode || first->kind == ProcInstrNode);
    bool emptyInNoframes = !node->firstChild && node->parent && tagIdOf(node->parent) == TagNoframes;
    if (o.omitOptionalTags && hasContentModel(node, ModelOmitStart) && startTagOmissible(node) && !node->attributes &&
        !commentFirst && !emptyInNoframes) {
        contentIndent = indent;
    } else {
        // A noframes's text is read as raw text, where a line end after its tag is content.
        printStartTag(doc, id == TagNoframes ? mode | ModePreformatted : mode, indent, node);
        if (indented) {
            if (!(id == TagLi && isText(node->firstChild))) flushPending(p, contentIndent);
        } else if (htmlLevel) {
            lineBreak(p, contentIndent);
        }
    }

    Node* previous = nullptr;
    for (Node* child = node->firstChild; child; child = child->next) {
        if (child->tag && !isInline(child) && isText(previous) && o.indent == TriNo) lineBreak(p, contentIndent);
        printNodeHtml(doc, mode, contentIndent, child);
        previous = child;
    }

    // In foreign content the reader infers no end tag.
    bool optionalEnd = hasContentModel(node, ModelOptionalEnd) && !(mode & ModeForeignText) && endTagOmissible(node);
    if (indented || (!o.omitOptionalTags && htmlLevel)) {
        flushPending(p, indent);
        if (!(optionalEnd && o.omitOptionalTags)) printEndTag(doc, mode, indent, node);
    } else if (o.omitOptionalTags && optionalEnd) {
        p->indent[0].spaces = int(indent);
    } else {
        if (o.verticalSpace == TriYes) {
            bool textChild = false;
            // White space alone does not count: the line ends this printer puts around a
            // script among inline content come back as such text.
            for (const Node* child = node->firstChild; child && !textChild; child = child->next)
                textChild = isText(child) && !isBlankText(doc->lexer, child);
            if (!textChild) lineBreak(p, indent);
        }
        printEndTag(doc, mode, indent, node);
    }

    if (o.indent == TriNo && !o.omitOptionalTags && id != TagHtml && o.verticalSpace != TriYes) {
        lineBreak(p, indent);
        return;
    }
    if (o.verticalSpace == TriYes && node->next && hasContentModel(node, ModelBlock | ModelList | ModelDefList | ModelTable))
        lineBreak(p, indent);
}

}  // namespace

// A character of a name or of a doctype's identifier that a one-byte output encoding has
// no byte for, reported at the node's line: no reference can stand there. A name takes
// '_' in its place, which keeps it a name (as '?' would not); an identifier takes '?'.
static uint32_t unheldReplacement(Document* doc, const Node* node, uint32_t c, bool inName) {
    PrinterState* p = doc->printer;
    if (c < 0x80 || !isOneByteEncoding(p->opt.outputEncoding) || encodingHolds(p->opt.outputEncoding, c)) return c;
    if (Lexer* lx = doc->lexer) {
        const int savedLine = lx->line, savedColumn = lx->column;
        if (node) {
            lx->line = node->line;
            lx->column = node->column;
        }
        report(doc, nullptr, nullptr, inName ? UNENCODABLE_NAME_CHARACTER : UNENCODABLE_CHARACTER, unsigned(c), 0);
        lx->line = savedLine;
        lx->column = savedColumn;
    }
    return inName ? '_' : '?';
}

// The character of a name at s, which is not ASCII; answers where the name goes on.
[[gnu::noinline]] static const uint8_t* printNameCharacter(Document* doc, const Node* node, const uint8_t* s) {
    uint32_t c;
    s = decodeChar(s, s + strlen(reinterpret_cast<const char*>(s)), &c);
    addChar(doc->printer, unheldReplacement(doc, node, c, true));
    return s;
}

void printName(Document* doc, const Node* node, const char* name, bool upper) {
    if (!name) return;
    PrinterState* const p = doc->printer;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(name);
    for (;;) {
        // ASCII goes straight into the line, a stretch at a time: names are short, and
        // their length is not needed first.
        constexpr size_t Stretch = 32;
        reserveLine(p, Stretch);
        uint8_t* to = p->lineBuffer + p->lineBytes;
        size_t n = 0;
        for (uint8_t b; n < Stretch && (b = s[n]) != 0 && b < 0x80; ++n)
            to[n] = upper && b >= 'a' && b <= 'z' ? uint8_t(b - 32) : b;
        p->lineBytes += uint32_t(n);
        p->lineLength += uint32_t(n);
        s += n;
        if (n == Stretch) continue;
        if (*s == 0) return;
        s = printNameCharacter(doc, node, s);
    }
}

// An element's name: SVG and MathML names with their own case where that is kept.
static inline void printElementName(Document* doc, const Node* node) {
    PrinterState* p = doc->printer;
    if (p->space == SpaceHtml) return printName(doc, node, node->element, p->opt.uppercaseTags);
    printName(doc, node, foreignElementName(p, node->element), false);
}

void reportPrintProgress(Document* doc, const Node* node) {
    if (doc->printProgressCallback)
        doc->printProgressCallback(doc, unsigned(node->line), unsigned(node->column), doc->printer->linesWritten + 1);
}

void printStartTag(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    // A br that starts a line has a line end before it, whoever put it there (a comment's
    // own, break-before-br): read again, that is white space before it.
    const bool brStartsLine = p->lineLength == 0 && tagIdOf(node) == TagBr && node->prev;
    addChar(p, '<');
    if (node->kind == EndTagNode) addChar(p, '/');
    printElementName(doc, node);

    // printAttributes
    if (o.outputXml && o.addXmlSpace && !getAttrByName(node, "xml:space") && preservesWhiteSpace(node))
        addAttribute(doc, node, "xml:space", "preserve");
    bool first = true;
    for (Attribute* attr = node->attributes; attr; attr = attr->next) {
        if (attr->name) {
            printAttribute(doc, indent, node, attr, first);
        } else if (Node* code = attr->serverCode) {
            addChar(p, ' ');
            if (code->kind == AspNode)
                printAsp(doc, indent, code);
            else
                printPhp(doc, indent, code);
        }
        first = false;
    }

    // Foreign content (svg and math themselves too) keeps its empty-element tags in HTML:
    // written as a start and an end tag, the element would be read back as one that may
    // hold content, and printed differently the next time.
    bool selfClosing = ((o.outputXml || o.outputXhtml) && (node->kind == StartEndTagNode || isVoid(node))) ||
                       (node->kind == StartEndTagNode &&
                        (insideForeign(node) || tagIdOf(node) == TagSvg || tagIdOf(node) == TagMath));
    if (selfClosing) addString(p, " /");
    addChar(p, '>');

    if (node->kind == StartEndTagNode) {
        // In HTML5 only the void elements may be written as empty-element tags; one that the
        // reader takes for void (frame, spacer) gets no end tag either, which it would drop.
        if (o.html5 && !selfClosing && !isHtml5VoidName(node->element) && !isVoid(node))
            printEndTag(doc, mode, indent, node);
        // A void element's empty-element tag is the element as its start tag is, and is
        // laid out alike: the output reads back as the other form.
        if (!o.outputXhtml && !o.html5 && !isVoid(node)) return;
    }
    if (mode & ModePreformatted) return;

    checkWrapIndent(p, indent);
    bool isBr = tagIdOf(node) == TagBr;
    // After a void element last in an inline element, a break would stand before that
    // one's end tag, read back as a space that moves out after it.
    const bool lastInInline = isVoid(node) && !isBr && !node->next && node->parent && isInline(node->parent);
    // Nor in an empty inline element, between its start and end tags: a line end there is
    // its content, which the next run drops or keeps otherwise than this one.
    const bool emptyInline = !isVoid(node) && !node->firstChild && node->kind != StartEndTagNode && isInline(node);
    if (indent + p->lineLength >= o.wrap && !emptyInline) {
        // A break after an element without content is a space between it and what follows,
        // unless that starts with one: the space before it does not stand in for it.
        bool breakAdds = isInline(node) && isVoid(node) && !isBr && !spaceFollows(doc, node);
        // In foreign content the reader keeps white space at an inline element's edge.
        const bool foreign = mode & ModeForeignText;
        if (((mode & ModeNoWrap) || isBr || (followsSpace(doc, node) && !breakAdds)) && !(foreign && isInline(node)) &&
            !lastInInline)
            flushPending(p, indent);
    } else if (!(mode & ModeNoWrap) && (!isInline(node) || isBr) && (followsSpace(doc, node) || brStartsLine) &&
               !lastInInline) {
        markWrapPoint(p);
        p->wrapAtSpace = false;
    }
}

void printEndTag(Document* doc, unsigned, unsigned, Node* node) {
    PrinterState* p = doc->printer;
    addString(p, "</");
    printElementName(doc, node);
    addChar(p, '>');
}

void printAttribute(Document* doc, unsigned indent, Node* node, Attribute* attr, bool first) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    unsigned extra = o.indentAttributes ? attributeIndent(p, node) : 0;
    p->charNode = node;
    if (o.indentAttributes && isElement(node) && !first) {
        indent += extra;
        flushPending(p, indent);
    }
    checkWrapIndent(p, indent);

    bool event = isEventAttr(attr);
    bool wrappable = false;
    // A value read literally (literal-attributes) keeps a line end a wrap would put in it.
    if (!o.outputXml && !o.outputXhtml && attr->dict)
        wrappable = !o.literalAttributes && (event ? o.wrapScriptLiterals : o.wrapAttributes && !neverWrappedValue(attr));

    if (!first && !setWrapPoint(p, indent))
        hardLineBreak(p, indent + extra);
    else if (p->lineLength > 0)
        addChar(p, ' ');

    if (p->space != SpaceHtml && node->kind != XmlDeclNode)
        printName(doc, node, foreignAttributeName(p, attr->name), false);
    else
        printName(doc, node, attr->name, o.uppercaseAttributes == UpperAttrYes);
    checkWrapIndent(p, indent);

    if (!attr->value) {
        bool boolean = isBooleanAttr(attr);
        // An XML declaration is XML whatever the output: its attributes have values, or
        // the one before "?>" would be read back with the '?' in its name.
        if (o.outputXml || node->kind == XmlDeclNode) {
            printAttrValue(doc, indent, boolean ? attr->name : "", attr->delimiter, false, false);
        } else if (boolean || !node->tag || isUserTag(node)) {
            setWrapPoint(p, indent);
        } else {
            printAttrValue(doc, indent, "", attr->delimiter, wrappable, event);
        }
        return;
    }
    printAttrValue(doc, indent, attr->value, attr->delimiter, wrappable, event, node);
}

// Text that follows a node and starts with a character other than white space, which the
// reader joins to the text before it.
static bool startsWithNonWhite(const Document* doc, const Node* node) {
    const uint8_t *s, *e;
    return isText(node) && spanOf(doc, node, &s, &e) && !isWhiteByte(*s);
}

// A reference at s (at its '&') in text that holds its references as written: the
// character it stands for goes out as any character of text does, so that XML output holds
// no name XML does not know; an ampersand that starts none is a character of its own.
// Answers where the text goes on.
static const uint8_t* printForeignReference(Document* doc, PrinterState* p, const uint8_t* s, const uint8_t* end,
                                            unsigned mode, unsigned indent) {
    const uint8_t* q = s + 1;
    uint32_t codes[2] = {'&', 0};
    if (q < end && *q == '#' && !p->opt.ncr) {
        // Where numeric references are not read (ncr off), "&#" starts none.
    } else if (q < end && *q == '#') {
        const bool hex = q + 1 < end && (q[1] == 'x' || q[1] == 'X');
        const uint8_t* digits = q + (hex ? 2 : 1);
        uint64_t value = 0;
        for (q = digits; q < end && (hex ? isHexDigit(*q) : isDigit(*q)); ++q)
            if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + (*q <= '9' ? *q - '0' : (*q | 0x20) - 'a' + 10);
        if (q > digits && q < end && *q == ';') {
            ++q;
            const bool valid = value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
            codes[0] = valid ? uint32_t(value) : ReplacementChar;
        } else {
            q = s + 1;
        }
    } else {
        while (q < end && isAsciiAlnum(*q)) ++q;
        const size_t length = size_t(q - s - 1);
        if (length > 0 && q < end && *q == ';') {
            const char* name = reinterpret_cast<const char*>(s + 1);
            if (const EntityDef* entity = lookupEntity(name, length)) {
                codes[0] = entity->code;
                ++q;
            } else if (const EntityPairDef* pair = lookupEntityPair(name, length)) {
                codes[0] = pair->first;
                codes[1] = pair->second;
                ++q;
            } else {
                q = s + 1;
            }
        } else {
            q = s + 1;
        }
    }
    for (uint32_t c : codes) {
        if (c == 0) break;
        if ((c == '\n' || c == ' ') && p->opt.ncr) {
            // White space a reference stood for stays a reference: as itself it would be
            // read back as white space, which the reader drops where it is all there is.
            addString(p, c == '\n' ? "&#10;" : "&#32;");
        } else if (c == '\n') {
            hardLineBreak(p, indent);
        } else if (c == ' ') {
            addChar(p, c);  // no wrap point, as no space of such text is one
        } else {
            printChar(doc, p, c, mode);
        }
    }
    return q;
}

void reportUnencodable(Document* doc, const Node* node, const uint8_t* after, uint32_t c) {
    Lexer* lx = doc->lexer;
    if (!lx) return;
    int line = node ? node->line : lx->line;
    int column = node ? node->column : lx->column;
    const uint8_t *s, *e;
    if (node && after && spanOf(doc, node, &s, &e) && after > s && after <= e) {
        const uint8_t* at = after;
        do --at;
        while (at > s && (*at & 0xC0) == 0x80);
        // A comment's or a CDATA section's position is that of its opening delimiter.
        column += node->kind == CommentNode ? 4 : node->kind == CDataNode ? 9 : 0;
        for (const uint8_t* q = s; q < at; ++q) {
            if (*q == '\n') {
                ++line;
                column = 1;
            } else if ((*q & 0xC0) != 0x80) {
                ++column;
            }
        }
    }
    int savedLine = lx->line, savedColumn = lx->column;
    lx->line = line;
    lx->column = column;
    report(doc, nullptr, nullptr, UNENCODABLE_CHARACTER, unsigned(c), 0);
    lx->line = savedLine;
    lx->column = savedColumn;
}

void printText(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const uint8_t *s, *end;
    if (!spanOf(doc, node, &s, &end)) return;
    p->charNode = node;

    bool raw = mode & (ModeCData | ModeComment);
    unsigned skip = 0;
    if (raw) {
        if (node->kind == TextNode && !holdsRawText(node->parent)) {
            const uint8_t* q = end;
            while (q > s && (q[-1] == ' ' || q[-1] == '\t' || q[-1] == '\r')) --q;
            if (q > s && q[-1] == '\n') end = q;
        }
        // Content indented by an earlier run is not indented twice.
        if (node->kind == TextNode || node->kind == AspNode || node->kind == PhpNode || node->kind == JsteNode ||
            node->kind == SectionNode || node->kind == ProcInstrNode)
            skip = indent;
    }
    auto skipIndentation = [&](const uint8_t* at) {
        for (unsigned n = 0; n < skip && at < end && (*at == ' ' || *at == '\t' || *at == '\r'); ++n) ++at;
        return at;
    };
    // Only text that starts a line was indented: after a line end left out it goes on
    // where the last one stopped.
    if (skip && p->lineLength == 0 && (p->lineEnded || !p->wroteAny)) s = skipIndentation(s);

    // An ampersand before white space stays bare in HTML5, never in XML.
    const bool html5 = p->opt.html5 && !p->opt.outputXml && !p->opt.outputXhtml;
    constexpr unsigned spaceModes = ModePreformatted | ModeComment | ModeAttrValue | ModeNoWrap | ModeCData | ModeForeignText;
    const bool* plain = raw ? plainRawByte.yes : plainTextByte.yes;
    const bool spaceWraps = !raw && !(mode & spaceModes);  // a space is itself and a wrap point
    const CharEncoding encoding = p->opt.outputEncoding;
    const bool unicodeOutput = encoding == EncUtf8 || encoding == EncUtf16le || encoding == EncUtf16be || encoding == EncUtf16;
    // Raw content cannot take a reference: in a one-byte encoding each of its characters is
    // checked, and one the encoding has no byte for is replaced, with a message giving the
    // line it stands on.
    const bool checkHeld = raw && isOneByteEncoding(encoding);
    const bool charactersDirect =
        (raw && !checkHeld) || (unicodeOutput && (!p->opt.punctuationWrap || (mode & ModePreformatted)));
    // Where punctuation sets wrap points: whether the text begins or ends an inline element.
    const uint8_t* const first = s;
    const bool edges = p->opt.punctuationWrap && node->parent && isInline(node->parent);
    const bool inlineStart = edges && !node->prev;
    const bool inlineEnd = edges && !node->next;
    while (s < end) {
        uint8_t b = *s;
        if (plain[b] || (b == ' ' && spaceWraps)) {
            const uint32_t used = lineIndent(p) + p->lineLength;
            if (used < p->opt.wrap) {
                // Up to the width nothing breaks the line: every character that is itself
                // goes in at once, and the last space among them is the wrap point.
                const size_t most = std::min(size_t(end - s), size_t(p->opt.wrap - used));
                size_t lastSpace = SIZE_MAX;
                const size_t n = raw ? plainRawRun(s, most) : plainTextRun(s, most, spaceWraps, &lastSpace);
                if (lastSpace != SIZE_MAX) {
                    setWrapPointAt(p, p->lineLength + uint32_t(lastSpace), p->lineBytes + uint32_t(lastSpace));
                    p->wrapAtSpace = true;
                }
                addAscii(p, s, n);
                s += n;
                continue;
            }
            if (p->wrapPoint == 0 && plain[b]) {
                // A line already past the width without a wrap point cannot be broken
                // before the run ends (a long line of script): the whole run goes in.
                if (p->indent[0].spaces < 0) p->indent[0].spaces = int(indent);
                size_t unused;
                const size_t n = raw ? plainRawRun(s, size_t(end - s)) : plainTextRun(s, size_t(end - s), false, &unused);
                addAscii(p, s, n);
                s += n;
                continue;
            }
        }
        if (b >= 0x80 && charactersDirect) {
            // Characters that go into the line as they are (raw content, and Unicode output
            // that looks for no punctuation to break at) are copied as their UTF-8, as many
            // as the width allows, and the width counts them one column each.
            const uint32_t used = lineIndent(p) + p->lineLength;
            if (used < p->opt.wrap || p->wrapPoint == 0) {
                const size_t room = used < p->opt.wrap ? p->opt.wrap - used : SIZE_MAX;
                const uint8_t* q = s;
                size_t characters = 0;
                for (uint32_t c; q < end && *q >= 0x80 && characters < room; ++characters) {
                    int count;
                    if (!decodeUtf8(q, size_t(end - q), &c, &count) || c == 0xA0) break;
                    q += count;
                }
                if (characters) {
                    if (used >= p->opt.wrap && p->indent[0].spaces < 0) p->indent[0].spaces = int(indent);
                    reserveLine(p, size_t(q - s));
                    memcpy(p->lineBuffer + p->lineBytes, s, size_t(q - s));
                    p->lineBytes += uint32_t(q - s);
                    p->lineLength += uint32_t(characters);
                    s = q;
                    continue;
                }
            }
        }
        // A space right at the wrap point (one a punctuation mark left after itself) takes
        // it over, so that the line end replaces the space instead of pushing it onto the
        // next line, where it would stand twice when read again.
        if (!(b == ' ' && spaceWraps && p->wrapPoint > 0 && p->wrapPoint == p->lineLength)) checkWrapIndent(p, indent);
        if (b == '\n') {
            hardLineBreak(p, indent);
            ++s;
            // Only text that starts a line was indented: after a line end left out it goes on
    // where the last one stopped.
    if (skip && p->lineLength == 0 && (p->lineEnded || !p->wroteAny)) s = skipIndentation(s);
            continue;
        }
        if (b < 0x80) {
            // Ordinary ASCII is itself in every output encoding and mode.
            if (plain[b]) {
                addChar(p, b);
            } else if (b == ' ' && !(mode & spaceModes)) {
                markWrapPoint(p);  // a break before the space
                p->wrapAtSpace = true;
                addChar(p, b);
            } else if (b == '&' && (mode & ModeForeignText) && p->opt.outputXml) {
                s = printForeignReference(doc, p, s, end, mode & ~unsigned(ModeForeignText), indent);
                continue;
            } else if (b == '&' && (mode & ModeForeignText)) {
                // In HTML output the references go out as they were written; where numeric
                // ones were not read (ncr off), "&#" was text, and stays so.
                if (!p->opt.ncr && s + 1 < end && s[1] == '#')
                    addString(p, "&amp;");
                else
                    addChar(p, b);
            } else if (b == '&' && html5 && (s + 1 < end ? isWhiteByte(s[1]) : !startsWithNonWhite(doc, node->next))) {
                // Bare before white space, or at the end of the text unless more text comes
                // right after it, which the reader would join to it.
                printChar(doc, p, b, mode | ModeCData);
            } else {
                printChar(doc, p, b, mode);
            }
            ++s;
            continue;
        }
        uint32_t c;
        const uint8_t* at = s;
        s = decodeChar(s, end, &c);
        if (raw) {
            if (checkHeld && !encodingHolds(encoding, c)) {
                reportUnencodable(doc, node, s, c);
                c = '?';
            }
            addChar(p, c);
        } else if (c == RightSingleQuote && s < end && (isAsciiAlnum(*s) || (*s >= 0xC3 && *s <= 0xC9))) {
            // An apostrophe inside a word (don't, l'ete): a line end after it would part
            // the word with a space.
            printChar(doc, p, c, mode | ModePreformatted);
        } else if ((at == first && inlineStart) || (s == end && inlineEnd)) {
            // Nor at an inline element's edge: a line end there would be read as a space
            // that moves out of the element.
            printChar(doc, p, c, mode | ModePreformatted);
        } else {
            printChar(doc, p, c, mode);
        }
    }
}

// A line may break before a comment only where white space stands already: among text a
// break that was not there would be read back as a space. Comments are inline content in
// this, as inline elements are.
bool mayBreakBeforeComment(const Document* doc, const Node* node, bool foreign) {
    // An empty text (left where a repair took what it held) is nothing between them.
    const Node* prev = node->prev;
    while (isText(prev) && prev->end == prev->start) prev = prev->prev;
    if (prev) {
        if (isText(prev)) return textEndsWithSpace(doc, prev);
        if (prev->kind == CommentNode) return mayBreakBeforeComment(doc, prev, foreign);
        // After an instruction or a section a line end would be text of its own.
        if (!isElement(prev)) return !node->parent || node->parent->kind == RootNode;
        return !isInline(prev) || tagIdOf(prev) == TagBr;
    }
    // In foreign content the reader keeps white space at an inline element's edge.
    if (foreign) return !node->parent || !isInline(node->parent);
    return !node->parent || followsSpace(doc, node->parent);
}

void printComment(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    // In preformatted content (a textarea, a pre) a break would become part of the text.
    // A line already past the width is broken first where it may be, or the break before
    // this comment is lost and the line broken earlier: read again, that break is the line
    // end of a comment before it, and the line is broken here.
    if (!(mode & (ModePreformatted | ModeNoWrap)) && mayBreakBeforeComment(doc, node, mode & ModeForeignText)) {
        checkWrapIndent(p, indent);
        setWrapPoint(p, indent);
    }
    const int lineIndentBefore = p->indent[0].spaces;  // of the line the comment starts on
    const uint32_t linesBefore = p->linesWritten;
    addString(p, "<!--");
    printText(doc, ModeComment, 0, node);
    addString(p, "--");
    addChar(p, '>');
    // The line end that followed it is its own, kept whatever vertical-space leaves out; the
    // next line is indented as the one the comment started on, as a wrap there would.
    // (Where the line could not be broken and a wrap would take the indentation recorded
    // for the line after it, that one.)
    const int wrapped = p->indentSlot == 1 ? p->indent[1].spaces : -1;
    // In preformatted text none: indentation there would be text, added on every run.
    const unsigned after = (mode & ModePreformatted) ? 0
                           : wrapped >= 0            ? unsigned(wrapped)
                           : lineIndentBefore >= 0   ? unsigned(lineIndentBefore)
                                                     : indent;
    // In XML input it is content even last in an element, where it is read so again, and so
    // it is in preformatted text (a pre's last line end).
    const bool ownLineEnd = node->next || (mode & ModePreformatted) ||
                            (p->opt.inputXml && node->parent && node->parent->kind != RootNode);
    if (node->lineBreak && ownLineEnd) {
        hardLineBreak(p, after);
        p->commentLineEnd = p->linesWritten;
    } else if (p->linesWritten != linesBefore && p->indentSlot == 0) {
        // Its text's own line ends left its last line unindented: a wrap after it is
        // indented as that line end would be, were it the comment's own.
        p->indent[1].spaces = int(after);
        p->indentSlot = 1;
    }
}

void printDocType(Document* doc, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    const Attribute* pub = getAttrByName(node, "PUBLIC");
    const Attribute* sys = getAttrByName(node, "SYSTEM");
    const char* pubId = pub ? pub->value : nullptr;
    const char* sysId = sys ? sys->value : nullptr;
    const bool xml = o.outputXml || o.outputXhtml;
    // An identifier is written with no escaping, multi-byte UTF-8 decoded.
    auto delimited = [doc, p, node](const char* value, int delimiter) {
        uint32_t delim = delimiter == '\'' ? '\'' : '"';
        // A literal cannot hold its own delimiter: the other one goes around it.
        if (value && strchr(value, int(delim))) delim = delim == '"' ? '\'' : '"';
        addChar(p, delim);
        const uint8_t* s = reinterpret_cast<const uint8_t*>(value ? value : "");
        const uint8_t* end = s + strlen(reinterpret_cast<const char*>(s));
        while (s < end) {
            uint32_t c;
            s = decodeChar(s, end, &c);
            addChar(p, unheldReplacement(doc, node, c, false));
        }
        addChar(p, delim);
    };
    // XML takes no public identifier without a system one: an empty one goes with it.
    int sysDelimiter = sys ? sys->delimiter : '"';
    if (pubId && !sysId && xml) sysId = "";

    // A doctype stands on lines of its own, except one that XML input left inside an
    // element: there a line end would be read back as text.
    const bool topLevel = !node->parent || node->parent->kind == RootNode;
    if (topLevel) {
        setWrapPoint(p, indent);
        flushPending(p, indent);
    }
    addString(p, "<!DOCTYPE ");
    setWrapPoint(p, indent);
    printName(doc, node, node->element, false);
    if (pubId) {
        addString(p, " PUBLIC ");
        delimited(pubId, pub->delimiter);
    }
    if (pubId && sysId) {
        // The system identifier goes on a line of its own, lined up a little under the
        // public one when that fits.
        uint32_t length = uint32_t(strlen(sysId));
        int64_t i = int64_t(p->lineLength) - int64_t(length) - 3;
        uint32_t limit = 2 * (o.indentSpaces ? o.indentSpaces : 2);
        if (!(i > 0 && uint64_t(length) + 2 + uint64_t(i) < o.wrap && uint64_t(i) <= limit)) i = 0;
        flushPending(p, unsigned(i));
        if (p->lineLength > 0) addChar(p, ' ');
        delimited(sysId, sysDelimiter);
    } else if (sysId) {
        addString(p, " SYSTEM ");
        delimited(sysId, sysDelimiter);
    }
    // The internal subset, held as text children. Read from HTML it is only what a
    // malformed doctype left behind, which XML would not read as declarations.
    if (node->firstChild && !(xml && !o.inputXml)) {
        flushPending(p, indent);
        addChar(p, '[');
        for (Node* subset = node->firstChild; subset; subset = subset->next) printText(doc, ModeCData, 0, subset);
        addChar(p, ']');
    }
    setWrapPoint(p, 0);
    addChar(p, '>');
    if (topLevel) flushPending(p, indent);
}

static void printHtmlNode(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;

    switch (node->kind) {
        case TextNode:
            return printText(doc, mode, indent, node);
        case CommentNode:
            return printComment(doc, mode, indent, node);
        case RootNode:
            return printChildren(doc, mode, indent, node);
        case CDataNode:
        case ProcInstrNode:
        case XmlDeclNode:
            // Inside an element a CDATA section is text (in svg and math) or a comment (in
            // HTML content), and an instruction (an XML declaration too) a comment: a line end
            // beside either would be read back as a space.
            return printSpecialNode(doc, indent, node, node->parent && node->parent->kind != RootNode);
        case DocTypeNode:
        case SectionNode:
        case AspNode:
        case JsteNode:
        case PhpNode:
            return printSpecialNode(doc, indent, node);
        case EndTagNode:
            return;  // never kept in a finished tree
        case StartTagNode:
        case StartEndTagNode:
            break;
    }

    unsigned id = tagIdOf(node);
    // Foreign content read as HTML keeps its character references as written (the tokenizer
    // does not decode them there), so its ampersands must not be escaped a second time: in
    // HTML they are written as they are, in XML the references are decoded and their
    // characters written as XML takes them.
    if (id == TagMath || id == TagSvg) {
        const unsigned foreign = o.inputXml ? mode : mode | ModeForeignText;
        printStartTag(doc, foreign, indent, node);
        if (node->kind == StartEndTagNode) return;  // its empty-element tag, as inside it
        printChildren(doc, foreign, indent, node);
        printEndTag(doc, foreign, indent, node);
        return;
    }
    // An empty-element tag of an element that may hold content is written as a start and
    // an end tag (<div/> becomes <div></div>), and laid out as such, since that is how it
    // is read back; only void elements and foreign content keep the empty-element form.
    if (isVoid(node) || (node->kind == StartEndTagNode && !o.outputXhtml && insideForeign(node)))
        return printVoidElement(doc, mode, indent, node);
    if (node->kind == StartEndTagNode) node->kind = StartTagNode;

    if ((node->tag && node->tag->parser == ParsePre) || id == TagTextarea) {
        // As before a block: the empty line ends a line that holds something first. A
        // textarea is inline, and gets one only after a block.
        bool blankLine = o.verticalSpace == TriYes && takesBlankLineBefore(p, node) &&
                         (id != TagTextarea || (isElement(node->prev) && !isInline(node->prev)));
        const bool inPre = mode & ModePreformatted;  // in another pre nothing may be added
        if (blankLine && !inPre) lineBreak(p, indent);
        // First in an inline element, a line end before a textarea would be read as a space
        // at the element's edge, which moves out before the element; in svg or math, where
        // a textarea is an element of their own, as a space before it.
        const bool keepLine = id == TagTextarea && ((!node->prev && node->parent && isInline(node->parent)) ||
                                                    (mode & ModeForeignText));
        if (!inPre && !keepLine) flushPending(p, indent);
        // No break may follow the start tag: in XHTML it would become part of the content.
        printStartTag(doc, mode | ModePreformatted, indent, node);
        printChildren(doc, mode | ModePreformatted | ModeNoWrap, 0, node);
        printEndTag(doc, mode, indent, node);
        // A textarea is inline: text, a comment or an inline element right after it stays on
        // its line, where a line end would be read back as a space.
        bool inlineAfter = id == TagTextarea && node->next && (!isElement(node->next) || isInline(node->next));
        if (o.indent == TriNo && node->next && !inlineAfter && !inPre) lineBreak(p, indent);
        return;
    }
    if (id == TagStyle || id == TagScript) {
        if (insideForeign(node)) return printRawTextInForeign(doc, mode, indent, node);
        return printScriptOrStyle(doc, mode | ModePreformatted | ModeNoWrap | ModeCData, indent, node,
                                  mode & ModePreformatted);
    }

    if (holdsRawText(node) && !o.outputXhtml && !o.outputXml) {
        // Text as browsers read it (an iframe's, a noembed's) is written as it was read, and
        // no line may break after the start tag, where the break would be part of it. A
        // block of them (a noframes) stands on lines of its own as it does holding markup, which
        // is what it holds when read again.
        const bool block = !isInline(node) && !(mode & ModePreformatted);
        if (block && o.verticalSpace == TriYes && takesBlankLineBefore(p, node)) lineBreak(p, indent);
        if (block) flushPending(p, indent);
        const uint32_t linesBefore = p->linesWritten;
        printStartTag(doc, mode | ModePreformatted, indent, node);
        printChildren(doc, mode | ModePreformatted | ModeNoWrap | ModeCData, 0, node);
        printEndTag(doc, mode, indent, node);
        // Its text's line ends left its last line unindented: a wrap after it is indented
        // as the element's own line, as it is when that text was indented by an earlier run.
        if (p->linesWritten != linesBefore && p->indentSlot == 0) {
            p->indent[1].spaces = int(indent);
            p->indentSlot = 1;
        }
        // And it ends the line as a block does.
        if (block && o.indent == TriNo && !o.omitOptionalTags && o.verticalSpace != TriYes) lineBreak(p, indent);
        else if (block && o.verticalSpace == TriYes && node->next) lineBreak(p, indent);
        return;
    }
    if (holdsRawText(node) && insideForeign(node)) {
        // In XHTML and XML its text is escaped; in svg or math the reader keeps its white
        // space as it is, so none is added around it.
        printStartTag(doc, mode | ModePreformatted, indent, node);
        printChildren(doc, mode | ModePreformatted | ModeNoWrap, 0, node);
        printEndTag(doc, mode, indent, node);
        return;
    }
    if (isInline(node)) {
        printStartTag(doc, mode, indent, node);
        // In foreign content the white space of an inline element's content is kept, and
        // in a pre nothing is added.
        if (!(mode & (ModeForeignText | ModePreformatted)) && shouldIndentContent(p, node)) {
            flushPending(p, indent + o.indentSpaces);
            printChildren(doc, mode, indent + o.indentSpaces, node);
            flushPending(p, indent);
        } else {
            printChildren(doc, mode, indent, node);
        }
        printEndTag(doc, mode, indent, node);
        return;
    }
    printBlockElement(doc, mode, indent, node);
}

void printNodeHtml(Document* doc, unsigned mode, unsigned indent, Node* node) {
    if (!node) return;
    printInNameSpace<printHtmlNode>(doc, mode, indent, node);
}

void printTree(Document* doc, unsigned mode, unsigned indent, Node* node) {
    printTopLevel(doc, printNodeHtml, mode, indent, node);
}

void printBodyContent(Document* doc) {
    if (!doc) return;
    Node* body = nullptr;
    for (Node* n = asNode(doc)->firstChild; n && !body; n = n->next) {
        if (tagIdOf(n) == TagBody) body = n;
        if (tagIdOf(n) != TagHtml) continue;
        for (Node* c = n->firstChild; c && !body; c = c->next) {
            if (tagIdOf(c) == TagBody) body = c;
            if (tagIdOf(c) == TagFrameset)  // a body inside noframes
                for (Node* f = c->firstChild; f && !body; f = f->next)
                    if (tagIdOf(f) == TagNoframes)
                        for (Node* b = f->firstChild; b && !body; b = b->next)
                            if (tagIdOf(b) == TagBody) body = b;
        }
    }
    if (!body) return;
    // Without a head in the input, what the head holds came from before the body's content
    // (a fragment's title, script or meta): it is printed with the content, so that this
    // output read again gives the same output, where a body that starts with such an
    // element has it read into the head. What the repair added to the head is not.
    // Comments before it, which such a body's first comment is read as, go with them,
    // unless the input had a doctype: then they stood before the document.
    Node* html = body->parent && tagIdOf(body->parent) == TagHtml ? body->parent.get() : nullptr;
    Node* head = nullptr;
    for (Node* n = html ? html->firstChild.get() : nullptr; n && !head; n = n->next)
        if (tagIdOf(n) == TagHead) head = n;
    if (head && head->implicit && html->implicit) {
        const bool readDoctype = doc->lexer && doc->lexer->doctypeVersion != 0;
        // (A CDATA section or an instruction there is read as a comment too.)
        for (Node* n = asNode(doc)->firstChild; n && n != html && !readDoctype; n = n->next)
            if (n->kind == CommentNode || n->kind == CDataNode || n->kind == ProcInstrNode) printTree(doc, 0, 0, n);
        for (Node* child = head->firstChild; child; child = child->next)
            if ((isElement(child) || child->kind == CommentNode) && !child->implicit && child->line > 0)
                printTree(doc, 0, 0, child);
        // What the head holds ends its line, wherever in the head it stood: read again, it
        // stands before what the head gets next.
        if (PrinterState* p = doc->printer; p && p->out && p->lineLength > 0) flushPending(p, 0);
    }
    // What a head holds (and comments) first in the body is read into the head, whose white
    // space is nothing: printed so, it ends its line, with nothing between.
    bool leading = true;
    for (Node* child = body->firstChild; child; child = child->next) {
        if (leading) {
            const bool headElement = isElement(child) && hasContentModel(child, ModelHead);
            if (headElement || child->kind == CommentNode || child->kind == CDataNode || child->kind == ProcInstrNode) {
                if (doc->printer) doc->printer->headLayout = true;
                printTree(doc, 0, 0, child);
                if (doc->printer) doc->printer->headLayout = false;
                continue;
            }
            if (isText(child) && isBlankText(doc->lexer, child)) continue;
            leading = false;
            if (PrinterState* p = doc->printer; p && p->out && p->lineLength > 0) flushPending(p, 0);
        }
        printTree(doc, 0, 0, child);
    }
}

}  // namespace vesk
