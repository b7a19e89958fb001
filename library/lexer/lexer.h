// The lexer: tokenizer state and the text buffer that every node's text lives in.
#pragma once

#include <cstdint>

#include "lexer/node.h"
#include "lexer/versions.h"

namespace vesk {

struct Document;
struct InlineStackEntry;
struct StyleRule;

enum LexMode : int {
    LexSkipWhitespace = 0,
    LexMixed = 1,
    LexPreformatted = 2,
    LexRawText = 3,
    LexForeign = 4,
    LexCData = 5,
};

struct Lexer {
    int line;                 // position recorded for the token being built
    int column;
    bool wasWhite;            // the last character appended to the current text was white space
    bool pushed;              // ungetToken was called; the next getToken returns token again
    bool insertSpace;         // put one space before the next character read
    bool barBlocks;           // tree-builder flag
    bool movedFromTable;      // content being parsed was moved out of a table
    bool isXhtml;             // the document was recognised as XHTML
    VersionSet versions;      // versions the document can still conform to
    VersionSet doctypeVersion;// version named by the document's doctype; 0 until one is read
    VersionSet versionEmitted;// version chosen for output by the doctype repair
    bool badDoctype;          // reserved for the doctype repair
    uint32_t txtStart;        // span of the current token in the text buffer
    uint32_t txtEnd;
    int state;                // tokenizer state
    Node* token;              // last token returned
    Node* insertedToken;      // token handed out after a pushed-back text token
    Node* root;               // the document's root node
    Node* rawTextParent;      // element whose raw content is read in LexCData mode
    bool bodyEnded;           // a body end tag was seen
    bool htmlEnded;           // an html end tag was seen
    uint8_t* textBuffer;      // the text, UTF-8, always followed by a NUL byte
    uint32_t capacity;        // allocated size of textBuffer
    uint32_t size;            // bytes in use
    InlineStackEntry* deferredNode;  // inline re-opening state
    InlineStackEntry* reopenFrom;
    InlineStackEntry* inlineStack;   // stack of open inline elements
    uint32_t inlineStackCapacity;
    uint32_t inlineStackCount;
    uint32_t inlineStackBase;
    StyleRule* styles;        // style rules created by cleaning
    Allocator* allocator;     // the document's allocator
};

Lexer* newLexer(Document* doc);
void freeLexer(Document* doc, Lexer* lexer);

// The text buffer.
void addByteToLexer(Lexer* lexer, uint8_t byte);
void addCharToLexer(Lexer* lexer, uint32_t codePoint);  // U+FFFD when it cannot be encoded
void addStringToLexer(Lexer* lexer, const char* text);
void changeLastByte(Lexer* lexer, uint8_t byte);

}  // namespace vesk
