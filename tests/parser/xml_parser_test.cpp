/*
 * Parses short strings with the XML input option on and compares the resulting tree, written out
 * as one line of text, with the expected one. Each test has its own document and message buffer. A
 * read parses, checks the links and returns the shape, and the message text is fetched afterwards,
 * since it has to be flushed first. Options set within a test stay in force for its later reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/tree_builder.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "vesk/vesk.h"

using namespace vesk;

namespace {

struct XmlTree : testing::Test {
    Document* doc = nullptr;
    Buffer messages;
    void SetUp() override {
        doc = createDocument();
        bufferInit(&messages, nullptr);
        setMessageBuffer(doc, &messages);
        setOptionValue(doc, OptInputXml, 1);
    }
    // The document was given the address of the buffer, so it is released first and the buffer
    // outlives it.
    void TearDown() override {
        releaseDocument(doc);
        bufferFree(&messages);
    }
    // The tree as nested names with text in quotes: a(b("x")).
    std::string shape(const Node* node) {
        // Walks the siblings in a loop and recurses into children, so passing a first child prints
        // the whole level. Text nodes hold offsets into the lexer's buffer, not characters of
        // their own.
        std::string s;
        for (; node; node = node->next) {
            if (!s.empty()) s += ' ';
            if (node->kind == TextNode) {
                s += '"' + std::string(reinterpret_cast<char*>(doc->lexer->textBuffer) + node->start,
                                       node->end - node->start) + '"';
            } else if (node->kind == XmlDeclNode) {
                s += "?xml";
            } else {
                // Nodes without a name print as "#".
                s += node->element ? node->element : "#";
            }
            if (node->firstChild) s += "(" + shape(node->firstChild) + ")";
        }
        return s;
    }
    std::string read(const char* text) {
        readFromString(doc, text);
        EXPECT_TRUE(checkNodeIntegrity(doc->root));
        return shape(doc->root->firstChild);
    }
    std::string messageText() {
        flushDocumentMessages();
        return std::string(reinterpret_cast<char*>(messages.bytes), messages.size);
    }
    void flushDocumentMessages() { setMessageBuffer(doc, &messages); }  // replacing flushes the old stream
};

}  // namespace

TEST_F(XmlTree, MirrorsTheNestingAndDropsUnmatchedEndTags) {
    // The </a> arrives while b is open, so it is dropped and does not close a over the head of b.
    EXPECT_EQ(read("<a><b>x</a>"), "a(b(\"x\"))");
    EXPECT_NE(messageText().find("unexpected </a> in <b>"), std::string::npos);
    // Both a and b are left open at the end, yet the count stays at one.
    EXPECT_EQ(documentErrorCount(doc), 1);
    EXPECT_FALSE(doc->root->firstChild->closed);  // left open by the end of input
}

TEST_F(XmlTree, EdgeSpacesAndPreservedWhiteSpace) {
    EXPECT_EQ(read("<a>  x  </a>"), "a(\"x\")");
    // The nested b has no xml:space of its own and takes over "preserve" from a, so the spaces
    // around y stay too.
    EXPECT_EQ(read("<a xml:space=\"preserve\">  x  <b> y </b></a>"), "a(\"  x  \" b(\" y \"))");
    // A pre keeps its spaces even under a parent that asks for the default.
    EXPECT_EQ(read("<a xml:space=\"default\"><pre> y </pre></a>"), "a(pre(\" y \"))");
}

TEST_F(XmlTree, TopLevelTextIsDiscardedAndStrayEndTagsReported) {
    // Text outside any element is dropped, but a second top-level element is kept beside the
    // first.
    EXPECT_EQ(read("text<r/></q><s>1</s>"), "r s(\"1\")");
    std::string text = messageText();
    EXPECT_NE(text.find("discarding unexpected plain text"), std::string::npos);
    EXPECT_NE(text.find("unexpected </q>"), std::string::npos);
}

TEST_F(XmlTree, AddsACompleteDeclaration) {
    setOptionValue(doc, OptAddXmlDecl, 1);
    setOptionValue(doc, OptOutputEncoding, EncLatin1);
    read("<r/>");
    Node* decl = doc->root->firstChild;
    ASSERT_EQ(decl->kind, XmlDeclNode);
    ASSERT_NE(decl->attributes, nullptr);
    EXPECT_STREQ(decl->attributes->name, "version");  // version comes first
    EXPECT_STREQ(decl->attributes->value, "1.0");
    ASSERT_NE(getAttrByName(decl, "encoding"), nullptr);
    EXPECT_STREQ(getAttrByName(decl, "encoding")->value, "iso-8859-1");

    setOptionValue(doc, OptOutputEncoding, EncUtf8);
    // The option to add a declaration is still on, but the written one is kept: its version stays
    // 1.1 and is not replaced by 1.0.
    read("<?xml version=\"1.1\"?><r/>");
    decl = doc->root->firstChild;
    EXPECT_EQ(getAttrByName(decl, "encoding"), nullptr);  // utf8 needs none
    EXPECT_STREQ(getAttrByName(decl, "version")->value, "1.1");
}

TEST_F(XmlTree, DeepNestingStopsAtTheLimitWithoutLosingContent) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<d>";
    text += "x";
    for (int i = 0; i < 100000; ++i) text += "</d>";
    readFromString(doc, text.c_str());
    EXPECT_TRUE(checkNodeIntegrity(doc->root));
    int depth = 0;
    const Node* node = doc->root->firstChild;
    // Counts the nodes that have children and stops at the first without any: <d>x</d> would give
    // 1 and end at the text. The last child is the right path because x comes after every start
    // tag.
    while (node && node->firstChild) {
        ++depth;
        node = node->lastChild;
    }
    EXPECT_LE(depth, MaxNestingDepth);
    ASSERT_TRUE(isText(node));  // the text is still there, at the bottom
    EXPECT_EQ(node->end - node->start, 1u);
}
