// The text buffer that every node's text lives in: growth and appending.
#include "tree/lexer_state.h"

#include <cstring>

namespace vesk {

void growTextBuffer(Lexer* lexer, uint64_t needed) {
    // Offsets are 32-bit: a buffer that would pass 4 GB is out of memory.
    if (needed + 2 >= 0xFFFFFFFFu) panic(lexer->allocator, "Out of memory!");
    uint64_t capacity = lexer->capacity ? lexer->capacity : 8192;
    while (needed + 2 >= capacity) capacity *= 2;
    if (capacity > 0xFFFFFFFFu) capacity = 0xFFFFFFFFu;
    auto* bytes = static_cast<uint8_t*>(reallocate(lexer->allocator, lexer->textBuffer, size_t(capacity)));
    // Only the terminating NUL is written: the rest of the new room is touched when text
    // reaches it, so a large document's buffer costs memory only as far as it is filled.
    bytes[lexer->size] = '\0';
    lexer->textBuffer = bytes;
    lexer->capacity = uint32_t(capacity);
}

void addByteToLexer(Lexer* lexer, uint8_t byte) {
    if (lexer->size + 2 >= lexer->capacity) growTextBuffer(lexer, lexer->size);
    lexer->textBuffer[lexer->size++] = byte;
    lexer->textBuffer[lexer->size] = '\0';
}

void addCharToLexer(Lexer* lexer, uint32_t c) {
    uint8_t bytes[4];
    int n;
    if (c < 0x80) {
        bytes[0] = uint8_t(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = uint8_t(0xC0 | (c >> 6));
        bytes[1] = uint8_t(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000 && c != 0xFFFE && c != 0xFFFF) {
        bytes[0] = uint8_t(0xE0 | (c >> 12));
        bytes[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = uint8_t(0x80 | (c & 0x3F));
        n = 3;
    } else if (c >= 0x10000 && c <= 0x10FFFF) {
        bytes[0] = uint8_t(0xF0 | (c >> 18));
        bytes[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = uint8_t(0x80 | (c & 0x3F));
        n = 4;
    } else {
        bytes[0] = 0xEF;  // U+FFFD for what UTF-8 must not carry
        bytes[1] = 0xBF;
        bytes[2] = 0xBD;
        n = 3;
    }
    if (lexer->size + n + 1 >= lexer->capacity) growTextBuffer(lexer, lexer->size + n);
    memcpy(lexer->textBuffer + lexer->size, bytes, size_t(n));
    lexer->size += n;
    lexer->textBuffer[lexer->size] = '\0';
}

void addStringToLexer(Lexer* lexer, const char* text) {
    if (!text) return;
    size_t n = strlen(text);
    if (n == 0) return;
    if (uint64_t(lexer->size) + n + 2 >= 0xFFFFFFFFu) panic(lexer->allocator, "Out of memory!");
    if (lexer->size + n + 1 >= lexer->capacity) growTextBuffer(lexer, uint32_t(lexer->size + n));
    memcpy(lexer->textBuffer + lexer->size, text, n);
    lexer->size += uint32_t(n);
    lexer->textBuffer[lexer->size] = '\0';
}

void changeLastByte(Lexer* lexer, uint8_t byte) {
    if (lexer->size > 0) lexer->textBuffer[lexer->size - 1] = byte;
}

}  // namespace vesk
