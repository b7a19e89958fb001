// A document reading a string through a fresh input stream and lexer, with every message
// recorded: the common ground of the tokenizer's and the character references' tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/input_stream.h"
#include "lexer/lexer.h"
#include "messages/document_streams.h"
#include "tree/document_record.h"
#include "vesk/document.h"
#include "vesk/message_record.h"

namespace vesk::test {

struct Reported {
    std::string key;
    std::string text;  // English
    int line;
    int column;
};

class LexerFixture : public ::testing::Test {
protected:
    Document* doc = createDocument();
    Buffer buf{};
    std::vector<Reported> reported;

    LexerFixture() {
        setAppData(doc, this);
        setMessageCallback(doc, recordMessage);
        bufferInit(&buf, doc->allocator);
    }
    ~LexerFixture() override {
        closeInput();
        bufferFree(&buf);
        releaseDocument(doc);
    }

    static bool recordMessage(MessageRecord* record) {
        auto* self = static_cast<LexerFixture*>(getAppData(messageDocument(record)));
        const char* key = messageKey(record);
        const char* text = messageDefaultText(record);
        self->reported.push_back({key ? key : "?", text ? text : "", messageLine(record), messageColumn(record)});
        return false;
    }

    void closeInput() {
        if (doc->input) freeInputStream(doc->input);
        doc->input = nullptr;
        freeLexer(doc, doc->lexer);
        doc->lexer = nullptr;
    }

    // A new read of input from the buffer: stream, lexer, no messages yet.
    void openBuffer(const std::string& input, CharEncoding encoding) {
        closeInput();
        reported.clear();
        bufferClear(&buf);
        bufferAppend(&buf, input.data(), uint32_t(input.size()));
        buf.next = 0;
        doc->input = newDocumentInputOverBuffer(doc, &buf, encoding);
        doc->lexer = newLexer(doc);
    }
};

}  // namespace vesk::test
