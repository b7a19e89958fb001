// The XML tree printer, and the printers of the node kinds both tree printers hand over
// unchanged: processing instructions, the XML declaration, CDATA and other marked
// sections, and the server-code sections (<% %>, <# #>, <? ?>).
#include <cstring>
#include <initializer_list>

#include "dictionaries/tag_defs.h"
#include "encoding/utf.h"
#include "encoding/xml_names.h"
#include "lexer/lexer.h"
#include "parser/tree_builder.h"
#include "printer/name_spaces.h"
#include "printer/printer.h"
#include "printer/printer_state.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// Server code and marked sections: wrapping stays on only when the section's option
// allows it, and the text is written unchanged either way.
void printRawSection(Document* doc, unsigned indent, Node* node, const char* open, const char* close, bool keepWrap,
                     bool cdataText) {
    PrinterState* p = doc->printer;
    uint32_t saved = keepWrap ? 0 : wrapOff(doc);
    addString(p, open);
    printText(doc, cdataText ? ModeCData : ModeComment, indent, node);
    addString(p, close);
    if (!keepWrap) wrapOn(doc, saved);
}

bool xmlOutput(const PrintOptions& o) { return o.outputXml || o.outputXhtml; }

// Outside the document element XML allows comments and processing instructions only.
bool outsideRoot(const Node* node) { return !node->parent || node->parent->kind == RootNode; }

// Writes bytes into a comment of XML output, where "--" may not stand and a comment may
// not end in '-': a space goes between two dashes and after a last one.
struct CommentWriter {
    PrinterState* p;
    bool dash = false;
    void put(const uint8_t* s, const uint8_t* end) {
        while (s < end) {
            if (*s == '\n') {
                hardLineBreak(p, 0);
                dash = false;
                ++s;
                continue;
            }
            if (*s == '-' && dash) addChar(p, ' ');
            dash = *s == '-';
            uint32_t c = *s;
            int count = 1;
            if (c >= 0x80 && !decodeUtf8(s, size_t(end - s), &c, &count)) c = ReplacementChar;
            addChar(p, c);
            s += count > 0 ? count : 1;
        }
    }
    void put(const char* text) {
        if (text) put(reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + strlen(text));
    }
    void putText(const Document* doc, const Node* node) {
        const Lexer* lx = doc->lexer;
        if (lx && lx->textBuffer && node->end > node->start && node->end <= lx->size)
            put(lx->textBuffer + node->start, lx->textBuffer + node->end);
    }
    void finish() {
        if (dash) addChar(p, ' ');
        addString(p, "-->");
    }
};

// A node XML cannot hold where it stands, written as the comment a browser reads it as:
// "<!" or "<?" and what follows up to ">" (the "[" of a marked section, the "?" of an
// instruction included).
void printAsComment(Document* doc, Node* node, const char* open, const char* name, const char* close) {
    CommentWriter w{doc->printer};
    addString(w.p, "<!--");
    w.put(open);
    w.put(name);
    w.putText(doc, node);
    w.put(close);
    w.finish();
}

// Where text would be read back elsewhere: outside the document element, where XML takes
// none, and in the head, whose text a reader moves to the body.
bool holdsNoText(const Node* node) {
    if (outsideRoot(node)) return true;
    for (const Node* n = node->parent; n; n = n->parent)
        if (n->tag && n->tag->id == TagHead) return true;
    return false;
}

// Server code that XML cannot hold, written as the text a browser reads it as, or as a
// comment where text would move.
void printAsText(Document* doc, unsigned indent, Node* node, const char* open, const char* close) {
    PrinterState* p = doc->printer;
    if (holdsNoText(node)) return printAsComment(doc, node, open, nullptr, close);
    addString(p, "&lt;");
    addString(p, open);
    printText(doc, ModePreformatted, indent, node);
    addString(p, close);
    addString(p, "&gt;");
}

// An instruction whose target XML does not accept: not a name, or a name reserved for the
// declaration.
bool acceptedTarget(const char* target) {
    if (!target || !isValidXmlName(target)) return false;
    return !(strlen(target) == 3 && (target[0] | 32) == 'x' && (target[1] | 32) == 'm' && (target[2] | 32) == 'l');
}

// Server code "<?..." whose text starts with a name XML takes as an instruction's target
// ("<?php echo 1; ?>").
bool phpIsInstruction(const Document* doc, const Node* node) {
    const Lexer* lx = doc->lexer;
    if (!lx || !lx->textBuffer || node->end <= node->start || node->end > lx->size) return false;
    const char* s = reinterpret_cast<const char*>(lx->textBuffer + node->start);
    size_t n = 0, most = node->end - node->start;
    while (n < most && n < 64 && s[n] != ' ' && s[n] != '\t' && s[n] != '\n' && s[n] != '?') ++n;
    if (n == 0 || n == 64) return false;
    char target[65];
    memcpy(target, s, n);
    target[n] = '\0';
    // The instruction's text must not hold "?>" before its end either.
    for (size_t i = n; i + 1 < most; ++i)
        if (s[i] == '?' && s[i + 1] == '>') return false;
    return acceptedTarget(target);
}

bool textEndsWithQuestionMark(const Document* doc, const Node* node) {
    const Lexer* lx = doc->lexer;
    return lx && node->end > node->start && node->end <= lx->size && lx->textBuffer[node->end - 1] == '?';
}

}  // namespace

void printProcessingInstruction(Document* doc, unsigned indent, Node* node, bool inLine) {
    PrinterState* p = doc->printer;
    if (xmlOutput(p->opt) && !acceptedTarget(node->element))
        return printAsComment(doc, node, "?", node->element, node->closed ? "?" : "");
    if (!inLine) setWrapPoint(p, indent);
    addString(p, "<?");
    printName(p, node->element, false);
    printText(doc, ModeCData, indent, node);
    if (p->opt.outputXml || p->opt.outputXhtml || node->closed) addChar(p, '?');
    addChar(p, '>');
    if (!inLine) flushPendingHard(p, indent);
}

void printXmlDeclaration(Document* doc, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    setWrapPoint(p, indent);
    uint32_t saved = wrapOff(doc);
    uint8_t upper = p->opt.uppercaseAttributes;
    p->opt.uppercaseAttributes = UpperAttrNo;
    addString(p, "<?xml");
    bool first = true;
    const bool xml = xmlOutput(p->opt);
    for (const char* name : {"version", "encoding", "standalone"}) {
        Attribute* attr = getAttrByName(node, name);
        // XML output needs a version, and takes no empty encoding or standalone.
        bool empty = !attr || !attr->value || !*attr->value;
        if (xml && first && name[0] == 'v' && empty) {
            addString(p, " version=\"1.0\"");
        } else if (attr && !(xml && empty)) {
            printAttribute(doc, indent, node, attr, first);
        } else {
            continue;
        }
        first = false;
    }
    p->opt.uppercaseAttributes = upper;
    if (!textEndsWithQuestionMark(doc, node)) addChar(p, '?');
    addChar(p, '>');
    wrapOn(doc, saved);
    lineBreak(p, indent);
}

void printCData(Document* doc, unsigned indent, Node* node, bool inLine) {
    PrinterState* p = doc->printer;
    if (xmlOutput(p->opt) && outsideRoot(node)) {
        flushPending(p, 0);
        printAsComment(doc, node, "[CDATA[", nullptr, "]]");
        return flushPending(p, 0);
    }
    if (!p->opt.indentCdata) indent = 0;
    if (!inLine) flushPending(p, indent);
    uint32_t saved = wrapOff(doc);
    addString(p, "<![CDATA[");
    printText(doc, ModeComment, indent, node);
    addString(p, "]]>");
    if (!inLine) flushPending(p, indent);
    wrapOn(doc, saved);
}

void printAsp(Document* doc, unsigned indent, Node* node) {
    const PrintOptions& o = doc->printer->opt;
    if (xmlOutput(o)) return printAsText(doc, indent, node, "%", "%");
    printRawSection(doc, indent, node, "<%", "%>", o.wrapAsp && o.wrapJste, o.wrapAsp);
}

void printJste(Document* doc, unsigned indent, Node* node) {
    const PrintOptions& o = doc->printer->opt;
    if (xmlOutput(o)) return printAsText(doc, indent, node, "#", "#");
    printRawSection(doc, indent, node, "<#", "#>", o.wrapAsp, o.wrapJste);
}

void printPhp(Document* doc, unsigned indent, Node* node) {
    const PrintOptions& o = doc->printer->opt;
    // "<?php" is an instruction XML accepts; "<?=" and the like are not.
    if (xmlOutput(o) && !phpIsInstruction(doc, node)) return printAsComment(doc, node, "?", nullptr, "?");
    printRawSection(doc, indent, node, "<?", "?>", o.wrapPhp, o.wrapPhp);
}

void printSection(Document* doc, unsigned indent, Node* node) {
    const PrintOptions& o = doc->printer->opt;
    if (xmlOutput(o)) return printAsComment(doc, node, "[", nullptr, "]");
    printRawSection(doc, indent, node, "<![", "]>", o.wrapSections, o.wrapSections);
}

void printSpecialNode(Document* doc, unsigned indent, Node* node, bool inLine) {
    switch (node->kind) {
        case DocTypeNode:
            return printDocType(doc, indent, node);
        case ProcInstrNode:
            return printProcessingInstruction(doc, indent, node, inLine);
        case XmlDeclNode:
            return printXmlDeclaration(doc, indent, node);
        case CDataNode:
            return printCData(doc, indent, node, inLine);
        case SectionNode:
            return printSection(doc, indent, node);
        case AspNode:
            return printAsp(doc, indent, node);
        case JsteNode:
            return printJste(doc, indent, node);
        case PhpNode:
            return printPhp(doc, indent, node);
        default:
            return;
    }
}

namespace {

void printXmlNode(Document* doc, unsigned mode, unsigned indent, Node* node) {
    PrinterState* p = doc->printer;
    const PrintOptions& o = p->opt;
    // Inside mixed content and content whose white space is kept, no line end is added:
    // it would become part of the text.
    const bool keep = mode & (ModePreformatted | ModeMixedContent);

    switch (node->kind) {
        case TextNode:
            return printText(doc, mode, indent, node);
        case CommentNode:
            if (!keep) flushPending(p, indent);
            return printComment(doc, mode, indent, node);
        case RootNode:
            for (Node* child = node->firstChild; child; child = child->next) printNodeXml(doc, mode, indent, child);
            return;
        case DocTypeNode:
        case ProcInstrNode:
        case XmlDeclNode:
        case CDataNode:
        case SectionNode:
        case AspNode:
        case JsteNode:
        case PhpNode:
            return printSpecialNode(doc, indent, node, keep);
        case EndTagNode:
            return;
        case StartTagNode:
        case StartEndTagNode:
            break;
    }

    if (hasContentModel(node, ModelEmpty) || (node->kind == StartEndTagNode && !o.outputXhtml)) {
        if (!keep) flushPending(p, indent);
        printStartTag(doc, mode, indent, node);
        return;
    }

    // An element that keeps its white space is printed at indent 0 and its content
    // exactly as it is; mixed content stays on its lines. Neither gets a line end after
    // the start tag or before the end tag, since those would become part of the content,
    // and the same holds for every element inside them.
    bool preserve = (mode & ModePreformatted) || preservesWhiteSpace(node);
    bool mixed = keep || preserve;
    for (const Node* child = node->firstChild; child && !mixed; child = child->next) mixed = isText(child);
    unsigned tagIndent = preserve ? 0 : indent;
    unsigned contentIndent = preserve ? 0 : mixed ? indent : indent + o.indentSpaces;
    unsigned childMode = preserve ? mode | ModePreformatted : mixed ? mode | ModeMixedContent : mode;

    if (!keep) flushPending(p, indent);
    printStartTag(doc, childMode, tagIndent, node);
    if (!mixed && node->firstChild) lineBreak(p, contentIndent);
    for (Node* child = node->firstChild; child; child = child->next) printNodeXml(doc, childMode, contentIndent, child);
    if (!mixed && node->firstChild) flushPending(p, tagIndent);
    printEndTag(doc, mode, tagIndent, node);
}

}  // namespace

void printNodeXml(Document* doc, unsigned mode, unsigned indent, Node* node) {
    if (!node) return;
    printInNameSpace<printXmlNode>(doc, mode, indent, node);
}

void printXmlTree(Document* doc, unsigned mode, unsigned indent, Node* node) {
    printTopLevel(doc, printNodeXml, mode, indent, node);
}

}  // namespace vesk
