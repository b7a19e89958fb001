// PLACEHOLDER until the pretty printer lands: the tree is written back as its text with no
// markup, so that reading, encoding and writing can be exercised end to end.
#include <cstring>

#include "document/document_impl.h"
#include "encoding/output_stream.h"
#include "lexer/lexer.h"
#include "printer/printer.h"

namespace vesk {

namespace {

void writeSpan(Document* doc, const Node* node) {
    const uint8_t* p = doc->lexer->textBuffer + node->start;
    const uint8_t* end = doc->lexer->textBuffer + node->end;
    while (p < end) {
        uint32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        while (extra-- > 0 && p < end) c = (c << 6) | (*p++ & 0x3F);
        putChar(doc->output, c);
    }
}

void writeSubtree(Document* doc, const Node* node) {
    for (; node; node = node->next) {
        if (node->end > node->start && doc->lexer) writeSpan(doc, node);
        writeSubtree(doc, node->firstChild);
    }
}

}  // namespace

void initPrinter(Document*) {}
void freePrinter(Document*) {}
void setIndentWithTabs(Document*, bool) {}
void printTree(Document* doc, unsigned, unsigned, Node* node) {
    if (node) writeSubtree(doc, node->firstChild ? node->firstChild : nullptr);
}
void printBodyContent(Document* doc) { printTree(doc, 0, 0, asNode(doc)); }
void printXmlTree(Document* doc, unsigned mode, unsigned indent, Node* node) { printTree(doc, mode, indent, node); }
void flushPrinter(Document*) {}

}  // namespace vesk
