// Cleaning on real pages and on absurd nesting: with clean and XHTML output every corpus
// page comes out as well-formed XML with none of the presentational markup the clean step
// converts, and deeply nested presentational markup is cleaned without losing text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "robustness/pipeline_fixture.h"
#include "support/tree_walk.h"
#include "support/xml_check.h"
#include "tree/attr_def.h"
#include "tree/tag_def.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// What the clean step leaves of presentational markup in the written tree: nothing but
// the align of elements it does not fold (p, div, td, ...) and of captions.
std::string presentationalLeftover(Node* root) {
    std::string found;
    walkTree(root, [&](Node* node, int) {
        if (!found.empty() || !node->tag) return;
        unsigned id = node->tag->id;
        if (id == TagFont || id == TagCenter) found = std::string("<") + node->element + ">";
        for (Attribute* attr = node->attributes; attr && found.empty(); attr = attr->next) {
            if (!attr->dict) continue;
            unsigned a = attr->dict->id;
            bool cell = id == TagTable || id == TagTr || id == TagTd || id == TagTh;
            bool body = id == TagBody && (a == AttrBackground || a == AttrText || a == AttrLink || a == AttrVlink ||
                                          a == AttrAlink);
            bool foldingBlock = (node->tag->model & (ModelBlock | ModelList | ModelDefList | ModelTable)) &&
                                id != TagDiv && id != TagP && id != TagTable && id != TagTr && id != TagLi &&
                                id != TagCaption;
            if ((a == AttrBgcolor && (cell || id == TagBody)) || body || (a == AttrAlign && foldingBlock) ||
                a == AttrColor || a == AttrStyle)
                found = std::string(attr->name) + " on <" + node->element + ">";
        }
    });
    return found;
}

// The well-formedness check the test below relies on finds what it looks for.
TEST(CleanCorpus, TheXmlCheckFindsEachFault) {
    EXPECT_EQ(xmlFault("<!DOCTYPE html>\n<html a=\"1\" b='2'><p>x &amp; &#160;<br /></p><!-- c --></html>\n"), "");
    const char* faulty[] = {
        "<html><p></html>",         "<html a=\"1\" a=\"2\"></html>", "<html a=1></html>",
        "<html><br></html>",        "<html>&nbsp;</html>",         "<html>a < b</html>",
        "<html></html><html></html>", "<html><!-- a -- b --></html>", "<html a=\"<\"></html>",
    };
    for (const char* text : faulty) EXPECT_NE(xmlFault(text), "") << text;
}

TEST(CleanCorpus, PagesCleanedAsXhtmlAreWellFormedAndFreeOfPresentationalMarkup) {
    const fs::path pages = fs::path(VESK_CORPUS_DIR) / "pages";
    std::error_code ec;
    if (!fs::is_directory(pages, ec)) GTEST_SKIP() << "no corpus at " << pages;
    PipelineRun run({{"clean", "yes"}, {"output-xhtml", "yes"}});
    size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(pages)) {
        PipelineResult result = run.runFile(entry.path().string());
        EXPECT_EQ(xmlFault(result.output), "") << entry.path();
        EXPECT_EQ(presentationalLeftover(documentRoot(run.document())), "") << entry.path();
        EXPECT_NE(result.output.find("<style type=\"text/css\">"), std::string::npos) << entry.path();
        ++seen;
    }
    EXPECT_GT(seen, 0u);
}

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

std::string repeat(const std::string& piece, size_t n) {
    std::string out;
    out.reserve(piece.size() * n + 1);
    while (n--) out += piece;
    return out;
}

// Far deeper than the tree builder nests: the clean passes must walk without recursion and
// keep every letter, whatever the depth the builder leaves.
TEST(CleanCorpus, DeepPresentationalNestingIsCleanedWholly) {
    const size_t n = 50'000;
    const std::string shapes[] = {
        "<center><font size=\"+1\" color=\"red\">@",
        "<ul><li><ul><li>@",
        "<blockquote><b><i><u>@",
        "<div style=\"color: red\"><div id=\"d\">@",
        "<table><tr><td bgcolor=\"red\" align=\"left\"><s>@",
    };
    for (const std::string& shape : shapes) {
        PipelineRun run({{"clean", "yes"}, {"output-xhtml", "yes"}});
        std::string input = repeat(shape, n);
        PipelineResult result = run.runText(shape, input);
        EXPECT_EQ(count(result.output, "@"), n)
            << shape;
        EXPECT_EQ(xmlFault(result.output), "") << shape;
        EXPECT_EQ(presentationalLeftover(documentRoot(run.document())), "") << shape;
    }
}

// Two nested divs with n distinct attributes each: merging them moves every attribute of
// the inner one up, which must not compare every pair. Linear is four times as long for
// four times the attributes, quadratic sixteen times; the bound leaves room for noise.
TEST(CleanCorpus, MergingDivsWithManyAttributesTakesTimeInProportion) {
    auto divs = [](size_t n) {
        std::string outer = "<div", inner = "<div";
        for (size_t i = 0; i < n; ++i) {
            outer += " a" + std::to_string(i) + "=\"1\"";
            inner += " b" + std::to_string(i) + "=\"2\" a" + std::to_string(i) + "=\"3\"";
        }
        return outer + ">" + inner + ">@</div></div>";
    };
    auto best = [&](size_t n) {
        double seconds = 1e9;
        for (int i = 0; i < 2; ++i) {
            PipelineRun run({{"clean", "yes"}, {"wrap", "0"}});
            const std::string input = divs(n);
            auto started = std::chrono::steady_clock::now();
            PipelineResult result = run.runText("divs with many attributes", input);
            seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            EXPECT_EQ(count(result.output, "=\"3\""), n);  // the inner values replaced the outer ones
            EXPECT_EQ(count(result.output, "<div"), 1u);
        }
        return seconds;
    };
    const size_t n = 40'000;
    double quarter = best(n / 4), whole = best(n);
    EXPECT_LT(whole, 9 * quarter + 0.5) << quarter << " s for a quarter, " << whole << " s for the whole";
}

}  // namespace
}  // namespace vesk::test
