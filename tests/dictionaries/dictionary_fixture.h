// A document with a lexer, element nodes built by name, and the codes of the messages
// reported while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "dictionaries/dictionary_state.h"
#include "dictionaries/node_building.h"
#include "dictionaries/tag_defs.h"
#include "lexer/lexer.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::testing_support {

struct DictionaryFixture : ::testing::Test {
    Document* doc = nullptr;
    std::vector<MessageCode> messages;
    std::vector<std::string> texts;  // the messages in English, in the same order

    void SetUp() override {
        doc = createDocument();
        ASSERT_NE(doc, nullptr);
        doc->lexer = newLexer(doc);
        setAppData(doc, this);
        setMessageCallback(doc, [](MessageRecord* record) {
            auto* self = static_cast<DictionaryFixture*>(getAppData(messageDocument(record)));
            self->messages.push_back(messageCode(record));
            const char* text = messageDefaultText(record);
            self->texts.push_back(text ? text : "");
            return false;  // keep the test output quiet
        });
    }
    void TearDown() override {
        // The mode-dependent rows are process-wide: leave them as every parse starts.
        setHtml5Tags(doc);
        releaseDocument(doc);
    }

    // A start tag of that name, resolved the way the tokenizer resolves it, appended to
    // parent (the document's root by default) so that the document frees it.
    Node* element(const char* name, Node* parent = nullptr) {
        Node* node = newNode(doc->treeAllocator, doc->lexer);
        node->kind = StartTagNode;
        node->element = duplicateString(doc->allocator, name);
        findTag(doc, node);
        insertAtEnd(parent ? parent : asNode(doc), node);
        return node;
    }
    // The same with attributes, given as name and value (a value of nothing: no "=").
    Node* element(const char* name, std::initializer_list<std::pair<const char*, const char*>> attrs,
                  Node* parent = nullptr) {
        Node* node = element(name, parent);
        for (const auto& [attr, value] : attrs) addAttribute(doc, node, attr, value);
        return node;
    }
    void option(const char* name, const char* value) { ASSERT_EQ(setOptionByName(doc, name, value), 1) << name; }
    // Makes the document look like HTML 4.01 Transitional rather than HTML5.
    void looksLikeHtml401() {
        doc->lexer->doctypeVersion = Html401Transitional;
        doc->lexer->versions = Html401Transitional;
    }
    // The node's attributes as "name=value" words ("name" alone without value).
    static std::string attributes(const Node* node) {
        std::string text;
        for (const Attribute* attr = node->attributes; attr; attr = attr->next) {
            if (!text.empty()) text += ' ';
            text += attr->name ? attr->name : "?";
            if (attr->value) text += std::string("=") + attr->value;
        }
        return text;
    }
    size_t count(MessageCode code) const {
        size_t n = 0;
        for (MessageCode m : messages) n += m == code;
        return n;
    }
};

}  // namespace vesk::testing_support
