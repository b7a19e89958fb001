// The cleanups of word processor exports: Word 2000 documents under word-2000 and Google
// Docs exports under gdoc, on small documents (each behaviour with its messages), on the
// sample letters of the end-to-end cases (nothing of the vendor markup left, every
// paragraph's text in order, the output stable when run again) and on documents that are
// not Word 2000 documents, which word-2000 leaves exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "robustness/pathological_inputs.h"
#include "robustness/pipeline_fixture.h"
#include "support/message_order.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// One row of the case tables below. The two tables run through the same test body, so a new
// behaviour needs a new row and no new code. The name doubles as the test's name, and a null
// absent means there is no forbidden text.
struct OfficeCase {
    const char* name;
    const char* input;
    OptionList options;                 // besides vesk-mark no and wrap 0
    const char* body;                   // the output from <body> to </body>
    std::vector<const char*> messages;  // texts the messages must hold, in this order
    const char* absent;                 // a text the messages must not hold (or nothing)
};

// GoogleTest finds this overload by argument type and uses it to show a parameter, so a failure
// names the case instead of dumping the struct's bytes.
void PrintTo(const OfficeCase& c, std::ostream* out) { *out << c.name; }

// Cuts from the opening body tag through the closing one; 7 is the length of the closing tag. The
// search text for the opening tag leaves off its final bracket, so attributes left on body are
// still found and show up in the comparison. If either tag is missing the whole output comes back,
// and the failed comparison then shows it.
std::string bodyOf(const std::string& output) {
    size_t from = output.find("<body");
    size_t to = output.find("</body>");
    return from == std::string::npos || to == std::string::npos ? output : output.substr(from, to + 7 - from);
}

// Empty because the parameter is all the state the test needs. The Word and Google Docs tables are
// both instantiated on this one fixture.
class OfficeCleanup : public ::testing::TestWithParam<OfficeCase> {};

TEST_P(OfficeCleanup, RewritesAsExpected) {
    const OfficeCase& c = GetParam();
    OptionList options = {{"vesk-mark", "no"}, {"wrap", "0"}};
    options.insert(options.end(), c.options.begin(), c.options.end());
    PipelineRun run(options);
    PipelineResult result = run.runText(c.name, c.input);
    // An exact comparison, line breaks included, so a change to how the printer lays out blocks
    // breaks these cases even when the cleanup itself is unchanged.
    EXPECT_EQ(bodyOf(result.output), c.body);
    expectMessages(result.messages, c.messages, c.absent);
}

// A macro and not a constant, because the rows rely on the compiler joining adjacent string
// literals into one. The xmlns:o declaration matters: the rows further down that have only a
// generator meta are left alone unless bare is also given. The rows using this head never close
// body or html and leave that to the parser.
#define WORD_HEAD "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><title>t</title></head><body>"
// This list and the next must stay above the tables that copy them. Namespace-scope objects in one
// source file are initialised from top to bottom, so a table placed earlier would copy a list not
// yet constructed.
const OptionList word = {{"word-2000", "yes"}};
const OptionList gdoc = {{"gdoc", "yes"}};

// Two rows need tracing. In the first, a and b share a bullet class and form one ul, c has the
// number class and gets an ol, and d has no class but an mso-list style, which starts another ul.
// In the nested blocks, elements inside an open block vanish while bare text stays, giving a12.
// The i element after the inner endif must still vanish, which shows that this endif closed only
// the inner block, while the b element standing between the two outer blocks is kept.
const OfficeCase wordCases[] = {
    {"list_paragraphs_become_one_list_per_kind",
     WORD_HEAD "<p class=MsoListBullet>a</p><p class=MsoListBullet style='mso-list:l0'>b</p>"
               "<p class=MsoListNumber>c</p><p style='margin-left:.5in;mso-list:l2 level1'>d</p>",
     word, "<body>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n<ol>\n<li>c</li>\n</ol>\n<ul>\n<li>d</li>\n</ul>\n</body>",
     {"replacing unexpected <p> with <li>"}, nullptr},
    {"code_paragraphs_become_one_pre",
     WORD_HEAD "<p class=Code>if&nbsp;(a)<o:p></o:p></p><p class=code>&nbsp;&nbsp;b();</p><p>after</p>", word,
     "<body>\n<pre>if (a)\n  b();\n</pre>\n<p>after</p>\n</body>", {"<o:p> is not approved by W3C"}, nullptr},
    {"paragraphs_without_margins_become_one_pre",
     WORD_HEAD "<p style='margin-top: 0in; margin-bottom: 0in'>one</p>"
               "<p class=MsoNormal style='MARGIN-TOP: 0; margin-bottom: 0'>two <span>2</span></p><p>after</p>",
     word, "<body>\n<pre>one\ntwo 2</pre>\n<p>after</p>\n</body>", {"replacing unexpected <p> with <pre>"}, nullptr},
    {"o_p_is_reported_and_its_content_kept", WORD_HEAD "<p>a<o:p>b<o:p>c</o:p></o:p>d</p>", word,
     "<body>\n<p>abcd</p>\n</body>", {"<o:p> is not approved by W3C", "<o:p> is not approved by W3C"}, nullptr},
    {"an_if_block_keeps_only_its_text",
     WORD_HEAD "<p><![if !supportLists]><span style='font-family:Symbol'>*</span>kept <![endif]>text</p>", word,
     "<body>\n<p>kept text</p>\n</body>", {}, nullptr},
    {"an_if_not_vml_section_goes_but_its_fallback_image_stays",
     WORD_HEAD "<p>a<![if !vml]><img src=\"s.gif\" alt=\"s\"><![endif]><![else]>b</p>", word,
     "<body>\n<p>a<img src=\"s.gif\" alt=\"s\">b</p>\n</body>", {}, nullptr},
    {"nested_if_blocks_end_at_their_own_endif",
     WORD_HEAD "<p>a<![if x]><b>gone</b>1<![if y]><i>gone</i>2<![endif]><![endif]><b>kept</b>3"
               "<![if x]>4<![if y]>5<![endif]><i>gone</i><![endif]>6</p>",
     word, "<body>\n<p>a12<b>kept</b>3456</p>\n</body>", {}, nullptr},
    {"an_empty_cell_keeps_a_no_break_space",
     WORD_HEAD "<table><tr><td><![if !supportEmptyParas]><![endif]></td><td>"
               "<![if !supportEmptyParas]><![endif]>x</td></tr></table><p><![if !supportEmptyParas]><![endif]>y</p>",
     word, "<body>\n<table>\n<tr>\n<td>&nbsp;</td>\n<td>&nbsp;x</td>\n</tr>\n</table>\n<p>y</p>\n</body>", {}, nullptr},
    {"word_attributes_go_and_others_stay",
     WORD_HEAD "<p class=MsoNormal lang=EN-GB style='color:red' id=k>a<span class=x>b</span><font face=Arial>c</font></p>"
               "<p class=Other title=t>d</p><p class=Code2>e</p>"
               "<table width=5><tr height=3><td width=2 height=1 x:num=1 align=left>v</td></tr></table>",
     word,
     "<body>\n<p id=\"k\">abc</p>\n<p class=\"Other\" title=\"t\">d</p>\n<p class=\"Code2\">e</p>\n"
     "<table width=\"5\">\n<tr>\n<td align=\"left\">v</td>\n</tr>\n</table>\n</body>",
     {}, nullptr},
    {"spacer_paragraphs_are_dissolved_or_trimmed",
     WORD_HEAD "<p>a</p><p class=MsoNormal>&nbsp;</p><p class=MsoNormal></p><p class=MsoNormal><o:p></o:p></p><p>b</p>",
     word, "<body>\n<p>a</p>\n&nbsp;\n<p>b</p>\n</body>", {"trimming empty <p>", "trimming empty <p>"}, nullptr},
    {"an_empty_paragraph_kept_loses_its_word_attributes",
     WORD_HEAD "<p>a</p><p class=MsoNormal style='mso-x:1'></p><p>b</p>", {{"word-2000", "yes"}, {"drop-empty-paras", "no"}},
     "<body>\n<p>a</p>\n<p></p>\n<p>b</p>\n</body>", {}, "trimming"},
    {"content_left_between_list_paragraphs_ends_the_list",
     WORD_HEAD "<div><p class=MsoListBullet>a</p><span>b</span><p class=MsoListBullet>c</p><!-- note -->"
               "<p class=MsoListBullet>d</p><p class=Code>e</p><p class=MsoNormal>&nbsp;</p><p class=Code>f</p></div>",
     word,
     "<body>\n<div>\n<ul>\n<li>a</li>\n</ul>\nb\n<ul>\n<li>c</li>\n<li>d</li>\n</ul>\n<pre>e\n</pre>\n&nbsp;\n<pre>f\n</pre></div>\n"
     "</body>",
     {}, nullptr},
    {"head_markup_of_the_word_processor_goes",
     "<html xmlns=\"http://www.w3.org/TR/REC-html40\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" lang=en>"
     "<head><meta name=ProgId content=Word.Document><link rel=File-List href=\"f.xml\"><link rel=stylesheet href=\"s.css\">"
     "<title>t</title><!--[if gte mso 9]><xml><o:DocumentProperties></o:DocumentProperties></xml><![endif]-->"
     "<style><!-- p.MsoNormal {mso-style-parent:\"\"} --></style></head><body><p>x</p></body></html>",
     word, "<body>\n<p>x</p>\n</body>",
     {"<html> proprietary attribute \"xmlns:o\"", "<html> proprietary attribute \"lang\""}, "attribute \"xmlns\""},
    {"a_generator_meta_alone_is_not_enough_without_bare",
     "<html><head><meta name=Generator content=\"Microsoft Word 9\"><title>t</title></head>"
     "<body><p class=MsoNormal style='mso-x:1'>a<span>b</span></p></body></html>",
     word, "<body>\n<p class=\"MsoNormal\" style='mso-x:1'>a<span>b</span></p>\n</body>", {}, "proprietary"},
    {"bare_cleans_a_document_named_by_its_generator_meta",
     "<html><head><meta name=Generator content=\"Microsoft Word 9\"><title>t</title></head>"
     "<body><p class=MsoNormal style='mso-x:1'>a<span>b</span></p></body></html>",
     {{"word-2000", "yes"}, {"bare", "yes"}}, "<body>\n<p>ab</p>\n</body>", {}, nullptr},
};

// The last argument turns each row's name into the test name's suffix. GoogleTest accepts only
// letters, digits and underscores there and requires the names to be unique within the table, so
// keep to that when adding rows.
INSTANTIATE_TEST_SUITE_P(Word2000, OfficeCleanup, ::testing::ValuesIn(wordCases),
                         [](const ::testing::TestParamInfo<OfficeCase>& info) { return std::string(info.param.name); });

const OfficeCase gdocCases[] = {
    {"spans_dissolve_and_classes_go",
     "<html><head><title>t</title></head><body class=\"c5\"><p class=\"c1 c2\"><span class=\"c3\">a</span>"
     "<span class=\"c4\">b<span>c</span></span><span>d</span></p><ul class=\"lst\"><li class=\"c6\">e</li></ul></body></html>",
     gdoc, "<body>\n<p>abcd</p>\n<ul>\n<li>e</li>\n</ul>\n</body>", {}, nullptr},
    {"empty_anchors_give_their_parent_an_id",
     "<html><head><title>t</title></head><body><h2><a name=\"h.one\"></a><span>One</span></h2>"
     "<h2 id=\"old\"><a id=\"h.two\"></a>Two</h2><p><a href=\"#h.one\" name=\"n\">back</a></p></body></html>",
     gdoc, "<body>\n<h2 id=\"h.one\">One</h2>\n<h2 id=\"h.two\">Two</h2>\n<p><a href=\"#h.one\" name=\"n\" id=\"n\">back</a></p>\n</body>",
     {}, nullptr},
    {"empty_paragraphs_go", "<html><head><title>t</title></head><body><p class=\"c1\">a</p><p class=\"c2\"></p>"
     "<p class=\"c2\"><span class=\"c3\"></span></p><p>b</p></body></html>",
     gdoc, "<body>\n<p>a</p>\n<p>b</p>\n</body>", {}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(GoogleDocs, OfficeCleanup, ::testing::ValuesIn(gdocCases),
                         [](const ::testing::TestParamInfo<OfficeCase>& info) { return std::string(info.param.name); });

// The generated style element goes and the document is declared as UTF-8, the head's own
// declaration giving way to it.
TEST(GoogleDocsCleanup, TheHeadHoldsOnlyTheUtf8Declaration) {
    PipelineRun run(OptionList{{"gdoc", "yes"}, {"vesk-mark", "no"}});
    PipelineResult result = run.runText(
        "head", "<html><head><meta content=\"text/html; charset=UTF-8\" http-equiv=\"content-type\">"
                "<style type=\"text/css\">.c1{color:#000}</style><title>t</title></head><body><p>x</p></body></html>");
    // The match runs from the opening to the closing head tag, so a style element left between
    // them would break it. The input spells content-type in lower case and puts the content
    // attribute first, so its own declaration copied through unchanged would not match either.
    EXPECT_NE(result.output.find("<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
                                 "<title>t</title>\n</head>"),
              std::string::npos)
        << result.output;
    // The declaration that was already in the head is not dropped silently; its removal is
    // reported.
    EXPECT_NE(result.messages.find("discarding unexpected <meta>"), std::string::npos) << result.messages;
}

// Reads in binary so that line ends and encodings arrive unaltered. A file that cannot be opened
// gives an empty string and no error, so a caller that depends on the content has to check for
// that, as the sample letter test does.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The letters belong to the end-to-end cases and are shared with them, so editing one there also
// changes what the tests below read.
const fs::path casesDir = fs::path(VESK_SOURCE_DIR) / "tests" / "cases";

// The text of every paragraph of the sample letters, in the order written.
const std::vector<const char*> letterTexts = {
    "Moving the build server", "Dear colleagues,", "The build server moves to the new rack on Friday.",
    "push every branch you care about;", "stop any long test runs.", "On the day", "The server goes down at nine.",
    "It comes back by noon.", "Time", "Step", "9:00", "Power off", "12:00", "To check your branches afterwards, run:",
    "git fetch --all", "git branch -r", "| grep mine", "Thank you,", "Ada",
};

// The search only moves forward, so a text that appears too early is reported in the same way as
// one that is gone. A miss leaves the position where it was: if "Step" were missing, "9:00" would
// still be looked for from "Time" onwards, and one fault does not hide the texts after it.
void expectTextsInOrder(const std::string& output) {
    size_t at = 0;
    for (const char* text : letterTexts) {
        size_t found = output.find(text, at);
        EXPECT_NE(found, std::string::npos) << "\"" << text << "\" missing or out of order in:\n" << output;
        if (found != std::string::npos) at = found;
    }
}

// A plain, case-sensitive search of the whole output, so a piece also counts when it stands in the
// text or in an attribute value.
void expectNone(const std::string& output, const std::vector<const char*>& pieces) {
    for (const char* piece : pieces) EXPECT_EQ(output.find(piece), std::string::npos) << piece << " left in:\n" << output;
}

// A letter paired with one set of options. The same Word letter appears twice below, with and
// without clean.
struct LetterRun {
    const char* name;
    const char* file;  // below tests/cases
    OptionList options;
};

void PrintTo(const LetterRun& c, std::ostream* out) { *out << c.name; }

class SampleLetters : public ::testing::TestWithParam<LetterRun> {};

TEST_P(SampleLetters, LoseTheVendorMarkupKeepTheTextAndStayStable) {
    const LetterRun& c = GetParam();
    std::string input = readText(casesDir / c.file);
    // Stops the test at once when the path is wrong; otherwise an empty input would produce a
    // separate failure for each expected text.
    ASSERT_FALSE(input.empty()) << c.file;
    OptionList options = c.options;
    options.push_back({"vesk-mark", "no"});
    PipelineRun first(options);
    std::string once = first.runText(c.file, input).output;
    // The style entry is the bare tag without attributes, so a style element written with a type
    // attribute, as clean output has, does not trip it.
    expectNone(once, {"xmlns:", "mso-", "Mso", "[if", "[endif", "o:p", "<span", "<style>", "class=\"c2\""});
    expectTextsInOrder(once);
    // The two items must sit in one ul with nothing between them, which fails if the paragraphs
    // become two lists or stay paragraphs.
    EXPECT_NE(once.find("<ul>\n<li>push every branch you care about;</li>\n<li>stop any long test runs.</li>\n</ul>"),
              std::string::npos)
        << once;
    // Left without its closing bracket so that an ol with attributes is accepted.
    EXPECT_NE(once.find("<ol"), std::string::npos) << once;
    // A new run with the same options, so nothing carries over from the first except its output.
    // The vendor cleanup is on again and must find nothing left to change.
    PipelineRun second(options);
    EXPECT_EQ(second.runText("its own output", once).output, once);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleLetters,
    ::testing::Values(LetterRun{"word2000", "office-word2000-letter/letter.html", {{"word-2000", "yes"}}},
                      LetterRun{"word2000_clean", "office-word2000-letter/letter.html", {{"word-2000", "yes"}, {"clean", "yes"}}},
                      LetterRun{"gdoc", "office-gdoc-letter/letter.html", {{"gdoc", "yes"}}}),
    [](const ::testing::TestParamInfo<LetterRun>& info) { return std::string(info.param.name); });

// Dissolved spans leave white space at their seams and at the edges of the elements that
// held them: it is kept once, and moved out of inline elements, as a second reading would.
TEST(OfficeCleanup, SecondRunChangesNothing) {
    struct Case {
        const char* input;
        OptionList options;
        const char* body;
    };
    // In the first row the link ends in a space and the next span begins with one; a single space
    // remains and it stands after the anchor. In the second, the pre keeps its spaces: one before
    // the span and two inside it make the three between x and y. The Code paragraph also ends up
    // as a pre, yet its two spaces become one.
    const Case cases[] = {
        {"<p><a href=x><span class=\"c3\">link </span></a><span class=\"c1\"> more</span> <b><span> bold</span></b>x</p>"
         "<h1><span> T </span></h1>",
         {{"gdoc", "yes"}}, "<body>\n<p><a href=\"x\">link</a> more <b>bold</b>x</p>\n<h1>T</h1>\n</body>"},
        {WORD_HEAD "<p>a <span style=x> b </span> c<o:p> </o:p> d <b><span>e </span></b>f</p>"
                   "<pre>x <span>  y </span>  z</pre><p class=Code>k <span> l</span></p>",
         {{"word-2000", "yes"}}, "<body>\n<p>a b c d <b>e</b> f</p>\n<pre>x   y   z</pre>\n<pre>k l\n</pre>\n</body>"},
    };
    for (const Case& c : cases) {
        OptionList options = c.options;
        options.push_back({"vesk-mark", "no"});
        PipelineRun first(options);
        std::string once = first.runText(c.input, c.input).output;
        // Checked before the second run because a wrong result could be stable as well.
        EXPECT_EQ(bodyOf(once), c.body);
        PipelineRun second(options);
        EXPECT_EQ(second.runText("its own output", once).output, once) << c.input;
    }
}

// A document that is not a Word 2000 document comes out of word-2000 exactly as without
// it, messages included, however much it holds of what the cleanup would touch.
TEST(Word2000Cleanup, LeavesOtherDocumentsAsTheyWere) {
    // The built-in input carries a list class, an if section and a Code paragraph, which the table
    // above shows being rewritten in Word documents. It declares the w namespace instead of o and
    // names another generator, so none of that may happen here.
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"lookalike",
         "<html xmlns:w=\"urn:schemas-microsoft-com:office:word\"><head><meta name=generator content=\"Notepad\">"
         "<title>t</title><style>p{}</style></head><body><p class=MsoListBullet style='mso-list:l0'>a</p>"
         "<p><![if !supportLists]><span>*</span><![endif]>b</p><p class=Code>c&nbsp;d</p><!-- x --></body></html>"},
    };
    const fs::path pages = fs::path(VESK_CORPUS_DIR) / "pages";
    std::error_code ec;
    // The error code overload does not throw when the folder is missing. Without a corpus the test
    // still runs on the built-in input instead of being skipped.
    if (fs::is_directory(pages, ec))
        for (const auto& entry : fs::directory_iterator(pages)) inputs.push_back({entry.path().string(), readText(entry.path())});
    for (const auto& [name, text] : inputs) {
        PipelineRun plain(OptionList{});
        PipelineResult without = plain.runText(name, text);
        PipelineRun cleaned(OptionList{{"word-2000", "yes"}});
        PipelineResult with = cleaned.runText(name, text);
        EXPECT_EQ(with.output, without.output) << name;
        EXPECT_EQ(with.messages, without.messages) << name;
    }
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The piece must not be empty,
// since the search would then never advance.
size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// Absurd Word 2000 documents: sections nested a hundred thousand deep, list and code
// paragraphs in elements nested past the builder's bound, and a hundred thousand list
// paragraphs in a row. Each is cleaned without losing a letter of its text.
TEST(Word2000Cleanup, AbsurdDocumentsKeepTheirText) {
    using pathological::repeat;
    // Keep this even: one shape below repeats a unit holding two letters n / 2 times and still has
    // to total n.
    const size_t n = 100'000;
    struct Absurd {
        const char* name;
        std::string body;
        const char* piece;  // what the output holds n times
    };
    // The first shape puts a b element and a Q in each section; the b elements may go but the
    // 100,000 Qs must stay. The second has 50,000 units with two Qs each, one in a list paragraph
    // and one in a code paragraph, again 100,000. The third counts whole li elements, so it also
    // fails if a paragraph keeps its text but does not become an item.
    const Absurd absurd[] = {
        {"nested_sections", "<p>" + repeat("<![if x]><b>-</b>Q", n) + repeat("<![endif]>", n) + "</p>", "Q"},
        {"deep_list_paragraphs", repeat("<div><span><p class=MsoListBullet>Q<o:p></o:p></p><p class=Code>Q</p>", n / 2),
         "Q"},
        {"long_list", repeat("<p class=MsoListBullet>Q</p>", n), "<li>Q</li>"},
    };
    for (const Absurd& a : absurd) {
        // Each o:p element brings a message, as the case table shows, and one of these shapes
        // holds fifty thousand of them.
        PipelineRun run(OptionList{{"word-2000", "yes"}, {"show-warnings", "no"}});
        PipelineResult result = run.runText(a.name, WORD_HEAD + a.body);
        EXPECT_EQ(count(result.output, a.piece), n) << a.name;
        EXPECT_EQ(result.output.find("o:p"), std::string::npos) << a.name;
    }
}

}  // namespace
}  // namespace vesk::test
