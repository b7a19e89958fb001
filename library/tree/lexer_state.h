// The lexer's record: the text buffer that every node's text lives in, the position and
// the version state that every layer from the messages up reads, and the tokenizer's own
// state carried from one call to the next. The record is here, below everything that reads
// it; the tokenizer that drives it is in lexer/, and newLexer and freeLexer in lexer/lexer.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tree/versions.h"
#include "vesk/core.h"

namespace vesk {

struct Document;
struct InlineStackEntry;
struct Node;
struct StyleRules;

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
    VersionSet versionsBesideTags;  // the same but for what the tag tokens narrowed: once the
                              // tree is built, its elements narrow them again, as a second
                              // run sees them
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
    Node* deferredNode;              // token handed out again after the re-opened start tags
    InlineStackEntry* reopenFrom;    // next inline stack entry to re-open, or none
    InlineStackEntry* inlineStack;   // stack of open inline elements
    uint32_t inlineStackCapacity;
    uint32_t inlineStackCount;
    uint32_t inlineStackBase;
    uint32_t inlineStackOpenBase;    // entries below it stand for elements still open around the block being parsed
    StyleRules* styles;       // generated style rules (dictionaries/style_rules.h)
    Allocator* allocator;     // the document's allocator

    // Tokenizer state carried from one call to the next.
    int pendingChar;          // first name character of a tag whose '<' has been read, or -1
    int markupLine;           // position of the '<' of the markup being read
    int markupColumn;
    bool dropNewline;         // a newline right after the last start tag is not content
    bool doctypeRead;         // a doctype has been read: only the first names the version
    uint8_t nestingFailed;    // raw content whose nesting found no end tag to end it, so far (at most 8)
    uint32_t endTagsMissing;  // elements read as text whose end tag, and server code whose close, the rest of the input lacks (bits)
};

// The text buffer.
void addByteToLexer(Lexer* lexer, uint8_t byte);
void addCharToLexer(Lexer* lexer, uint32_t codePoint);  // U+FFFD when it cannot be encoded
void addStringToLexer(Lexer* lexer, const char* text);
void changeLastByte(Lexer* lexer, uint8_t byte);

// Grows the buffer so that `needed` bytes and the NUL after them fit.
void growTextBuffer(Lexer* lexer, uint64_t needed);

// Inline forms for the tokenizer's loops.
inline void reserveText(Lexer* lexer, size_t n) {
    if (uint64_t(lexer->size) + n + 2 >= lexer->capacity) growTextBuffer(lexer, uint64_t(lexer->size) + n);
}
inline void appendTextByte(Lexer* lexer, uint8_t byte) {
    if (lexer->size + 2 >= lexer->capacity) growTextBuffer(lexer, uint64_t(lexer->size) + 1);
    lexer->textBuffer[lexer->size++] = byte;
    lexer->textBuffer[lexer->size] = '\0';
}
inline void appendTextChar(Lexer* lexer, int c) {
    if (unsigned(c) < 0x80)
        appendTextByte(lexer, uint8_t(c));
    else
        addCharToLexer(lexer, uint32_t(c));
}
inline void appendTextBytes(Lexer* lexer, const uint8_t* bytes, size_t n) {
    reserveText(lexer, n);
    memcpy(lexer->textBuffer + lexer->size, bytes, n);
    lexer->size += uint32_t(n);
    lexer->textBuffer[lexer->size] = '\0';
}
// Shortens the text to `size` bytes (never lengthens it).
inline void truncateText(Lexer* lexer, uint32_t size) {
    if (size > lexer->size) return;
    lexer->size = size;
    if (lexer->textBuffer) lexer->textBuffer[size] = '\0';
}

}  // namespace vesk
