// The XML tree printer, and the printers of the node kinds both tree printers hand over
// unchanged: processing instructions, the XML declaration, CDATA and other marked
// sections, and the server-code sections (<% %>, <# #>, <? ?>).
#include <cstring>
#include <initializer_list>

#include "dictionaries/tag_defs.h"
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

bool textEndsWithQuestionMark(const Document* doc, const Node* node) {
    const Lexer* lx = doc->lexer;
    return lx && node->end > node->start && node->end <= lx->size && lx->textBuffer[node->end - 1] == '?';
}

}  // namespace

void printProcessingInstruction(Document* doc, unsigned indent, Node* node, bool inLine) {
    PrinterState* p = doc->printer;
    if (!inLine) setWrapPoint(p, indent);
    addString(p, "<?");
    printName(doc, node, node->element, false);
    printText(doc, ModeCData, indent, node);
    // Where the reader ends an instruction only at "?>", it gets one, or it would take in
    // what follows.
    if (p->opt.outputXml || p->opt.outputXhtml || p->opt.assumeXmlProcins || node->closed) addChar(p, '?');
    addChar(p, '>');
    if (!inLine) flushPendingHard(p, indent);
}

void printXmlDeclaration(Document* doc, unsigned indent, Node* node, bool inLine) {
    PrinterState* p = doc->printer;
    if (!inLine) setWrapPoint(p, indent);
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
    if (!inLine) lineBreak(p, indent);
}

void printCData(Document* doc, unsigned indent, Node* node, bool inLine) {
    PrinterState* p = doc->printer;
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
    printRawSection(doc, indent, node, "<%", "%>", o.wrapAsp && o.wrapJste, o.wrapAsp);
}

void printJste(Document* doc, unsigned indent, Node* node) {
    const PrintOptions& o = doc->printer->opt;
    printRawSection(doc, indent, node, "<#", "#>", o.wrapAsp, o.wrapJste);
}

void printPhp(Document* doc, unsigned indent, Node* node) {
    const PrintOptions& o = doc->printer->opt;
    printRawSection(doc, indent, node, "<?", "?>", o.wrapPhp, o.wrapPhp);
}

void printSection(Document* doc, unsigned indent, Node* node) {
    const PrintOptions& o = doc->printer->opt;
    printRawSection(doc, indent, node, "<![", "]>", o.wrapSections, o.wrapSections);
}

void printSpecialNode(Document* doc, unsigned indent, Node* node, bool inLine) {
    switch (node->kind) {
        case DocTypeNode:
            return printDocType(doc, indent, node);
        case ProcInstrNode:
            return printProcessingInstruction(doc, indent, node, inLine);
        case XmlDeclNode:
            return printXmlDeclaration(doc, indent, node, inLine);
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


// Read as HTML, white space between two children of parent (either may be missing, at an
// edge of the content) is dropped: beside a block, at the edges of a block's content,
// after a break, after a comment (a line end there is read as the comment's own, which the
// printer writes again), and anywhere among the children of
// the html element and the head (not inside a noscript there, whose text the reader takes
// for the start of the body). A line end the printer puts there is no content.
bool readerDropsSpace(const Node* parent, const Node* prev, const Node* next) {
    if (nodeHasTagId(parent, TagHtml) || nodeHasTagId(parent, TagHead)) return true;
    if (nodeHasTagId(parent, TagNoscript) && nodeHasTagId(parent->parent, TagHead)) return false;
    auto blockOrBreak = [](const Node* n) { return isElement(n) && (!hasContentModel(n, ModelInline) || nodeHasTagId(n, TagBr)); };
    if (prev ? blockOrBreak(prev) || prev->kind == CommentNode : !hasContentModel(parent, ModelInline))
        return true;
    return next ? blockOrBreak(next) : !hasContentModel(parent, ModelInline);
}

// The content of an element read as HTML takes line ends between its children only where
// the reader drops them again; elsewhere it is mixed content, kept on its lines.
bool htmlContentIsMixed(const Node* node) {
    const Node* prev = nullptr;
    for (const Node* child = node->firstChild; child; prev = child, child = child->next)
        if (isText(child) || !readerDropsSpace(node, prev, child)) return true;
    return !readerDropsSpace(node, prev, nullptr);
}

// Script and style content read as HTML is raw text, which XML would read with its
// markup characters as markup: unless it is XML's character data as it stands, it goes
// into a CDATA section whose delimiters the language's comments hide. Read again as HTML,
// the section is part of the raw text and is written as it stands. Nothing is added
// outside the element, which stands where its neighbours put it.
void printRawTextElement(Document* doc, unsigned mode, Node* node) {
    PrinterState* p = doc->printer;
    const unsigned raw = mode | ModePreformatted | ModeCData;
    printStartTag(doc, raw, 0, node);  // nothing after it: a line end would be content
    if (Node* first = node->firstChild) {
        const bool asItStands = rawTextIsXmlCharacterData(doc, node, false);
        // The content starts on the line after the start tag, as the HTML printer has it:
        // the reader drops a line end right after the tag in some places and keeps it among
        // text, so the output must be the same either way. Content that starts with a line
        // end of its own needs no other, except directly in the head, where it is dropped.
        const uint8_t* text = doc->lexer && isText(first) && first->end > first->start && first->end <= doc->lexer->size
                                  ? doc->lexer->textBuffer + first->start
                                  : nullptr;
        const bool ownFirstLine = text && *text == '\n' && !nodeHasTagId(node->parent, TagHead);
        if (!asItStands || !ownFirstLine) hardLineBreak(p, 0);
        if (asItStands) {
            for (Node* child = first; child; child = child->next) printNodeXml(doc, raw, 0, child);
        } else {
            // The line is broken as the text read again breaks it.
            const char *open, *close;
            scriptCommentSyntax(node, &open, &close);
            addString(p, open);
            addString(p, "<![CDATA[");
            addString(p, close);
            hardLineBreak(p, 0);
            printChildrenInCData(doc, raw, 0, node);
            if (textEndsInOwnEndTagName(doc, node, node->lastChild)) {
                addString(p, "]]>");
            } else {
                if (p->lineLength > 0) hardLineBreak(p, 0);
                addString(p, open);
                addString(p, "]]>");
                addString(p, close);
            }
        }
    }
    printEndTag(doc, mode, 0, node);
}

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

    // What the HTML reader read (o.inputXml off) is read so again: its raw text and its
    // foreign content's references as written, its white space where HTML counts it.
    const bool htmlRead = !o.inputXml;
    if (htmlRead && (nodeHasTagId(node, TagScript) || nodeHasTagId(node, TagStyle))) {
        if (!keep) flushPending(p, indent);
        if (mode & ModeForeignText) return printRawTextInForeign(doc, mode | ModeMixedContent, indent, node);
        return printRawTextElement(doc, mode, node);
    }
    if (htmlRead && (nodeHasTagId(node, TagSvg) || nodeHasTagId(node, TagMath))) mode |= ModeForeignText;

    // An element that keeps its white space is printed at indent 0 and its content
    // exactly as it is; mixed content stays on its lines. Neither gets a line end after
    // the start tag or before the end tag, since those would become part of the content,
    // and the same holds for every element inside them.
    // So is a noframes (or an iframe, a noembed) holding text in svg or math, whose text the
    // reader keeps there as it stands.
    bool preserve = (mode & ModePreformatted) || preservesWhiteSpace(node) || (htmlRead && nodeHasTagId(node, TagTextarea)) ||
                    (htmlRead && (mode & ModeForeignText) && holdsRawText(node));
    bool mixed = keep || preserve || (htmlRead && htmlContentIsMixed(node));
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
