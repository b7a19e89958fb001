// A document with a hand-built tree for the printer tests. `build` reads a small,
// well-formed markup sketch without any repair: start and end tags, empty-element tags,
// quoted attributes (bare names have no value), comments (a line end right after one is its line-break flag), <?target text?> and <![CDATA[...]]>,
// and text; script and style content is raw text. Elements are resolved through the tag dictionary; void elements take no
// content. Options set before the first build go through the read's adjustments.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "dictionaries/tag_defs.h"
#include "lexer/lexer.h"
#include "printer/printer.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/vesk.h"

namespace vesk::test {

struct PrinterFixture : testing::Test {
    Document* doc = nullptr;

    void SetUp() override {
        doc = createDocument();
        bufferInit(&messages, doc->allocator);
        setMessageBuffer(doc, &messages);
        set(OptNewline, NewlineLF);
    }
    // The read applies the option adjustments (indent no gives indent-spaces 0, ...), so
    // options set before the first build take part in them.
    void start() {
        if (started) return;
        started = true;
        readFromString(doc, "");
        clearTree();
    }
    void TearDown() override {
        releaseDocument(doc);
        bufferFree(&messages);
    }

    void clearTree() {
        Node* root = asNode(doc);
        Node* first = root->firstChild;
        for (Node* n = first; n; n = n->next) n->parent = nullptr;
        root->firstChild = root->lastChild = nullptr;
        freeNode(doc, first);
    }

    void set(OptionId id, uint64_t value) { setOptionValue(doc, id, value); }

    Node* text(Node* parent, const char* bytes, size_t length, NodeKind kind = TextNode) {
        start();
        Lexer* lx = doc->lexer;
        uint32_t from = lx->size;
        for (size_t i = 0; i < length; ++i) addByteToLexer(lx, uint8_t(bytes[i]));
        Node* node = newNode(doc->treeAllocator, lx);
        node->kind = kind;
        node->start = from;
        node->end = lx->size;
        insertAtEnd(parent, node);
        return node;
    }
    Node* text(Node* parent, const char* s) { return text(parent, s, strlen(s)); }

    Node* element(Node* parent, const std::string& name, NodeKind kind = StartTagNode) {
        start();
        Node* node = newNode(doc->treeAllocator, doc->lexer);
        node->kind = kind;
        node->element = duplicateString(doc->allocator, name.c_str());
        node->tag = findTag(doc, node->element);
        node->closed = true;
        insertAtEnd(parent, node);
        return node;
    }

    // Builds the sketch under the root (or under `parent`) and answers the root.
    Node* build(const std::string& markup, Node* parent = nullptr) {
        start();
        Node* current = parent ? parent : asNode(doc);
        size_t i = 0, n = markup.size();
        while (i < n) {
            if (markup.compare(i, 4, "<!--") == 0) {
                size_t close = markup.find("-->", i + 4);
                Node* c = text(current, markup.data() + i + 4, close - i - 4, CommentNode);
                i = close + 3;
                if (i < n && markup[i] == '\n') {
                    c->lineBreak = true;
                    ++i;
                }
                continue;
            }
            if (markup.compare(i, 9, "<![CDATA[") == 0) {
                size_t close = markup.find("]]>", i + 9);
                text(current, markup.data() + i + 9, close - i - 9, CDataNode);
                i = close + 3;
                continue;
            }
            if (markup.compare(i, 2, "<?") == 0) {
                size_t close = markup.find("?>", i + 2);
                size_t nameEnd = markup.find_first_of(" ?", i + 2);
                Node* pi = text(current, markup.data() + nameEnd, close - nameEnd, ProcInstrNode);
                pi->element = duplicateString(doc->allocator, markup.substr(i + 2, nameEnd - i - 2).c_str());
                pi->closed = true;
                i = close + 2;
                continue;
            }
            if (markup[i] == '<' && i + 1 < n && markup[i + 1] == '/') {
                current = current->parent;
                i = markup.find('>', i) + 1;
                continue;
            }
            if (markup[i] == '<') {
                size_t j = i + 1;
                while (j < n && markup[j] != ' ' && markup[j] != '>' && markup[j] != '/') ++j;
                Node* el = element(current, markup.substr(i + 1, j - i - 1));
                while (j < n && markup[j] != '>' && markup[j] != '/') {
                    while (markup[j] == ' ') ++j;
                    if (markup[j] == '>' || markup[j] == '/') break;
                    size_t k = j;
                    while (k < n && markup[k] != '=' && markup[k] != ' ' && markup[k] != '>' && markup[k] != '/') ++k;
                    std::string name = markup.substr(j, k - j);
                    if (markup[k] == '=') {
                        char quote = markup[k + 1];
                        size_t close = markup.find(quote, k + 2);
                        Attribute* a = addAttribute(doc, el, name.c_str(), markup.substr(k + 2, close - k - 2).c_str());
                        a->delimiter = quote;
                        j = close + 1;
                    } else {
                        addAttribute(doc, el, name.c_str(), nullptr);
                        j = k;
                    }
                }
                if (markup[j] == '/') {
                    el->kind = StartEndTagNode;
                    i = j + 2;
                } else {
                    i = j + 1;
                    if (nodeHasTagId(el, TagScript) || nodeHasTagId(el, TagStyle)) {
                        std::string close = std::string("</") + el->element + ">";
                        size_t end = markup.find(close, i);
                        if (end > i) text(el, markup.data() + i, end - i);
                        i = end + close.size();
                    } else if (!hasContentModel(el, ModelEmpty)) {
                        current = el;
                    }
                }
                continue;
            }
            size_t next = markup.find('<', i);
            if (next == std::string::npos) next = n;
            text(current, markup.data() + i, next - i);
            i = next;
        }
        return asNode(doc);
    }

    // Prints the whole tree through the write step (which picks the HTML or XML printer
    // by the options and restores the options afterwards).
    std::string print() {
        Buffer out;
        bufferInit(&out, doc->allocator);
        writeToBuffer(doc, &out);
        std::string s(reinterpret_cast<const char*>(out.bytes), out.size);
        bufferFree(&out);
        return s;
    }
    // Prints one node and its subtree.
    std::string printNode(Node* node) {
        Buffer out;
        bufferInit(&out, doc->allocator);
        writeNode(doc, &out, node);
        std::string s(reinterpret_cast<const char*>(out.bytes), out.size);
        bufferFree(&out);
        return s;
    }

    Buffer messages{};
    bool started = false;
};

}  // namespace vesk::test
