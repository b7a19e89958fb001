// The clean step on small documents: what each rule makes of presentational markup, the
// rules it writes into the style element, and the class numbering across documents.
#include <gtest/gtest.h>

#include <string>

#include "robustness/pipeline_fixture.h"

namespace vesk::test {
namespace {

// The text between two markers of the output, or "(missing)".
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    // The end marker is searched for only after the start marker, and the first match wins for
    // both, so the result is the shortest stretch that follows the first `from`. Neither marker is
    // part of the result. An empty stretch gives "", which stays distinct from "(missing)".
    size_t start = text.find(from);
    if (start == std::string::npos) return "(missing)";
    start += from.size();
    size_t end = text.find(to, start);
    return end == std::string::npos ? "(missing)" : text.substr(start, end - start);
}

// The body is pasted in unescaped, so a case's markup reaches the parser exactly as written.
// Doctype and title are fixed, which leaves the body and the options as the only differences
// between cases.
std::string page(const std::string& body) {
    return "<!DOCTYPE html><html><head><title>t</title></head><body>" + body + "</body></html>";
}

// Both expectations are compared whole, not searched for. `rules` therefore needs the blank before
// each selector and the line end after each rule, and `output` needs the line breaks the printer
// puts between blocks.
struct CleanCase {
    const char* name;
    const char* body;     // the input's body content
    OptionList options;   // besides clean, vesk-mark no and wrap 0
    const char* rules;    // the generated style element's text; "(missing)" for none
    const char* output;   // the output body's content
};

// googletest finds this overload through the namespace of CleanCase, so it has to stay beside the
// struct. Failures then show the case name instead of the raw bytes of the object.
void PrintTo(const CleanCase& c, std::ostream* out) { *out << c.name; }

class CleanRules : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanRules, RewritesAsExpected) {
    const CleanCase& c = GetParam();
    // Expected strings keep a whole paragraph on one line, which wrap 0 makes possible. The case's
    // own options are appended behind these three.
    OptionList options = {{"clean", "yes"}, {"vesk-mark", "no"}, {"wrap", "0"}};
    options.insert(options.end(), c.options.begin(), c.options.end());
    PipelineRun run(options);
    PipelineResult result = run.runText(c.name, page(c.body));
    // The marker takes the line end with it, so the text starts at the blank before the first
    // selector. A document that needed no rules has no such style element, and between() then
    // returns the "(missing)" that the case names.
    EXPECT_EQ(between(result.output, "<style type=\"text/css\">\n", "</style>"), c.rules);
    EXPECT_EQ(between(result.output, "<body>\n", "</body>"), c.output);
}

// Rules come out newest first, and inner elements are numbered before outer ones: in the coloured
// table td gets c1, tr c2 and table c3, while the style element lists c3, c2, c1. Equal
// declarations on the same element name share a class. Of the seven fonts in the size case, "7"
// and "+" both become "larger" and both use c5, so only six rules appear. An element's own
// property beats a folded one: the h2 stays red and takes only the size from its blue font.
const CleanCase cleanCases[] = {
    {"only_child_emphasis_folds_into_headings_not_paragraphs", "<p><b>p</b></p><h1><b>h</b></h1>", {},
     " h1.c1 {font-weight: bold}\n", "<p><b>p</b></p>\n<h1 class=\"c1\">h</h1>\n"},
    {"a_cell_folds_its_only_emphasis",
     "<table><tr><td><b>x</b></td></tr></table>", {},
     " td.c1 {font-weight: bold}\n", "<table>\n<tr>\n<td class=\"c1\">x</td>\n</tr>\n</table>\n"},
    {"the_element_keeps_its_own_colour_over_a_folded_font",
     "<h2 style=\"color: red\"><font color=\"blue\" size=\"4\">x</font></h2>", {},
     " h2.c1 {color: red; font-size: 120%}\n", "<h2 class=\"c1\">x</h2>\n"},
    {"font_size_words_read_two_characters",
     "<p><font size=\"0\">a</font> <font size=\"-0\">b</font> <font size=\"-9\">c</font> "
     "<font size=\"+6\">d</font> <font size=\"7\">e</font> <font size=\"10\">f</font> <font size=\"+\">g</font></p>",
     {},
     " span.c6 {font-size: 70%}\n span.c5 {font-size: larger}\n span.c4 {font-size: 298%}\n"
     " span.c3 {font-size: smaller}\n span.c2 {font-size: 100%}\n span.c1 {font-size: 60%}\n",
     "<p><span class=\"c1\">a</span> <span class=\"c2\">b</span> <span class=\"c3\">c</span> <span class=\"c4\">d</span> "
     "<span class=\"c5\">e</span> <span class=\"c6\">f</span> <span class=\"c5\">g</span></p>\n"},
    {"decorations_become_spans_unless_folded",
     "<p><u>u</u></p><p>a <strike>s</strike></p><h3><u>h</u></h3>", {},
     " h3.c3 {text-decoration: underline}\n span.c2 {text-decoration: line-through}\n"
     " span.c1 {text-decoration: underline}\n",
     "<p><span class=\"c1\">u</span></p>\n<p>a <span class=\"c2\">s</span></p>\n<h3 class=\"c3\">h</h3>\n"},
    {"cell_colours_become_background_colours",
     "<table bgcolor=\"red\"><tr bgcolor=\"blue\"><td bgcolor=\"green\" align=\"right\">x</td></tr></table>", {},
     " table.c3 {background-color: red}\n tr.c2 {background-color: blue}\n td.c1 {background-color: green}\n",
     "<table class=\"c3\">\n<tr class=\"c2\">\n<td class=\"c1\" align=\"right\">x</td>\n</tr>\n</table>\n"},
    {"a_list_of_one_list_joins_the_list_before",
     "<ul><li>a</li></ul><ul><li><ul><li>b</li></ul></li></ul><center>c</center>", {},
     " div.c1 {text-align: center}\n",
     "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>\n<div class=\"c1\">c</div>\n"},
    {"a_list_never_moves_under_a_comment",
     "<ul><li>a</li><!-- c --></ul><ul><li><ul><li>b</li></ul></li></ul>", {}, "(missing)",
     "<ul>\n<li>a</li>\n<!-- c --></ul>\n<ul>\n<li>b</li>\n</ul>\n"},
    {"a_class_without_value_takes_the_folded_class",
     "<h1 class><b class=\"x\">t</b></h1>", {}, " h1.c1 {font-weight: bold}\n", "<h1 class=\"x c1\">t</h1>\n"},
    {"nested_spans_stay_apart_without_merge_spans",
     "<p><span class=\"a\"><span class=\"b\">x</span></span></p>", {{"merge-spans", "no"}}, "(missing)",
     "<p><span class=\"a\"><span class=\"b\">x</span></span></p>\n"},
    {"merge_divs_no_keeps_nested_divs",
     "<center><div>x</div></center>", {{"merge-divs", "no"}}, " div.c1 {text-align: center}\n",
     "<div class=\"c1\">\n<div>x</div>\n</div>\n"},
    {"values_that_could_close_the_style_element_are_escaped",
     "<p style=\"color: red</style><script>alert(1)</script>\">x</p>", {},
     " p.c1 {color: red\\</style\\>\\<script\\>alert(1)\\</script\\>}\n", "<p class=\"c1\">x</p>\n"},
    {"an_inferred_list_gets_its_decoration_as_a_class",
     "<table><tr><td><li>x</li></td></tr></table>", {{"decorate-inferred-ul", "yes"}},
     " ul.c1 {padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex}\n",
     "<table>\n<tr>\n<td>\n<ul class=\"c1\">\n<li>x</li>\n</ul>\n</td>\n</tr>\n</table>\n"},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CleanRules, ::testing::ValuesIn(cleanCases),
                         [](const ::testing::TestParamInfo<CleanCase>& info) { return std::string(info.param.name); });

// A font face longer than a property holds is cut whole characters short, never inside one.
TEST(CleanProperties, ALongFaceIsCutBetweenCharacters) {
    // The single "a" shifts the two-byte characters: with the 13 bytes of "font-family: " they end
    // at even byte counts, 254 after the 120th and 256 after the 121st.
    std::string face = "a";
    for (int i = 0; i < 200; ++i) face += "\xC3\xA9";  // U+00E9, two bytes each
    PipelineRun run(OptionList{{"clean", "yes"}});
    PipelineResult result = run.runText("long face", page("<p>x <font face=\"" + face + "\">y</font></p>"));
    std::string kept = "a";
    for (int i = 0; i < 120; ++i) kept += "\xC3\xA9";  // 13 + 241 bytes: the 121st would not fit
    // The closing brace directly after `kept` pins the cut exactly, since one character more or
    // fewer, or half a character, would not match.
    EXPECT_NE(result.output.find(" span.c1 {font-family: " + kept + "}\n"), std::string::npos) << result.output;
}

TEST(CleanNumbering, ASecondDocumentContinuesTheClassNumbers) {
    // Both documents go through this one run. A new PipelineRun starts again at c1, as the cases
    // above rely on.
    PipelineRun run(OptionList{{"clean", "yes"}});
    const std::string input = page("<center>x</center>");
    EXPECT_NE(run.runText("first", input).output.find("<div class=\"c1\">"), std::string::npos);
    // The input is identical to the first, so c2 shows that the counter goes on and that the
    // earlier c1 is not used again for the same declaration.
    EXPECT_NE(run.runText("second", input).output.find("<div class=\"c2\">"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
