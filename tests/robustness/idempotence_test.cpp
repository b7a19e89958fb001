// Running the pipeline on its own output, with the same options, changes nothing: every
// document of the shared corpus is run twice under each option set, each run with a fresh
// document as the command would have, and the two outputs must be the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "robustness/pipeline_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// The first line where two texts part, with its neighbours, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ga = bool(std::getline(sa, la)), gb = bool(std::getline(sb, lb));
        if (!ga && !gb) return "(no difference in lines)";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(line) + ":\n  first:  " + (ga ? la : "(end)") + "\n  second: " + (gb ? lb : "(end)");
    }
}

struct Setting {
    const char* name;
    OptionList options;
};

void PrintTo(const Setting& s, std::ostream* out) { *out << s.name; }

class IdempotenceTest : public ::testing::TestWithParam<Setting> {};

TEST_P(IdempotenceTest, SecondRunChangesNothing) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << VESK_CORPUS_DIR;
    size_t unstable = 0;
    for (const fs::path& path : files) {
        if (fs::file_size(path) == 0) continue;  // an empty file cannot be mapped: nothing to read
        std::string first, second;
        {
            PipelineRun run(GetParam().options);
            first = run.runFile(path.string()).output;
        }
        {
            PipelineRun run(GetParam().options);
            second = run.runText(path.string() + " (second run)", first).output;
        }
        if (first != second) {
            ++unstable;
            ADD_FAILURE() << path.filename().string() << " changes on a second run, at "
                          << firstDifference(first, second);
        }
        if (unstable >= 10) break;  // enough to go on with
    }
    EXPECT_EQ(unstable, 0u);
}

// Small documents on which a second run once differed, one per cause, so that the causes
// stay fixed where the corpus is absent.
TEST(Idempotence, DocumentsThatOnceChanged) {
    struct Case {
        const char* input;
        OptionList options;
    };
    const Case cases[] = {
        {"<DIV> abc <B> def <I>", {}},                               // spaces at an edge left by pruning
        {"<div> abc <b> def", {}},                                   // an element closed by the end of input
        {"<p>a <b>x <i></i></b><i>z</i></p>", {}},
        {"<head><noscript><style>XXX</style></noscript>", {}},       // script content after its own line end
        {"<head><noscript><style>XXX</style></noscript>", {{"output-xhtml", "yes"}}},
        {"<head><noscript><basefont><!--foo--></noscript>", {}},     // no line break before a comment among text
        {"<head><title>t</title><!--c--><script>x</script></head>", {}},
        {"<p>x</p><script>a</script><script type=\"text/javascript\" src=\"http://example.com/a/very/long/path/to/a/script.js\"></script><script>b</script>", {}},
        {"<textarea>test</div>test", {}},                            // text after a textarea stays on its line
        {"<!DOCTYPE html><textarea>\n\nfoo</textarea>", {}},        // the newline after <textarea>
        {"<svg><path d=\"M0 0\"/><circle r=\"1\"/></svg>", {}},      // empty-element tags of foreign content
        {"<ul><li><div id='foo'/>A</li></ul>", {}},                  // <div/> laid out as <div></div>
        {"<!doctypehtml><scrIPt type=text/x-foobar;baz>X</SCRipt", {}},  // an end tag cut off by the end
        {"<!DOCTYPE html><!--x--", {{"output-xhtml", "yes"}}},       // a comment close cut off by the end
        {"<?xml version", {}},                                      // an attribute without value before "?>"
        {"<frameset>X", {}},                                        // the document's frameset stays
        {"<a href=\"blah\">aba<table><a href=\"foo\">br<tr><td></td></tr>x</table>aoe", {}},  // no link in a link
        {"<!doctype html><table>X<tr><td><table> <meta></table></table>", {}},               // a head element in a cell
        {"<!DOCTYPE html><html><body><pre>\n\nfoo</pre></body></html>", {{"input-xml", "yes"}}},
        {"<table>a<!doctype html>", {{"input-xml", "yes"}}},
        {"<r><script>/*<![CDATA[*/x();/*]]>*/</script></r>", {{"input-xml", "yes"}}},
        {"<p><a href=x><img src=a> <span> </span> </a></p>", {}},  // empty text beside a pruned element
        {"<p><a href=x>y <span> </span> </a></p>", {}},
        {"<body xml:lang=en><p>x", {{"uppercase-tags", "yes"}}},   // xml:lang makes the output XHTML
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"\"><p onClick=x>x",
         {{"uppercase-tags", "yes"}, {"uppercase-attributes", "yes"}}},
        {"<html><body></body></html><!-- Hi there -->", {{"omit-optional-tags", "yes"}}},  // a comment first in body
        {"<frameset></frameset>\n<div>", {{"omit-optional-tags", "yes"}}},                // an empty body in noframes
        {"<!DOCTYPE html><p><svg xlink:href=foo></svg>", {{"drop-proprietary-attributes", "yes"}}},  // left empty
        // An image at an indentation past the width: no line break between it and the text after it.
        {"<!DOCTYPE html><div><div><div><div><div><div><div><div><div><p><span class=a><img alt=\"\" "
         "src=\"x.png\" width=\"23\" height=\"15\">&nbsp;</span><a href=\"g\">G</a></p>",
         {{"indent", "yes"}, {"indent-spaces", "8"}}},
        {"<!DOCTYPE html><div><div><p>x</p></div></div><style>\na{b:c}\n</style>",
         {{"indent", "auto"}, {"indent-with-tabs", "yes"}}},
        {"<!DOCTYPE html><svg><foreignObject><img></foreignObject></svg>", {{"alt-text", "x"}}},  // one alt
        {"<textarea> <!--- </textarea>->x</textarea> --> </textarea>x", {{"indent", "auto"}, {"wrap", "40"}}},
        {"<p class=\"pf\" class=\"\">x", {{"join-classes", "yes"}}},  // no space joined to nothing
        {"<!DOCTYPE html><title>t</title><div class=\"\" style=\"color: red\">one</div>", {{"clean", "yes"}}},
        // big and tt become styled spans after the clean step: their styles become classes too
        {"<!DOCTYPE html><title>t</title><p><big>one</big> <tt>two</tt></p>", {{"clean", "yes"}}},
        {"<!DOCTYPE html><title>t</title><body text=\"red\"><p><big>one</big></p>", {{"clean", "yes"}}},
        {"<!DOCTYPE html><title>t</title><center>c</center><p><tt>two</tt>", {{"clean", "yes"}, {"output-xhtml", "yes"}}},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"\"><title>t</title><p>x<br />y",
         {{"output-html", "yes"}}},  // an XHTML doctype in HTML output
        // Characters written as references: controls dropped, white space merged with the
        // white space beside it, and what the reader would change written as a reference.
        {"<p title=\"x&#3;y\">one&#13;two</p>", {}},
        {"<pre>a&#9;b&#12;c&#13;d</pre><p title=\"a&#9;b&#13;c\">x", {{"literal-attributes", "yes"}}},
        {"<p title=\"one  &#10;two\">three &#32;four</p><p>&#32; x&#9;</p>", {}},
        // Text-only elements.
        {"<script>var s = \"</em", {}},                                  // the end of input in an end tag
        {"<script><!--<script>x</script>y</script>z--></script>", {}},  // an end tag that only leaves a state
        {"<style<</t", {}},                                              // a style's, too
        {"<pre>&#9", {}},                                                // a tab from a reference in pre
        {"<e>&#xa", {{"input-xml", "yes"}}},                             // a line feed from one in XML
        // Doctypes: the first one names the version; each identifier is given once.
        {"<!D T><!D html>", {}},
        {"<!d P \"\"p\n\"\">", {}},
        {"<td n=<m\" ", {{"input-xml", "yes"}}},                      // a value that starts with '<'
        {"<math><pre>&lt;</pre></math>", {}},                           // a pre ends the math
        {"<math><mtext><pre>&lt;</pre></mtext></math>", {}},            // but not where HTML is read
        {"'", {{"char-encoding", "big5"}, {"quote-marks", "yes"}}},     // a reference in Big5 is decoded
        {"&eacute;&#39;", {{"char-encoding", "shiftjis"}}},
    };
    for (const Case& c : cases) {
        std::string first, second;
        {
            PipelineRun run(c.options);
            first = run.runText(c.input, c.input).output;
        }
        {
            PipelineRun run(c.options);
            second = run.runText(c.input, first).output;
        }
        EXPECT_EQ(first, second) << c.input << "\n" << firstDifference(first, second);
    }
}

// With tabs, each level of indentation is one tab.
TEST(Indentation, OneTabPerLevel) {
    PipelineRun run({{"indent", "auto"}, {"indent-with-tabs", "yes"}, {"vesk-mark", "no"}});
    std::string output = run.runText("tabs", "<!DOCTYPE html><title>t</title><div><div><p>x</p></div></div>").output;
    EXPECT_NE(output.find("<body>\n\t<div>\n\t\t<div>\n\t\t\t<p>x</p>\n\t\t</div>\n\t</div>\n</body>"),
              std::string::npos)
        << output;
}

INSTANTIATE_TEST_SUITE_P(Settings, IdempotenceTest,
                         ::testing::Values(Setting{"defaults", {}},
                                           Setting{"asxhtml", {{"output-xhtml", "yes"}}},
                                           Setting{"indent", {{"indent", "auto"}}},
                                           Setting{"clean", {{"clean", "yes"}}},
                                           Setting{"gdoc", {{"gdoc", "yes"}}},
                                           Setting{"xml", {{"input-xml", "yes"}}}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
