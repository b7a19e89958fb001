// A document built from a string, with the tree written out as a short text and every
// message key recorded in order.
//
// Tree texts: elements by name, "*" after an inferred one, children in parentheses; text
// in quotes; "!doctype", "<!--x-->" and "?xml" for the other node kinds. Siblings are
// separated by one space: html*(head*(title*) body*("hello")).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer/lexer.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "tree/tag_ids.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::test {

class ParserTest : public ::testing::Test {
protected:
    Document* doc = createDocument();
    std::vector<std::string> keys;

    ParserTest() {
        setAppData(doc, this);
        setMessageCallback(doc, recordMessage);
    }
    ~ParserTest() override { releaseDocument(doc); }

    static bool recordMessage(MessageRecord* record) {
        auto* self = static_cast<ParserTest*>(getAppData(messageDocument(record)));
        const char* key = messageKey(record);
        // The follow-up pointing at an earlier position repeats what its message said.
        if (!key || std::string(key) != "PREVIOUS_LOCATION") self->keys.push_back(key ? key : "?");
        return false;
    }

    void option(const char* name, const char* value) { ASSERT_TRUE(setOptionByName(doc, name, value)) << name; }

    void read(const std::string& input) {
        keys.clear();
        ASSERT_GE(readFromString(doc, input.c_str()), 0);
        ASSERT_TRUE(checkNodeIntegrity(documentRoot(doc)));
    }

    std::string text(const Node* node) const {
        const Lexer* lexer = doc->lexer;
        return std::string(reinterpret_cast<const char*>(lexer->textBuffer) + node->start, node->end - node->start);
    }

    std::string dump(const Node* node) const {
        std::string out;
        for (; node; node = node->next) {
            if (!out.empty()) out += ' ';
            switch (node->kind) {
                case TextNode: out += '"' + text(node) + '"'; break;
                case DocTypeNode: out += "!doctype"; break;
                case CommentNode: out += "<!--" + text(node) + "-->"; break;
                case XmlDeclNode: out += "?xml"; break;
                case StartTagNode:
                case StartEndTagNode:
                    out += node->element ? node->element : "?";
                    if (node->implicit) out += '*';
                    break;
                default: out += "kind" + std::to_string(int(node->kind)); break;
            }
            if (node->firstChild) out += '(' + dump(node->firstChild) + ')';
        }
        return out;
    }

    std::string tree() const { return dump(documentRoot(doc)->firstChild); }

    Node* html() const {
        for (Node* node = documentRoot(doc)->firstChild; node; node = node->next)
            if (nodeHasTagId(node, TagHtml)) return node;
        return nullptr;
    }
    Node* child(Node* parent, TagId id) const {
        for (Node* node = parent ? parent->firstChild.get() : nullptr; node; node = node->next)
            if (nodeHasTagId(node, id)) return node;
        return nullptr;
    }
    Node* head() const { return child(html(), TagHead); }
    Node* body() const { return child(html(), TagBody); }
    std::string bodyTree() const {
        Node* b = body();
        return b ? dump(b->firstChild) : "<no body>";
    }

    // The keys reported, leaving out the summary-like ones a test does not look at.
    std::vector<std::string> keysWithout(std::initializer_list<const char*> ignored) const {
        std::vector<std::string> out;
        for (const std::string& key : keys) {
            bool skip = false;
            for (const char* k : ignored) skip |= key == k;
            if (!skip) out.push_back(key);
        }
        return out;
    }
    bool reported(const char* key) const {
        for (const std::string& k : keys)
            if (k == key) return true;
        return false;
    }
};

// A document type that puts the dictionary in its HTML4 reading.
constexpr const char* Html4Doctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";

}  // namespace vesk::test
