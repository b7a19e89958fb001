// Reading a document type declaration: <!DOCTYPE root PUBLIC "fpi" "si" [subset]>.
//
// The keyword has been skipped by the state machine; the node's span covers the raw
// declaration after it, white space collapsed outside the internal subset.
#include <cstring>

#include "core/strings.h"
#include "dictionaries/attr_value_checks.h"
#include "dictionaries/node_building.h"
#include "encoding/input_stream.h"
#include "lexer/char_classes.h"
#include "lexer/lexer.h"
#include "lexer/tokenizer.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"

namespace vesk {

namespace {

// Reads one declaration character by character in a single loop, moving between parts named by
// this enum. Each character is appended to the lexer's text buffer before its part examines it, so
// a finished name, keyword or literal is cut from the buffer as the bytes from a remembered start
// up to, but not including, the terminator. The root name becomes the node's element, literals
// become its PUBLIC and SYSTEM attributes, and the internal subset becomes a child text node. The
// node is returned at the closing '>'; a bad name or the end of input gives null.
enum class DeclPart { Name, Between, Keyword, Quoted, Subset };

// An owned copy of the buffer bytes [from, to); an empty string when they are none.
char* copyText(Document* doc, uint32_t from, uint32_t to) {
    uint32_t n = to > from ? to - from : 0;
    auto* copy = static_cast<char*>(allocate(doc->treeAllocator, n + 1));
    if (n) memcpy(copy, doc->lexer->textBuffer + from, n);
    copy[n] = '\0';
    return copy;
}

}  // namespace

Node* parseDocTypeDecl(Document* doc) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    // In HTML a '>' ends the declaration wherever it stands but in the internal subset, a
    // quoted identifier included, as browsers end it: the text after it is the page's.
    const bool xml = cfgBool(doc, OptInputXml);

    lexer->txtStart = lexer->txtEnd = lexer->size;
    Node* node = newNodeOfKind(doc, DocTypeNode);
    lexer->wasWhite = false;
    DeclPart part = DeclPart::Name;
    bool publicId = true;  // the next literal is the public identifier
    int quote = 0;
    uint32_t start = lexer->size;

    for (int c = readChar(in); c != EndOfStream; c = readChar(in)) {
        if (part != DeclPart::Subset && isWhite(c)) {
            if (lexer->wasWhite) continue;
            lexer->wasWhite = true;
            if (c == '\n') c = ' ';
        } else {
            lexer->wasWhite = false;
        }
        appendTextChar(lexer, c);

        switch (part) {
            case DeclPart::Name:
                if (isWhite(c) || c == '>' || c == '[') {
                    node->element = copyText(doc, start, lexer->size - 1);
                    if (c == '>' || c == '[') {
                        truncateText(lexer, lexer->size - 1);
                        ungetChar(in, c);
                    }
                    part = DeclPart::Between;
                }
                break;

            case DeclPart::Between:
                if (toUpper(c) == 'P' || toUpper(c) == 'S') {
                    start = lexer->size - 1;
                    part = DeclPart::Keyword;
                } else if (c == '[') {
                    start = lexer->size;
                    part = DeclPart::Subset;
                } else if (c == '"' || c == '\'') {
                    start = lexer->size;
                    quote = c;
                    part = DeclPart::Quoted;
                } else if (c == '>') {
                    truncateText(lexer, lexer->size - 1);
                    node->end = lexer->size;
                    if (Attribute* system = getAttrByName(node, "SYSTEM"))
                        checkAttributeValue(doc, node, system, CheckUrlValue);
                    if (!isValidXmlName(node->element)) {
                        report(doc, nullptr, nullptr, MALFORMED_DOCTYPE);
                        freeNode(doc, node);
                        return nullptr;
                    }
                    return node;
                }
                break;

            case DeclPart::Keyword:
                if (isWhite(c) || c == '>') {
                    char* word = copyText(doc, start, lexer->size - 1);
                    // Each identifier is given once: a keyword after the public one
                    // cannot start another.
                    publicId = compareCaseless(word, "SYSTEM") != 0 && !getAttrByName(node, "PUBLIC");
                    release(doc->allocator, word);
                    if (c == '>') {
                        truncateText(lexer, lexer->size - 1);
                        ungetChar(in, c);
                    }
                    part = DeclPart::Between;
                }
                break;

            case DeclPart::Quoted:
                if (c == quote || (c == '>' && !xml)) {
                    // A literal after both identifiers says nothing that could be kept.
                    const char* name = publicId ? "PUBLIC" : "SYSTEM";
                    if (!getAttrByName(node, name)) {
                        char* value = copyText(doc, start, lexer->size - 1);
                        Attribute* attr = addAttribute(doc, node, name, value);
                        release(doc->allocator, value);
                        attr->delimiter = quote;
                    }
                    publicId = false;  // a second literal is the system identifier
                    part = DeclPart::Between;
                    if (c == '>') {  // the identifier is cut short: read the '>' again
                        truncateText(lexer, lexer->size - 1);
                        ungetChar(in, c);
                    }
                }
                break;

            case DeclPart::Subset:
                if (c == ']') {
                    uint32_t savedStart = lexer->txtStart, savedEnd = lexer->txtEnd;
                    lexer->txtStart = start;
                    lexer->txtEnd = lexer->size - 1;
                    insertAtEnd(node, newTextNode(doc));
                    lexer->txtStart = savedStart;
                    lexer->txtEnd = savedEnd;
                    part = DeclPart::Between;
                }
                break;
        }
    }

    report(doc, nullptr, nullptr, MALFORMED_DOCTYPE);
    freeNode(doc, node);
    return nullptr;
}

}  // namespace vesk
