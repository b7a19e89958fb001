// The rewrites made just before a document is written: CDATA sections to text, comments
// dropped, leftover font elements dissolved, typographic punctuation and no-break spaces
// narrowed to plain ASCII.
//
// The narrowing rewrites a text node's bytes in place in the lexer's buffer: every
// replacement is shorter than what it replaces, so the text only shrinks and the node's end
// moves back. Script and style content is program text, not prose, and is left alone: a
// curly quote inside a script's string is not punctuation, and straightening it would
// break the script.
#include <cstring>

#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

namespace {

// The ASCII byte for a UTF-8 sequence starting at `p` (n bytes left), or 0 when the
// sequence is not one to narrow; `length` gets the sequence's length.
using Narrowing = uint8_t (*)(const uint8_t* p, size_t n, size_t* length);

uint8_t narrowTypography(const uint8_t* p, size_t n, size_t* length) {
    if (n < 3 || p[0] != 0xE2 || p[1] != 0x80) return 0;
    *length = 3;
    switch (p[2]) {
        case 0x93:  // U+2013 en dash
        case 0x94:  // U+2014 em dash
            return '-';
        case 0x98:  // U+2018, U+2019, U+201A single quotes
        case 0x99:
        case 0x9A: return '\'';
        case 0x9C:  // U+201C, U+201D, U+201E double quotes
        case 0x9D:
        case 0x9E: return '"';
        default: return 0;
    }
}

uint8_t narrowNoBreakSpace(const uint8_t* p, size_t n, size_t* length) {
    if (n < 2 || p[0] != 0xC2 || p[1] != 0xA0) return 0;
    *length = 2;
    return ' ';
}

void narrowText(Lexer* lexer, Node* node, uint8_t lead, Narrowing narrowing) {
    uint8_t* text = lexer->textBuffer;
    uint8_t* end = text + node->end;
    auto* read = static_cast<uint8_t*>(memchr(text + node->start, lead, size_t(end - (text + node->start))));
    if (!read) return;
    uint8_t* write = read;
    while (read < end) {
        size_t length = 0;
        uint8_t ascii = *read == lead ? narrowing(read, size_t(end - read), &length) : 0;
        if (ascii) {
            *write++ = ascii;
            read += length;
        } else {
            *write++ = *read++;
        }
    }
    node->end = uint32_t(write - text);
}

bool isProgramText(const Node* text) {
    const Node* parent = text->parent;
    return parent && parent->tag && parent->tag->parser == ParseScript;
}

// Narrows the text nodes below top; with preOnly, only those inside elements parsed as
// preformatted.
void narrowTree(Document* doc, Node* top, bool preOnly, uint8_t lead, Narrowing narrowing) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    int preDepth = 0;  // elements parsed as preformatted around the node
    for (const Node* n = top; n; n = n->parent)
        if (n->tag && n->tag->parser == ParsePre) ++preDepth;
    for (Node* node = top->firstChild; node;) {
        if (isText(node) && (!preOnly || preDepth > 0) && !isProgramText(node)) narrowText(lexer, node, lead, narrowing);
        if (node->firstChild) {
            if (node->tag && node->tag->parser == ParsePre) ++preDepth;
            node = node->firstChild;
            continue;
        }
        while (node != top && !node->next) {
            node = node->parent;
            if (node->tag && node->tag->parser == ParsePre) --preDepth;
        }
        node = node == top ? nullptr : node->next.get();
    }
}

}  // namespace

void cdataToText(Document*, Node* top) {
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top))
        if (node->kind == CDataNode) node->kind = TextNode;
}

void removeComments(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node;) {
        if (node->kind != CommentNode) {
            node = nextInDocument(node, top);
            continue;
        }
        Node* next = nextSkippingChildren(node, top);
        removeNode(node);
        freeNode(doc, node);
        node = next;
    }
}

void removeFontElements(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node;) {
        if (!isTag(node, TagFont)) {
            node = nextInDocument(node, top);
            continue;
        }
        Node* next = node->firstChild ? node->firstChild : nextSkippingChildren(node, top);
        dissolveElement(doc, node);
        node = next;
    }
}

void downgradeTypography(Document* doc, Node* top) { narrowTree(doc, top, false, 0xE2, narrowTypography); }

void replaceNonBreakingSpaces(Document* doc, Node* top, bool everywhere) {
    narrowTree(doc, top, !everywhere, 0xC2, narrowNoBreakSpace);
}

}  // namespace vesk
