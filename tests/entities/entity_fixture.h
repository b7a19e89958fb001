// A document with an input stream over a string and a fresh lexer, and a small text reader
// that does what the tokenizer does with '&': append it and let parseEntity take over.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/input_stream.h"
#include "lexer/char_refs.h"
#include "lexer/lexer.h"
#include "support/lexer_fixture.h"
#include "tree/document_record.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::test {

class EntityTest : public LexerFixture {
protected:
    // A new parse over input: stream, lexer, no messages yet.
    void open(const std::string& input, CharEncoding encoding = EncUtf8) { openBuffer(input, encoding); }

    // Reads the whole input as text in mode (or as an attribute value), decoding every
    // reference; returns the text.
    std::string readText(LexMode mode, bool inAttribute = false) {
        Lexer* lexer = doc->lexer;
        for (int c; (c = readChar(doc->input)) != EndOfStream;) {
            addCharToLexer(lexer, uint32_t(c));
            if (c == '&') parseEntity(doc, mode, inAttribute);
        }
        return std::string(reinterpret_cast<const char*>(lexer->textBuffer), lexer->size);
    }

    std::string decode(const std::string& input, LexMode mode = LexMixed) {
        open(input);
        return readText(mode);
    }

    // "KEY: text" of each message, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const Reported& r : reported) out.push_back(r.key + ": " + r.text);
        return out;
    }
};

// UTF-8 of a code point, for expected texts.
inline std::string utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace vesk::test
