// Absurd documents through the whole pipeline: each must finish, keep its tree intact and
// its content, and take time in proportion to its size. Each is run at a quarter of its
// test size and at the full test size.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "robustness/pathological_inputs.h"
#include "robustness/pipeline_fixture.h"

namespace vesk::test {
namespace {

using pathological::Case;

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

struct Timed {
    PipelineResult result;
    double seconds;
};

// The best of `runs` runs, so that a busy moment of a shared machine does not pass for a
// slow pass.
Timed runTimed(const Case& c, size_t size, const OptionList& options = {}, int runs = 1) {
    const std::string input = c.make(size);
    Timed best{{}, 1e9};
    for (int i = 0; i < runs; ++i) {
        PipelineRun run(options);
        auto started = std::chrono::steady_clock::now();
        PipelineResult result = run.runText(std::string(c.name) + " x " + std::to_string(size), input);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (seconds < best.seconds) best = {std::move(result), seconds};
    }
    return best;
}

// Linear is four times as long for four times the input, quadratic sixteen times; the bound
// leaves room for noise between the two.
void expectProportional(const Case& c, const Timed& quarter, const Timed& whole) {
    EXPECT_LT(whole.seconds, 9 * quarter.seconds + 0.5)
        << c.name << ": " << quarter.seconds << " s for a quarter, " << whole.seconds << " s for the whole";
}

}  // namespace
}  // namespace vesk::test

namespace vesk::pathological {
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
}  // namespace vesk::pathological

namespace vesk::test {
namespace {

class PathologicalTest : public ::testing::TestWithParam<Case> {};

TEST_P(PathologicalTest, FinishesInTimeProportionalToItsSize) {
    const Case& c = GetParam();
    Timed quarter = runTimed(c, c.testSize / 4, {}, 2);
    Timed whole = runTimed(c, c.testSize, {}, 2);
    EXPECT_FALSE(whole.result.output.empty());
    expectProportional(c, quarter, whole);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PathologicalTest, ::testing::ValuesIn(pathological::cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// What each input must keep: all of its text, every attribute, the whole long value.
TEST(PathologicalContent, NestedDivisionsKeepEveryLetter) {
    const size_t n = 100'000;
    Timed run = runTimed(pathological::cases[0], n);
    EXPECT_EQ(run.result.parsed.textBytes, n);
    EXPECT_GE(run.result.parsed.depth, MaxNestingDepth);  // nested up to the bound, not flattened early
    EXPECT_EQ(count(run.result.output, "x"), n + count(run.result.output, "Linux"));
}

TEST(PathologicalContent, UnclosedInlinesKeepEveryLetter) {
    const size_t n = 100'000;
    Timed run = runTimed(pathological::cases[1], n);
    EXPECT_EQ(run.result.parsed.textBytes, n + 2);
    EXPECT_NE(run.result.output.find('y'), std::string::npos);
    EXPECT_NE(run.result.output.find('z'), std::string::npos);
}

TEST(PathologicalContent, LongLineKeepsEveryWord) {
    const std::string input = pathological::longLine(1'000'000);
    PipelineRun run({});
    PipelineResult result = run.runText("long line", input);
    EXPECT_EQ(count(result.output, "lorem"), count(input, "lorem"));
    EXPECT_EQ(count(result.output, "consectetur"), count(input, "consectetur"));
}

TEST(PathologicalContent, LongAttributeValueIsKeptWhole) {
    const std::string input = pathological::longAttributeValue(1'000'000);
    for (const OptionList& options : {OptionList{}, OptionList{{"output-xhtml", "yes"}}}) {
        PipelineRun run(options);
        PipelineResult result = run.runText("long attribute value", input);
        EXPECT_EQ(count(result.output, "abcdefghij&amp;&lt;&gt;"), count(input, "abcdefghij&amp;<>"));
    }
}

TEST(PathologicalContent, EveryAttributeIsWritten) {
    const size_t n = 100'000;
    PipelineRun run(OptionList{{"wrap", "0"}});  // each attribute whole on its line
    PipelineResult result = run.runText("many attributes", pathological::manyAttributes(n));
    for (size_t i : {size_t(0), n / 2, n - 1})
        EXPECT_NE(result.output.find(" a" + std::to_string(i) + "=\"" + std::to_string(i) + "\""), std::string::npos) << i;
    EXPECT_GE(count(result.output, "=\""), n);
}

TEST(PathologicalContent, EveryIdIsKeptAndEveryRepeatReported) {
    const size_t n = 20'000;
    PipelineRun run({});
    PipelineResult result = run.runText("many ids", pathological::manyIds(n));
    // No anchor name gains an id: each repeats one already held (case folds in HTML 4.01).
    EXPECT_EQ(count(result.output, "id="), 2 * n);
    EXPECT_EQ(count(result.output, "<a name="), n);
    // In HTML 4.01 anchors fold case: each name repeats an id, and so does each b.
    EXPECT_EQ(count(result.messages, "already defined"), 2 * n);
}

TEST(PathologicalContent, UnterminatedCommentsKeepTheirText) {
    const size_t n = 100'000;
    PipelineRun run({});
    PipelineResult result = run.runText("unterminated comments", pathological::unterminatedComments(n));
    EXPECT_EQ(count(result.output, " x "), n);
}

// The same inputs with the options that add passes over the tree and the output.
TEST(PathologicalOptions, EveryInputWithCleaningIndentingAndXhtml) {
    const OptionList options = {{"clean", "yes"}, {"indent", "auto"}, {"output-xhtml", "yes"},
                                {"wrap", "40"}, {"enclose-text", "yes"}, {"merge-emphasis", "yes"}};
    for (const Case& c : pathological::cases) {
        Timed quarter = runTimed(c, c.testSize / 4, options, 2);
        Timed whole = runTimed(c, c.testSize, options, 2);
        EXPECT_FALSE(whole.result.output.empty()) << c.name;
        expectProportional(c, quarter, whole);
    }
}

}  // namespace
}  // namespace vesk::test
