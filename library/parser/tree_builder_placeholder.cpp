// PLACEHOLDER until the tokenizer and tree builder land: the whole input becomes one text
// node under the root.
#include "document/document_impl.h"
#include "encoding/input_stream.h"
#include "lexer/lexer.h"
#include "parser/tree_builder.h"

namespace vesk {

void buildDocumentTree(Document* doc) {
    Lexer* lexer = doc->lexer;
    uint32_t from = lexer->size;
    for (int c; (c = readChar(doc->input)) != EndOfStream;) addCharToLexer(lexer, uint32_t(c));
    if (lexer->size == from) return;
    Node* text = newNode(doc->allocator, lexer);
    text->start = from;
    text->end = lexer->size;
    insertAtEnd(asNode(doc), text);
}

void buildXmlTree(Document* doc) { buildDocumentTree(doc); }

}  // namespace vesk

namespace vesk {

void fixXmlDecl(Document*) {}

}  // namespace vesk
