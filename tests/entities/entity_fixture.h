// A document with an input stream over a string and a fresh lexer, and a small text reader
// that does what the tokenizer does with '&': append it and let parseEntity take over.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_impl.h"
#include "encoding/input_stream.h"
#include "lexer/char_refs.h"
#include "lexer/lexer.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::test {

struct Reported {
    std::string key;
    std::string text;  // English
    int line;
    int column;
};

class EntityTest : public ::testing::Test {
protected:
    Document* doc = createDocument();
    Buffer buf{};
    std::vector<Reported> reported;

    EntityTest() {
        setAppData(doc, this);
        setMessageCallback(doc, recordMessage);
        bufferInit(&buf, doc->allocator);
    }
    ~EntityTest() override {
        closeInput();
        bufferFree(&buf);
        releaseDocument(doc);
    }

    static bool recordMessage(MessageRecord* record) {
        auto* self = static_cast<EntityTest*>(getAppData(messageDocument(record)));
        const char* key = messageKey(record);
        const char* text = messageDefaultText(record);
        self->reported.push_back(
            {key ? key : "?", text ? text : "", messageLine(record), messageColumn(record)});
        return false;
    }

    void closeInput() {
        if (doc->input) freeInputStream(doc->input);
        doc->input = nullptr;
        freeLexer(doc, doc->lexer);
        doc->lexer = nullptr;
    }

    // A new parse over input: stream, lexer, no messages yet.
    void open(const std::string& input, CharEncoding encoding = EncUtf8) {
        closeInput();
        reported.clear();
        bufferClear(&buf);
        bufferAppend(&buf, input.data(), uint32_t(input.size()));
        buf.next = 0;
        doc->input = newInputStreamOverBuffer(doc, &buf, encoding);
        doc->lexer = newLexer(doc);
    }

    // Reads the whole input as text in mode, decoding every reference; returns the text.
    std::string readText(LexMode mode) {
        Lexer* lexer = doc->lexer;
        for (int c; (c = readChar(doc->input)) != EndOfStream;) {
            addCharToLexer(lexer, uint32_t(c));
            if (c == '&') parseEntity(doc, mode);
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
