// The document-level rewrites on small documents: emphasis, lists used for indentation,
// the charset declaration, anchors, and the rewrites made at output time, each with the
// messages it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clean/transforms.h"
#include "robustness/pipeline_fixture.h"
#include "support/message_order.h"

namespace vesk::test {
namespace {

// One row of the table below: a document, the options it runs under and what must come out. The
// rows fill the fields by position, so a field added or moved here has to be added or moved in
// each row.
struct TransformCase {
    // Serves three ends: the printed form of the parameter, the document name given to runText and
    // the last part of the test's name. The last use limits it to letters, digits and underscores,
    // without duplicates.
    const char* name;
    const char* input;
    OptionList options;                 // besides vesk-mark no and wrap 0
    // Compared exactly and to the end, so it has to include the closing tags and the final
    // newline.
    const char* output;                 // the output from the line after <html> on
    std::vector<const char*> messages;  // texts the messages must hold, in this order
    const char* absent;                 // a text the messages must not hold (or nothing)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TransformCase. Without it a failure would show the raw bytes of the struct instead of the row's
// name.
void PrintTo(const TransformCase& c, std::ostream* out) { *out << c.name; }

// Holds no state: each row builds its own PipelineRun in the test body, so rows can run alone or
// in any order.
class Transforms : public ::testing::TestWithParam<TransformCase> {};

TEST_P(Transforms, RewriteAsExpected) {
    const TransformCase& c = GetParam();
    // The expected texts rely on both: they hold no generator meta in the head, and they keep each
    // paragraph on one line.
    OptionList options = {{"vesk-mark", "no"}, {"wrap", "0"}};
    // The row's options follow the two fixed ones, in the order the row lists them.
    options.insert(options.end(), c.options.begin(), c.options.end());
    PipelineRun run(options);
    PipelineResult result = run.runText(c.name, c.input);
    // Searched without the closing bracket, so that an html tag with attributes is found too. A
    // doctype does not match, since "<!DOCTYPE html>" has no "<" right before "html".
    size_t html = result.output.find("<html");
    // The newline that ends the html tag's line. In "<!DOCTYPE html>\n<html>\n<head>" the tag is
    // at 16 and its newline at 22, so the compared text begins at 23 with "<head>". A failed
    // search passes on as npos.
    size_t start = html == std::string::npos ? html : result.output.find('\n', html);
    // The npos test has to come first: npos + 1 wraps to 0, and the whole output would be compared
    // instead. The placeholder text makes a missing html element show plainly in the failure.
    EXPECT_EQ(start == std::string::npos ? "(no html element)" : result.output.substr(start + 1), c.output);
    // Reached even when the output differs, because EXPECT_EQ does not end the test; one run
    // reports both kinds of mismatch.
    expectMessages(result.messages, c.messages, c.absent);
}

// Several rewrites have a second row where an option, an attribute or the doctype changes the
// result; keep such rows together when behaviour changes. Indentation adds 2em for each list
// dissolved: one ul gives 2em, two nested ones give a single div of 4em, and the ol with a written
// li stays. In the typography row the literal is split before "a" because a hex escape takes in
// every hex digit after it, and "a" is one.
const TransformCase transformCases[] = {
    {"runs_of_nested_bold_collapse", "<!DOCTYPE html><title>t</title><p><b><b><b>x</b></b></b><i><i>y</i></i></p>", {},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><b>x</b><i>y</i></p>\n</body>\n</html>\n", {}, nullptr},
    {"nested_bold_with_attributes_stays", "<!DOCTYPE html><title>t</title><p><b><b id=\"k\"><b>x</b></b></b></p>", {},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><b><b id=\"k\">x</b></b></p>\n</body>\n</html>\n", {}, nullptr},
    {"nested_bold_stays_without_merge_emphasis", "<!DOCTYPE html><title>t</title><p><b><b>x</b></b></p>",
     {{"merge-emphasis", "no"}},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><b><b>x</b></b></p>\n</body>\n</html>\n", {}, nullptr},
    {"logical_emphasis_renames", "<!DOCTYPE html><title>t</title><p><i class=\"a\">a</i> <b>b</b></p>",
     {{"logical-emphasis", "yes"}},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><em class=\"a\">a</em> <strong>b</strong></p>\n</body>\n</html>\n",
     {}, nullptr},
    {"lists_of_an_inferred_item_indent", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><title>t</title>"
     "<ul><p>x</p></ul><ul><ul><p>y</p></ul></ul><ol><li>z</li></ol>", {},
     "<head>\n<title>t</title>\n</head>\n<body>\n<div style=\"margin-left: 2em\">\n<p>x</p>\n</div>\n"
     "<div style=\"margin-left: 4em\">\n<p>y</p>\n</div>\n<ol>\n<li>z</li>\n</ol>\n</body>\n</html>\n",
     {"missing <li>"}, nullptr},
    {"the_charset_meta_moves_first_and_takes_the_output_name",
     "<!DOCTYPE html><title>t</title><meta name=\"a\" content=\"b\"><meta charset=\"latin1\">"
     "<meta charset=\"utf-8\" http-equiv=\"x\"><p>x",
     {},
     "<head>\n<meta charset=\"utf-8\">\n<title>t</title>\n<meta name=\"a\" content=\"b\">\n</head>\n<body>\n<p>x</p>\n"
     "</body>\n</html>\n",
     {"<meta> attribute \"charset\", incorrect value \"latin1\" replaced", "discarding unexpected <meta>"}, nullptr},
    {"a_content_that_declares_the_charset_stays",
     "<!DOCTYPE html><title>t</title><meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\"><p>x",
     {{"show-meta-change", "yes"}},
     "<head>\n<title>t</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\">\n</head>\n"
     "<body>\n<p>x</p>\n</body>\n</html>\n",
     {}, "replaced"},
    {"another_content_is_replaced_and_reported_on_request",
     "<!DOCTYPE html><title>t</title><meta http-equiv=\"content-type\" content=\"text/html; charset=koi8-r\"><p>x",
     {{"show-meta-change", "yes"}, {"output-encoding", "latin1"}},
     "<head>\n<title>t</title>\n<meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">\n"
     "</head>\n<body>\n<p>x</p>\n</body>\n</html>\n",
     {"<meta> attribute \"content\", incorrect value \"text/html; charset=koi8-r\" replaced"}, nullptr},
    {"add_meta_charset_in_html5", "<!DOCTYPE html><title>t</title><p>x", {{"add-meta-charset", "yes"}},
     "<head>\n<meta charset=\"utf-8\">\n<title>t</title>\n</head>\n<body>\n<p>x</p>\n</body>\n</html>\n",
     {"Added appropriate missing <meta charset=...> to <head>"}, nullptr},
    {"add_meta_charset_in_html4", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title>t</title><p>x",
     {{"add-meta-charset", "yes"}, {"output-encoding", "ascii"}},
     "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=us-ascii\">\n<title>t</title>\n</head>\n"
     "<body>\n<p>x</p>\n</body>\n</html>\n",
     {"Added appropriate missing"}, nullptr},
    {"raw_output_leaves_charset_meta_alone",
     "<!DOCTYPE html><title>t</title><meta charset=\"koi8-r\"><meta charset=\"x\"><p>x",
     {{"output-encoding", "raw"}, {"add-meta-charset", "yes"}},
     "<head>\n<title>t</title>\n<meta charset=\"koi8-r\">\n<meta charset=\"x\">\n</head>\n<body>\n<p>x</p>\n</body>\n"
     "</html>\n",
     {}, "meta"},
    {"anchors_get_ids_unless_the_name_has_blanks",
     "<!DOCTYPE html><title>t</title><p><a name=\"top\">a</a><a name=\"two words\">b</a><a id=\"i\" name=\"n\">c</a>",
     {},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><a name=\"top\" id=\"top\">a</a><a name=\"two words\">b</a>"
     "<a id=\"i\" name=\"n\">c</a></p>\n</body>\n</html>\n",
     {"<a> cannot copy name attribute to id", "<a> id and name attribute value mismatch"}, nullptr},
    {"a_repeated_name_gives_only_its_first_holder_an_id",
     "<!DOCTYPE html><title>t</title><p><a name=\"x\">a</a><a name=\"x\">b</a><span id=\"y\">c</span><a name=\"y\">d</a>",
     {},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><a name=\"x\" id=\"x\">a</a><a name=\"x\">b</a><span id=\"y\">c</span>"
     "<a name=\"y\">d</a></p>\n</body>\n</html>\n",
     {"<a> anchor \"x\" already defined", "<a> anchor \"y\" already defined"}, nullptr},
    {"anchor_as_name_no_drops_names", "<!DOCTYPE html><title>t</title><p><a name=\"n\">a</a><a id=\"i\" name=\"i\">b</a>",
     {{"anchor-as-name", "no"}},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><a id=\"n\">a</a><a id=\"i\">b</a></p>\n</body>\n</html>\n", {},
     "mismatch"},
    {"anchor_as_name_gives_html4_anchors_names", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title>t</title><p><a id=\"i\">a</a>",
     {},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p><a id=\"i\" name=\"i\">a</a></p>\n</body>\n</html>\n", {}, nullptr},
    {"bare_narrows_typography_and_every_no_break_space",
     "<!DOCTYPE html><title>t</title><p>\xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x94 b&nbsp;c</p><script>s=\"\xE2\x80\x9C\"</script>",
     {{"bare", "yes"}},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p>\"a\" - b c</p>\n<script>\ns=\"\xE2\x80\x9C\"\n</script>\n</body>\n</html>\n",
     {}, nullptr},
    {"no_break_spaces_go_only_inside_pre", "<!DOCTYPE html><title>t</title><p>a&nbsp;b</p><pre>c&nbsp;<b>d&nbsp;e</b></pre>",
     {},
     "<head>\n<title>t</title>\n</head>\n<body>\n<p>a&nbsp;b</p>\n<pre>c <b>d e</b></pre>\n</body>\n</html>\n", {},
     nullptr},
    {"escape_cdata_makes_text", "<!DOCTYPE html><title>t</title><svg><![CDATA[a<b]]></svg>", {{"escape-cdata", "yes"}},
     "<head>\n<title>t</title>\n</head>\n<body>\n<svg>a&lt;b</svg>\n</body>\n</html>\n", {}, nullptr},
};

// The lambda replaces GoogleTest's numeric suffixes with the row names, giving for example
// Cases/Transforms.RewriteAsExpected/logical_emphasis_renames, which can be used in a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, Transforms, ::testing::ValuesIn(transformCases),
                         [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

// Fonts that cleaning left (none, for a tree that went through the clean step) are
// dissolved at output time, their content kept in place.
TEST(OutputRewrites, FontElementsAreDissolved) {
    PipelineRun run(OptionList{{"vesk-mark", "no"}});
    // One font lies inside another, so content has to be lifted through two levels and still land
    // between "a" and "d".
    PipelineResult built = run.runText("fonts", "<!DOCTYPE html><title>t</title><p>a<font color=\"red\">b<font>c</font></font>d</p>");
    // Makes sure the pipeline itself left the fonts in place; otherwise the checks below would
    // pass without the rewrite doing anything, so the test stops here.
    ASSERT_NE(built.output.find("<font color=\"red\">"), std::string::npos);
    // Works on the tree that runText left in the run, which is why the run has to stay alive until
    // the last check.
    removeFontElements(run.document(), documentRoot(run.document()));
    Buffer out;
    bufferInit(&out, nullptr);
    // The text in built was written before the rewrite, so the changed tree has to be written a
    // second time.
    writeToBuffer(run.document(), &out);
    // Copies the bytes by their count, so no terminating zero is needed and the buffer can be
    // freed before the checks.
    std::string text(reinterpret_cast<const char*>(out.bytes), out.size);
    bufferFree(&out);
    // The four letters side by side show that both font tags are gone and that the order of the
    // content held.
    EXPECT_NE(text.find("<p>abcd</p>"), std::string::npos) << text;
    // Examines the tree itself, which the written text alone does not vouch for after nodes were
    // moved.
    EXPECT_TRUE(checkNodeIntegrity(documentRoot(run.document())));
}

// Run on its own output with the same options, a charset declaration stays where the first
// run put it, after the generator meta.
TEST(TransformStability, TheCharsetMetaStaysAfterTheGeneratorMeta) {
    // The declared name differs from the one written, so the first run has a real change to make.
    const std::string input = "<!DOCTYPE html><title>t</title><meta charset=\"latin1\"><p>x";
    // Default options, unlike the table's rows: vesk-mark is not turned off, so the generator meta
    // is there to be ordered against.
    PipelineRun first(OptionList{});
    std::string once = first.runText("once", input).output;
    // A separate run, so that only the text passes from the first to the second.
    PipelineRun second(OptionList{});
    // Compares the whole output, so a meta that moved, doubled or changed its value on the second
    // pass would fail.
    EXPECT_EQ(second.runText("twice", once).output, once);
    EXPECT_LT(once.find("name=\"generator\""), once.find("<meta charset=\"utf-8\">"));
}

}  // namespace
}  // namespace vesk::test
