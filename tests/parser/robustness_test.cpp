// Absurd input: deep nesting, many unclosed elements, many re-opened inline elements, and
// every document of the shared corpus. Each must build quickly into a tree that keeps its
// links and all of its text, and stays within the depth bound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "lexer/lexer.h"
#include "parser/tree_builder.h"
#include "robustness/pathological_inputs.h"
#include "support/tree_walk.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::test {
namespace {

struct TreeFacts {
    size_t textBytes = 0;  // bytes of every text node
    size_t elements = 0;
    int depth = 0;         // deepest node below the root
};

TreeFacts measure(Document* doc) {
    TreeFacts facts;
    walkTree(documentRoot(doc), [&](Node* node, int depth) {
        if (depth > facts.depth) facts.depth = depth;
        if (node->kind == TextNode) facts.textBytes += node->end - node->start;
        if (isElement(node)) ++facts.elements;
    });
    return facts;
}

bool quiet(MessageRecord*) { return false; }

class RobustnessTest : public ::testing::Test {
protected:
    Document* doc = createDocument();
    RobustnessTest() { setMessageCallback(doc, quiet); }
    ~RobustnessTest() override { releaseDocument(doc); }

    // Builds the input and checks links, depth and time; returns the tree's facts.
    TreeFacts build(const std::string& input) {
        auto started = std::chrono::steady_clock::now();
        EXPECT_GE(readFromString(doc, input.c_str()), 0);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A builder quadratic in these inputs takes many minutes; linear ones take a few
        // seconds even under the sanitizers.
        EXPECT_LT(seconds, 60.0) << "out of proportion to the input";
        EXPECT_TRUE(checkNodeIntegrity(documentRoot(doc)));
        TreeFacts facts = measure(doc);
        EXPECT_LE(facts.depth, MaxTreeDepth);
        return facts;
    }
};

using pathological::repeat;

constexpr int Many = 100000;

TEST_F(RobustnessTest, HundredThousandNestedDivisions) {
    TreeFacts facts = build(repeat("<div>x", Many) + repeat("</div>", Many));
    EXPECT_EQ(facts.textBytes, size_t(Many));  // every x is in the tree
    EXPECT_GE(facts.depth, MaxNestingDepth);   // nested up to the limit, not flattened early
}

TEST_F(RobustnessTest, HundredThousandUnclosedBoldElements) {
    TreeFacts facts = build(repeat("<b>x", Many));
    EXPECT_EQ(facts.textBytes, size_t(Many));
}

TEST_F(RobustnessTest, HundredThousandParagraphsEachOpeningAnInlineElement) {
    for (const char* piece : {"<p><b>x", "<p><font><i>x"}) {  // b is pushed once; every font is
        TreeFacts facts = build(repeat(piece, Many));
        EXPECT_EQ(facts.textBytes, size_t(Many)) << piece;
    }
}

TEST_F(RobustnessTest, DeepNestingOfEveryKindOfContainer) {
    for (const char* piece : {"<span>x", "<table><tr><td>x", "<ul><li>x", "<blockquote><object>x",
                              "<frameset><noframes>x", "<h1><center>x", "<dl><dd>x", "<form>x"}) {
        TreeFacts facts = build(repeat(piece, Many / 10));
        EXPECT_EQ(facts.textBytes, size_t(Many / 10)) << piece;
    }
}

TEST_F(RobustnessTest, ManyFramesetsAfterALongOne) {
    TreeFacts facts = build("<frameset>" + repeat("<frame src=\"a\">", Many) + "</frameset>" +
                            repeat("<frameset></frameset>", Many));
    EXPECT_EQ(facts.elements, size_t(Many + 4));  // html, head, title, frameset, frames: the empty ones go
}

TEST_F(RobustnessTest, EnclosingPassesStayWithinTheBound) {
    setOptionByName(doc, "enclose-text", "yes");
    setOptionByName(doc, "enclose-block-text", "yes");
    TreeFacts facts = build(repeat("<blockquote>x<object>y", Many / 10));
    EXPECT_EQ(facts.textBytes, size_t(2 * Many / 10));
}

// Past the limit an element keeps its content without nesting it: the span stays empty and
// its text follows it, while raw text is still read as such.
TEST_F(RobustnessTest, ContentPastTheLimitStaysInTheDeepestElement) {
    setOptionByName(doc, "drop-empty-elements", "no");
    // body is at depth 2, so the last div is at the limit and the em just past it.
    build(repeat("<div>", MaxNestingDepth - 2) + "<em><span>x</span><script>if (a<b) c()</script></em>");
    Node* deepest = documentRoot(doc);
    while (deepest->lastChild && isElement(deepest->lastChild)) deepest = deepest->lastChild;
    Node* em = deepest->parent;
    ASSERT_NE(em, nullptr);
    EXPECT_STREQ(em->element, "em");
    ASSERT_NE(em->firstChild, nullptr);
    EXPECT_STREQ(em->firstChild->element, "span");
    EXPECT_EQ(em->firstChild->firstChild, nullptr);
    Node* text = em->firstChild->next;
    ASSERT_TRUE(text && text->kind == TextNode);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(doc->lexer->textBuffer) + text->start, text->end - text->start), "x");
    Node* script = text->next;
    ASSERT_TRUE(script && script->firstChild);
    Node* code = script->firstChild;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(doc->lexer->textBuffer) + code->start, code->end - code->start),
              "if (a<b) c()");
    EXPECT_TRUE(em->closed);
}

TEST_F(RobustnessTest, EveryCorpusDocumentBuildsASoundTree) {
    namespace fs = std::filesystem;
    fs::path corpus(VESK_CORPUS_DIR);
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int built = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        Document* page = createDocument();
        setMessageCallback(page, quiet);
        int status = readFromFile(page, entry.path().string().c_str());
        if (entry.file_size() > 0) {
            EXPECT_GE(status, 0) << entry.path();
        }
        EXPECT_TRUE(checkNodeIntegrity(documentRoot(page))) << entry.path();
        EXPECT_LE(measure(page).depth, MaxTreeDepth) << entry.path();
        releaseDocument(page);
        ++built;
    }
    EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace vesk::test
