// Creating and freeing the lexer. Its record, the text buffer and the operations on the
// buffer are in tree/lexer_state.h; the tokenizer is in lexer/tokenizer.h.
#pragma once

#include "tree/lexer_state.h"
#include "tree/node.h"

namespace vesk {

struct Document;

Lexer* newLexer(Document* doc);
void freeLexer(Document* doc, Lexer* lexer);

// The node for the token just read (its span is the lexer's current token): for tags the
// name is resolved through the dictionary, and a built-in element spelt exactly as its
// entry shares the entry's name.
Node* newTagNode(Document* doc, NodeKind kind);

}  // namespace vesk
