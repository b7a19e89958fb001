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
        // Markup a title's text or XHTML holds as text keeps its '&' where references are kept.
        {"<title<!--&#0", {{"preserve-entities", "yes"}}},
        {"<title<!--&#65", {{"quote-ampersand", "no"}}},
        {"<p><% &#65 %>", {{"preserve-entities", "yes"}, {"output-xhtml", "yes"}}},
        {"<p>b &#3; c</p>", {}},                                      // a dropped reference between spaces
        {"<textarea>a\xC2\xA0" "b</textarea>", {}},                  // a no-break space in a textarea
        {"<a title=<%\nx%>>y</a>", {}},                                 // server code in a value, as written
        {"<a title=<%\nx%>>y</a>", {{"indent", "auto"}}},
        {"<a title=<%=\"&amp;\"%>>y</a>", {}},
        {"<a href=\"<?php&#13\">y</a>", {{"wrap-attributes", "yes"}, {"wrap", "20"}}},  // escaped by fix-uri
        {"<p title=\"<%\x80%>\">x</p>", {{"char-encoding", "mac"}}},  // ASCII output of server code in a value
        {"<svg><title><![CDATA[&pound_x]]></title></svg>", {}},      // markup in svg's title stays markup
        {"<svg<foreignObject<script><<!>F", {}},                     // raw text where HTML is read in svg
        {"<svg><textarea><!--\n", {}},
        {"<xmp>a&amp b &#x</xmp>", {{"preserve-entities", "yes"}}},  // xmp and plaintext become pre
        {"<plaintext>a&amp b &#x", {{"quote-ampersand", "no"}}},
        // Raw text that ends in its own end tag cut short is printed right before the end tag.
        {"<script type=text/x>X</script</script><p>y", {}},
        {"<script type=text/x>X</script</script><p>y", {{"indent", "yes"}}},
        {"<style type=text/css>X</STYLE</style><p>y", {{"output-xhtml", "yes"}}},
        {"<script>X</script", {{"escape-scripts", "no"}, {"output-xhtml", "yes"}}},
        {"<style type=text/css>X</style</style><p>y", {{"output-xml", "yes"}}},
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
        // a block inside an element of mixed content stays inside the inline elements open
        // around it: none is re-opened in the block
        {"<em><a href=\"#\"><div>one</div></a></em>", {}},
        {"<label><a href=\"#\"><p>one</p></a></label><b><a href><i>x</b>y</i></a>", {}},
        {"<span><ins><div>one</div></ins></span>", {}},
        {"<em><menuitem><div>one</div></menuitem></em>", {}},
        // the line ends printed around a block in an inline element of mixed content
        {"x<ins><div>two</div></ins>y<span><menuitem><div>three</div></menuitem></span>", {}},
        {"x<a href=\"x\"><h2>x</h2>w </a>v<pre><del><div>x</div></del></pre>", {}},
        {"<tt><u>two <code>", {}},  // a space moved out by pruning goes on out of every edge
        {"<abbr>x <span></span> <nobr><strong><button> </h2>  three ", {}},  // two spaces made one
        {"<s><center>x<s>x", {}},  // a re-opened element is ended by its start tag after text
        // a font left holding only an inline anchor by pruning goes inside it
        {"<font color=red><i></em><a href=x></a></font><font color=red><a href=x><div><br>", {}},
        {"<form><font color=red><br><b></font><strong>one", {}},  // the line end after a break
        // a list item ends a pre and goes into a list, or ends the item the pre is in
        {"<div><pre>a<li>x</li>  b\n  c</pre></div><ul><li><pre>a<li>b</pre></ul>", {}},
        {"<div><font color=\"red\"><a href=\"x.html\">go</a></div>", {}},  // the swap without </font>
        {"<b><u>one<ins><u></b>two", {}},  // an end tag passing elements without an entry of their own
        // a row ended without cells gets one where pruning leaves it, as <tr></tr> would
        {"<table><tr><caption>c</caption></table>", {{"drop-empty-elements", "no"}}},
        {"<table><tr class=\"x\"><td>a</td></tr><tr class=\"y\"><tbody>", {}},
        {"<div><i><br><br></i>y</div>", {}},  // the line end printed after a break
        // a doctype mode that writes its own doctype (or none) reads the input as its output
        // will be read; inline-level blocks (a button read as HTML 4) re-open nothing
        {"<!DOCTYPE html><a href=\"x\"><h2>t</h2></a><span><button>foo</span>bar", {{"doctype", "strict"}}},
        {"<b><button>foo</b>bar<table><input type=\"hidden\"></table>", {{"doctype", "omit"}}},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><a href=\"x\">1<button>2</a>3</button>",
         {{"doctype", "html5"}}},
        {"<a>1<button>2</a>3</button>", {{"doctype", "transitional"}}},
        // the item inferred for a link: the elements re-opened in it go around the link
        {"<span><ul><a href=x>", {{"doctype", "strict"}}},
        {"<pre><option>x", {{"doctype", "strict"}}},  // an option ends a pre as it ends the body's
        // big and tt become styled spans after the clean step: their styles become classes too
        {"<!DOCTYPE html><title>t</title><p><big>one</big> <tt>two</tt></p>", {{"clean", "yes"}}},
        {"<!DOCTYPE html><title>t</title><body text=\"red\"><p><big>one</big></p>", {{"clean", "yes"}}},
        {"<!DOCTYPE html><title>t</title><center>c</center><p><tt>two</tt>", {{"clean", "yes"}, {"output-xhtml", "yes"}}},
        {"<!DOCTYPE html><title>t</title><p>y<big>z</big></p>", {{"clean", "yes"}, {"gdoc", "yes"}}},
        {"<!DOCTYPE html><title>t</title><s><big>x</big></s><tt><tt>y", {{"clean", "yes"}}},  // spans merged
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
        // XML elements keep the case they are written in.
        {"<pre>\n<script>x</script></pre>", {{"input-xml", "yes"}, {"uppercase-tags", "yes"}, {"uppercase-attributes", "yes"}}},
        // gdoc's declaration where the charset handling does not run: no second one.
        {"<p>x", {{"gdoc", "yes"}, {"char-encoding", "iso2022"}}},
        {"<p>x", {{"gdoc", "yes"}, {"output-xml", "yes"}, {"show-body-only", "yes"}}},
        // A charset declaration whose content has no value, written as an empty one.
        {"<meta http-equiv=\"content-type\" content><p>x", {{"output-xhtml", "yes"}}},
        // A paragraph that gdoc empties goes as an empty one does.
        {"<div><p><span></span><a name=\"n\"></a></p></div>", {{"gdoc", "yes"}, {"drop-empty-elements", "no"}}},
        // No line end added beside what white space around it would follow into the text.
        {"<!DOCTYPE html><title>t</title><svg><![CDATA[abc]]></svg>", {}},
        {"<!DOCTYPE html><title>t</title><div><script>go();</script><!-- note --></div>", {}},
        {"<!DOCTYPE html><title>t</title><div><span>a</span>\n<!--one-->\n<!--two-->\n</div>", {{"indent", "auto"}}},
        {"<!DOCTYPE html><title>t</title><div><!--c--><p>x</p></div>", {{"vertical-space", "yes"}}},
        // The body's content alone, starting with what a document's start puts in the head.
        {"<body><title>u</title><p>y", {{"show-body-only", "yes"}}},
        {"<body><script>x</script><p>y", {{"show-body-only", "yes"}}},
        {"<body><!--c--><meta name=a content=b><p>y", {{"show-body-only", "yes"}}},
        // No line end before a meta first in an inline element: it would be read as a space there.
        {"<!DOCTYPE html><title>t</title>><span<meta", {}},
        // No line end around a script in a list or a cell inside a pre: read again it is text there.
        {"<!DOCTYPE html><title>t</title><pre<a<ul>><script t", {}},
        {"<!DOCTYPE html><title>t</title><pre<a<td>'<script;e", {}},
        // No indentation after a comment's own line end in a pre: it would be text there.
        {"<!DOCTYPE html><title>t</title><pre><a>x<!--c-->\ny", {{"indent", "auto"}}},
        // No wrap at a space in a URL, whose line ends the reader drops.
        {"<!DOCTYPE html><title>t</title><pre<math<mtext<v>\n<link href=\".ant di", {{"wrap-attributes", "yes"}}},
        // No line end inside an empty inline element past the width (after a comment's own line end).
        {"<!DOCTYPE html><title>t</title><li><!--c--><a f=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"></a>",
         {{"output-xml", "yes"}}},
        // With blank lines between blocks: none opens the output before a title read into the head.
        {"<body<ba<title", {{"show-body-only", "yes"}, {"vertical-space", "yes"}}},
        // No line end after an apostrophe inside a word, nor one that pushes a space onto the next line.
        {"<p>xx aaaaaaaaaaaaaaaaaaaaaa\u2019bbbbbbbb</p>", {{"punctuation-wrap", "yes"}, {"wrap", "20"}}},
        {"<p>xx \u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e"
         "\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u3002\u65e5\u672c\u8a9e</p>",
         {{"punctuation-wrap", "yes"}, {"wrap", "20"}}},
        // ... nor one after the space before an opening mark, nor one at an inline element's edge.
        {"<p>\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341\u4e00\u4e8c\u4e09\u56db\u4e94\u516d"
         "\u4e03\u516b\u4e5d\u5341\u300cx\u300d</p>",
         {{"punctuation-wrap", "yes"}, {"wrap", "22"}}},
        {"<p>\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341\u4e00\u4e8c\u4e09\u56db\u4e94\u516d"
         "<a href=\"x\">\u4e03\u516b\u4e5d\u5341\u3002</a>\u4e00\u4e8c</p>",
         {{"punctuation-wrap", "yes"}, {"wrap", "20"}}},
        {"<p>\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341\u4e00\u4e8c\u4e09\u56db\u4e94\u516d"
         "<a href=\"x\">\u300c\u4e03\u516b\u4e5d\u5341</a>\u4e00\u4e8c</p>",
         {{"punctuation-wrap", "yes"}, {"wrap", "20"}}},
        // A line broken where a line end is left out (vertical-space auto) gets its indentation once.
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx<!--c--> <script>a</script>",
         {{"vertical-space", "auto"}, {"indent", "auto"}, {"wrap", "40"}}},
        {"<body><![CDATA[a]]>", {{"omit-optional-tags", "yes"}}},  // read as a comment first in the body
        {"<!DOCTYPE html><title>t</title><div><script>x()</script><?pi x?></div>", {}},
        {"<!DOCTYPE html><title>t</title><textarea>t</textarea><!--c-->", {}},
        // What XML output writes as a comment is laid out as a comment.
        {"<!DOCTYPE html><title>t</title><% asp %>text", {{"output-xhtml", "yes"}, {"indent", "auto"}, {"wrap", "30"}}},
        {"<!DOCTYPE html><title>t</title><!--c--><![if x]>", {{"output-xhtml", "yes"}, {"indent", "auto"}, {"wrap", "30"}}},
        // vertical-space sets off blocks, not what stands among inline content.
        {"<!DOCTYPE html><title>t</title><div><b>b</b><textarea>t</textarea></div>", {{"vertical-space", "yes"}}},
        {"<!DOCTYPE html><title>t</title><div><b>b</b><script>x()</script></div>", {{"vertical-space", "yes"}}},
        {"<!DOCTYPE html><title>t</title><div><!--c--><pre>a\nb</pre></div>", {{"vertical-space", "yes"}}},
        // A carriage return from a reference goes out as one, not as a line end.
        {"<!DOCTYPE html><title>t</title><p title=\"x&#13;y\">one&#13;two</p>", {}},
        // A style read among text, moved into the head, keeps its first line end.
        {"<!DOCTYPE html><title>t</title><p>a<style>\n\n.x {color:red}\n</style></p>", {}},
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
        // XML output asked for prints the whole tree, also of a document that turns out XHTML.
        {"<body xml:lang=\"en\"><p>x", {{"output-xml", "yes"}, {"show-body-only", "yes"}}},
        // The xml:space that add-xml-space writes does not make the output XHTML when read again.
        {"<pre>x</pre>", {{"output-xml", "yes"}, {"add-xml-space", "yes"}}},
        // An escape character outside ISO-2022 goes as the other control characters do.
        {"<p>a\x1b" "b</p>", {{"char-encoding", "win1252"}}},
        // Attribute names kept as written stay so once an xml:lang shows the document XHTML.
        {"<a W=x xml:lang=en>y</a>", {{"uppercase-attributes", "preserve"}}},
        // A doctype after content: one that is discarded names no version, and one in the
        // body, read after content that no version governed, is discarded.
        {"<ul>)<!D C \"-//W3C//DTD HTML 4.0//EN\">", {}},
        {"<table><input></table>x<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", {}},
        {"<h<frameset<noframes>A<frameset<body", {}},  // a body after the document's own
        {"<m<frameset<body</body><body<option l", {}},  // which holds what a div holds
        {"x<script>\n</script>", {{"enclose-text", "yes"}}},  // a script of white space holds nothing
        {"<table><tr i /></table>", {}},                // a self-closed row gets its cell
        // With the end tags of stray items and options left out, what follows them is read
        // where it was: an unknown tag ends no option, an item ends the item before it.
        {"<option g<n<input", {{"omit-optional-tags", "yes"}}},
        {"<li U</li><li u", {{"omit-optional-tags", "yes"}}},
        {"<dd>a</dd><dd>b", {{"omit-optional-tags", "yes"}}},
        // Nested emphasis merged: a space it leaves at the edge goes out, or at a line's end
        // goes altogether.
        {"<div><b>abc <b>", {{"drop-empty-elements", "no"}}},
        {"<B<DIV>abc <B<P", {{"drop-empty-elements", "no"}}},
        // An iframe, noembed or noframes whose end tag never comes holds markup: none of
        // its kind inside it writes an end tag that would end it when read again; a
        // noframes outside a frameset keeps its content, and its lines, raw text or not.
        {"<ul<iframe<iframe<p>a", {}},
        {"<noembed><b>x<noembed>y", {}},
        {"><noframes<svg<noframes<g", {}},
        {"<p><a><noframes><td>x", {}},
        {"<frame<noframes<p<", {}},
        {"<svg><dir>x</dir><xmp>y</xmp></svg>", {}},  // foreign elements of these names stay
        // an HTML element where svg reads HTML has HTML's attributes
        {"<svg><desc><img src=a></desc></svg>", {{"drop-proprietary-attributes", "yes"}, {"alt-text", "x"}}},
        // What pruning takes from between a text and an element of its parent's own kind
        // leaves no start tag that reads as the parent's end tag.
        {"<u>x<span></span><u>y", {}},
        {"<b>x<a></a><b>y", {{"merge-emphasis", "no"}}},
        // An ampersand that ends a text with more text after it is escaped.
        {"&<O<", {}},
        // XML output of HTML: raw text and foreign content read again as they were read, and
        // no line end where the reader keeps white space.
        {"<script>&lt;</script><style>&</style><p><svg>&lt;&amp;</svg><math>&lt;</math>", {{"output-xml", "yes"}}},
        {"<p>a</p><script>\n\nx</script><style>\n<b></style>", {{"output-xml", "yes"}}},
        {"><script>\nw", {{"output-xml", "yes"}, {"enclose-text", "yes"}}},
        {"<img><a i>", {{"output-xml", "yes"}}},
        {"<center<a>><a<span i", {{"output-xml", "yes"}}},
        {"<head><noscript><noscript class=\"foo\"><!--foo--></noscript>", {{"output-xml", "yes"}}},
        {"<div>x <script src=\"//example.com/a/long/path/to/a/script/with/a/name.js?and=a&amp;query=string\"></script></div>",
         {{"output-xml", "yes"}}},
        {"<head><noscript><link><!--foo--></noscript>", {{"output-xml", "yes"}, {"indent", "yes"}}},
        {"<h<frameset<noframes>A</noframes><!----><!--", {{"output-xml", "yes"}}},  // a line end after a comment
        // Server code written as text where text stays, as a comment elsewhere.
        {"><#\t<select><#</select><table><#</table>", {{"output-xml", "yes"}}},
        // Raw text in svg and math, whose white space the reader runs together.
        {"<svg><script>a<b>c</b>&amp;</script><style>a\n\nc  d</style></svg><math><style> </style></math>", {}},
        {"<svg><script>a<b>c</b>&amp;</script><style>a\n\nc  d</style></svg>", {{"output-xml", "yes"}}},
        {"<svg><script>a<b>c</b>&amp;</script><style>a\n\nc  d</style></svg>", {{"output-xhtml", "yes"}}},
        // No line end after an instruction, where it would be text.
        {R"(><>oo<\xff\xff\xff\xff\xff\xff1>><?hh4><t<!--3< attri)", {{"output-xml", "yes"}}},
        // An svg or a math written as an empty-element tag keeps it.
        {"<p>x<svg a=\"b\"/>y<svg width=\"1\"/><math display=\"block\"/>z", {}},
        {"<p>x<!---", {{"output-xhtml", "yes"}}},  // a comment cut off after a dash
        // omit-optional-tags leaves out a tag only where the reader infers it alike.
        {"<math<body<svg", {{"omit-optional-tags", "yes"}}},
        {"<option g<n<input", {{"omit-optional-tags", "yes"}}},
        {"<li U</li><li u", {{"omit-optional-tags", "yes"}}},
        {"<table><colgroup><template><col>", {{"omit-optional-tags", "yes"}, {"indent", "yes"}}},
        {"<head></head><!-- -->x<style></style><!-- --><script></script>", {{"omit-optional-tags", "yes"}, {"indent", "yes"}}},
        // Structural line ends left out: no indentation in their place, and a comment's own kept.
        {"<body><template><script>var i = 1;</script><td></td></template>", {{"vertical-space", "auto"}, {"indent", "yes"}}},
        {"<p>x</p><script>     a()</script>", {{"vertical-space", "auto"}, {"indent", "yes"}}},
        {"<!DOCTYPE html><body><!-- Comment A --><!-- Comment B --><!-- Comment C --><!-- Comment D --><!-- Comment E -->",
         {{"omit-optional-tags", "yes"}, {"vertical-space", "auto"}}},
        // No line end after the start tag of raw text.
        {"<head><noscript><noframes>XXX</noscript></noframes></noscript>", {{"omit-optional-tags", "yes"}, {"wrap", "20"}, {"indent", "yes"}}},
        // A character of a name that a one-byte output encoding lacks: '_' keeps it a name.
        {"<!d \xd2>", {{"char-encoding", "ibm858"}}},
        // A character beyond a byte in ISO-2022 or raw output goes out as a reference.
        {"&hellip;- &#x1F600;", {{"char-encoding", "iso2022"}}},
        {"&hellip;- &#x1F600;", {{"char-encoding", "raw"}}},
        // A custom pre-like element keeps the line end after its start tag, as pre does.
        {"<t-<l>\n", {{"custom-tags", "pre"}}},
        {"<t->\n\nx</t->", {{"custom-tags", "pre"}}},
        {"2<#\n", {{"indent", "yes"}}},                 // server code indented by an earlier run
        {"*<![\n", {{"indent", "auto"}}},               // and a marked section
        {"o<?\n", {{"indent", "yes"}}},                 // and an instruction
        {"<p><?>\nt", {{"output-xml", "yes"}}},        // what XML output makes a comment of is trimmed after as one
        // A value's break before its opening quote, taken while the value is printed, adds no space.
        {"<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<div<link rel=:\"<",
         {{"indent", "yes"}, {"wrap-attributes", "yes"}, {"preserve-entities", "yes"}}},
        // A value read literally keeps the line ends a wrap would put in it: none is wrapped.
        {"<svg xmlns=' viewBox=\"0 0 963.96 1", {{"wrap", "20"}, {"wrap-attributes", "yes"}, {"literal-attributes", "yes"}}},
        {"<p onclick='var x = \"a b c d e f g h i j\"; y(x, 1, 2, 3, 4);'>x</p>",
         {{"wrap", "20"}, {"wrap-script-literals", "yes"}, {"literal-attributes", "yes"}}},
        {"<style><?xml version", {{"input-xml", "yes"}}},  // no line end after a declaration among content
        {"<style<!-->\n ", {{"input-xml", "yes"}}},  // a comment's line end last in an element
        // No numeric reference where the reader leaves it undecoded.
        {"'a\u00a0b", {{"char-encoding", "big5"}, {"quote-marks", "yes"}, {"numeric-entities", "yes"}}},
        {"'a&nbsp;b", {{"ncr", "no"}, {"quote-marks", "yes"}, {"numeric-entities", "yes"}}},
        // ncr off: a character the output encoding lacks goes out as its named reference, or
        // as '?' where it has none or no name may stand (XHTML without a DTD); an apostrophe
        // in an attribute value as itself.
        {"<p title=\"&Yuml;\">&Dagger;&nbsp;x</p>", {{"char-encoding", "latin1"}, {"ncr", "no"}, {"output-xhtml", "yes"}}},
        {"<p>\u0178 \U0001F600 \u00a0\u0080</p>", {{"input-encoding", "utf8"}, {"output-encoding", "latin1"}, {"ncr", "no"}}},
        {"<p>\u00a0\u2021</p>", {{"input-encoding", "utf8"}, {"output-encoding", "ascii"}, {"ncr", "no"}, {"output-xml", "yes"}}},
        {"<p title=\"it's\" lang='&apos;&quot;'>x</p>", {{"ncr", "no"}, {"quote-marks", "yes"}}},
        {"<math>&#xa;", {{"output-xml", "yes"}, {"ncr", "no"}}},  // "&#" in svg or math text is text then
        // escape-cdata: a section's text is read back as text, its white space too, and what
        // held only an empty one goes.
        // The text of a script or a style in svg or math is read as markup: a '<' that would
        // open some is escaped.
        // A space after comments at a block's edge, left there by a repair, is trimmed there.
        {"<td<!----><font<d<D> a", {}},
        {"<option>/\n<c> <style", {{"drop-empty-elements", "no"}}},  // past an empty text kept there
        {"<i<head<!--> c", {}},
        {"<a<link> <!--> <", {}},
        {"><script e=/> <n>n", {{"vertical-space", "auto"}, {"enclose-block-text", "yes"}}},  // beside a p enclosing made
        // An object's or a map's content keeps its white space: no line end beside a param,
        // an area or a script in it.
        {"<div><object data=a><param name=a><param name=b></object></div>", {}},
        {"<p>x<map name=m><area href=a alt=a><area href=b alt=b></map></p>", {{"indent", "yes"}}},
        {"<applet<script>;</script><c<script>(", {{"indent", "yes"}}},
        {"<pre<object<p>0", {{"indent", "yes"}}},  // nor in a pre
        {"x<a><textarea></textarea></a>", {}},  // no line end before a textarea first in an inline
        // Nor between a void element on an over-long line and a comment after it.
        {"a <input e=\"abababababababababababababababababababababababababababababababababababababababab\"><!---->", {}},
        {"<a r=na|r|t|i|hero|content\"<img srct<//", {{"wrap", "40"}}},
        {"></-> <a f=\"ref>ca", {{"wrap", "12"}}},  // a comment's own line end is the space before
        {"<<!--><y>\n<a namemedi", {{"wrap", "12"}}},
        // No line end after a void element last in an inline element, before that one's end tag.
        {"<i<img t=ad.wikimedia.org/wikipedia/commons/thumb/e/ecesWithSubpages\"</script><script>i", {}},
        {"<p<span<head>><meta name=\"vrt\"ontent=\"wS Inte/index.html\"<frameset<math>/mi", {}},
        {"o<math<textarea", {}},
        {"<svg>e<textarea", {}},
        {"<svg<noframes>A", {{"indent", "yes"}, {"output-xhtml", "yes"}}},  // nothing added around its text
        {"><noframes", {{"indent", "yes"}, {"drop-empty-elements", "no"}, {"indent-with-tabs", "yes"}}},  // nor in an empty one
        {"><noframes<b>s<frameset>s -", {{"indent", "yes"}, {"wrap", "12"}}},  // a wrap after its text indented
        {"<svg<noframes>e", {{"output-xml", "yes"}, {"wrap", "1"}}},
        {"<svg/p>&#xa;", {{"output-xml", "yes"}}},  // white space from a reference in svg stays one
        {"<math><?xml ", {}},  // no line end after an XML declaration inside an element
        {"<script xs xml:lang", {{"sort-attributes", "alpha"}, {"add-xml-space", "yes"}}},  // xml:space sorted too
        {"<dt</-><p", {{"break-before-br", "yes"}}},  // no blank line before a br after a comment's line end
        {"<strike<//><br", {{"wrap", "12"}, {"break-before-br", "yes"}}},  // a br starting a line follows space
        // Comments in a row on an over-long line: each break before one is kept.
        {"<frameset<!--><!--4-&></html><!--IEWTARGET='' XCHANNELSar(am><fset><!--1--><!--", {}},
        {"<frameset><!----><!--aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa--><!----></frameset>", {}},
        // A comment's own line end indented as a wrap there would be.
        {"><script e=\"\"s</script><!--> B", {{"indent-attributes", "yes"}, {"wrap", "1"}}},
        {"<form<s@g x<!--> <", {{"indent", "yes"}, {"indent-attributes", "yes"}, {"wrap", "12"}}},
        // A wrap after a comment whose text holds a line end, indented as that line end.
        {"><!--\nsform.Microsoft.AlphaImageLoader(src='http://stextArea> --> <>", {{"indent", "yes"}}},
        // A script with attributes but no type is JavaScript: its "</x" escaped on the first
        // run, whether the attribute stays or not.
        {"<scrIPt y</p", {{"drop-proprietary-attributes", "yes"}}},
        {"<svg<script</", {}},
        // A param moved out of a table where it has no object is dropped, as one met there is.
        {"<table<param", {}},
        // escape-cdata in svg in a pre: the text is running text there, collapsed as read.
        {"<pre><svg><text><![CDATA[a\n\n  b]]></text></svg>x</pre>", {{"escape-cdata", "yes"}}},
        // An option's text across a dropped tag is one space, in a pre too.
        {"<pre<select<option>\" />\n<a>\n<h", {}},
        // A comment in a title in a pre becomes text read collapsed, as the title's text is.
        {"<math<mtext<pre<title<!--QLite */\n#define", {}},
        {"<pre><title><!--a\nb--></title></pre>", {}},
        // Scripts where HTML is read inside math: no line ends between them, which the reader
        // there takes for text.
        {"<math<ms<script n=}</script><script t", {}},
        // HTML output where only XHTML 1.1 fits (an xmlns attribute under an HTML 3.2 or 4
        // doctype): an XHTML doctype made a second run read the output as XHTML.
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", {}},
        {"<!D C \"-//W3C//DTD HTML 3.2//EN><svg xmlns", {}},
        // A head in mi: its script started on a line of its own, one line end more each run.
        {"<math<mi<head<script>\nfunction", {}},
        // preserve-entities: lower-casing a keyword value keeps the names of its references.
        {"<i border=\xb1", {{"char-encoding", "mac"}, {"preserve-entities", "yes"}}},
        {"<p dir=\"RTL&NotEqual;\">x</p>", {{"preserve-entities", "yes"}, {"output-xhtml", "yes"}}},
        {"<span><table><param>", {}},
        {"<math<style><</>t", {}},
        {"<math<style<g</", {}},
        {"<math<scrIPt<y</", {{"output-xml", "yes"}}},
        {"<math<mi<style</", {}},  // in an integration point too, where the reader reads its markup
        {"<svg<desc<style><</>t", {}},
        {"<svg<textarea<!--\n", {}},  // a comment in svg's textarea stays one
        {"<svG<desc<b xml:lang=f<script<![CDATA[]]><", {}},  // a CDATA section inside the one around a script
        {"<p<![CDATA[", {{"escape-cdata", "yes"}}},
        {"*<![CDATA[  ", {{"escape-cdata", "yes"}}},
        {"*<![CDATA[\nw", {{"escape-cdata", "yes"}}},
        {"<p>a<![CDATA[  ]]>b<![CDATA[\n]]> <![CDATA[ ]]>c <b><![CDATA[ x ]]></b> y</p>", {{"escape-cdata", "yes"}}},
        {"<?", {{"output-xml", "yes"}, {"hide-comments", "yes"}}},  // what becomes a comment is hidden
        {"<a<![", {{"output-xml", "yes"}, {"hide-comments", "yes"}}},  // and what it leaves empty goes
        // A row that holds only what is hidden gets its cell as an empty one does.
        {"<tr</\xff", {{"hide-comments", "yes"}, {"drop-empty-elements", "no"}}},
        {"<tr><#", {{"hide-comments", "yes"}, {"drop-empty-elements", "no"}, {"output-xml", "yes"}}},
        {"<tr><?", {{"hide-comments", "yes"}, {"drop-empty-elements", "no"}, {"output-xhtml", "yes"}}},
        {"<tr<up><?>", {{"hide-comments", "yes"}, {"drop-empty-elements", "no"}, {"output-xhtml", "yes"},
                        {"assume-xml-procins", "yes"}}},
        {"<svg<script<script<", {{"output-xhtml", "yes"}}},        // markup read in foreign raw text
        {"<svg<><\t<b>e", {{"wrap", "20"}}},                       // no line end at an inline edge in svg
        {"<li>m<!----><B> h", {{"indent", "yes"}, {"wrap", "12"}}},  // a comment's line end indented as wrapped
        {"<svg<HTML<HEAD<head<", {{"omit-optional-tags", "yes"}}},  // a head out of its place keeps its tags
        {"R<style<", {{"show-body-only", "yes"}}},                  // what the head holds ends its line
        {"<body><!-- a -->\n<script>x</script><div>y</div>", {{"show-body-only", "yes"}}},  // no blank line after it
        {"<body xlink:n<math<y xlink:h", {{"output-xhtml", "yes"}, {"show-body-only", "yes"}}},
        {"<b xlink:a<body xlink:a", {{"output-xhtml", "yes"}, {"show-body-only", "yes"}}},  // not on the body
        {"<html xml:lang>&", {{"show-body-only", "auto"}}},  // XHTML5 written as HTML5 is printed as HTML5
        // Foreign content: its references as written in a pre too, nothing added in a pre
        // around it, no html-level layout for HTML's names in it.
        {"<SVG<pre>><math><pre>&lt;</pre></math>", {}},
        {"<pre<svg<o", {}},
        {"<pre<a<td", {{"vertical-space", "yes"}}},
        {"<SVG<noframes<", {{"output-xhtml", "yes"}}},
        {"x<svg<e<noscript<noscript<!--", {{"output-xml", "yes"}}},
        {"~<object", {{"indent", "yes"}}},                                  // nothing to indent
        {"><noframes>B<n>\xc6", {{"indent", "yes"}}},                      // a noframes starts its line
        {"<\xff\nE h", {{"char-encoding", "latin0"}, {"input-xml", "yes"}, {"indent-attributes", "yes"}}},
        {"<svg g:", {{"output-xml", "yes"}}},  // an element kept for an attribute that goes
        // Body-only output: what the head holds first in the body, printed as the head's.
        {"<body><meta name=a content=b>c", {{"show-body-only", "yes"}}},
        {"<body><!--x-->c", {{"show-body-only", "yes"}}},
        {"<body><style>s</style> <link rel=x href=y> <script>x</script> <!--c-->\n<p>y", {{"show-body-only", "yes"}}},
        {"<!DOCTYPE html><svg></svg><![CDATA[a]]>", {{"show-body-only", "yes"}}},
        // Text-only elements written as they will be read: markup in a title or textarea as
        // text, a script the input's end left after "<!--<script" closed where it is printed.
        {"<title<!--", {}},
        {"<title<<?", {{"output-xml", "yes"}}},
        {"<textarea<!--", {}},
        {"<script<!--<script", {}},
        {"<script><!--<SCRIPT>", {{"output-xhtml", "yes"}}},
        // A comment's dashes mended where the reader mends them: under an HTML 4 doctype.
        {"o<!---", {{"doctype", "loose"}}},
        {"FOO<!-- BAR -- <QUX> -- MUX --!>BAZ-->", {{"doctype", "strict"}}},
        // clean's nobr goes from the tree, not only from the output.
        {"<nobr>& .", {{"clean", "yes"}}},
        {"<nobr>The foQL function works like the <a r", {{"clean", "yes"}}},
        {"<?", {{"assume-xml-procins", "yes"}}},  // an instruction the reader ends only at "?>"
        {"\"<a<script>i", {}},                    // no line end at an inline element's edge
        // A noframes read as raw text laid out as one that holds markup.
        {"><noframes<a<", {{"vertical-space", "yes"}}},
        {"<a<noframes", {{"drop-empty-elements", "no"}}},
        {"<noscript<noframes<", {}},
        {"<s<noframes>C", {{"omit-optional-tags", "yes"}}},  // no body start tag left out before it
        {"<svg<select<svg<", {{"indent", "yes"}}},           // no indented content in foreign content
        {"><applet>t", {{"indent", "yes"}}},                      // no indented text in an inline element
        {"<SVG<pre<o/><math><script<T/>", {}},                   // nothing added in a pre
        {"<script/>", {{"drop-empty-elements", "no"}}},           // an empty text is no content
        {"<SVG<noframes>X</O>n", {{"wrap", "12"}}},              // nothing after a noframes's start tag
        {"><meta><%", {{"output-xhtml", "yes"}, {"enclose-text", "yes"}}},  // no text where it is enclosed
        {"<math<ul<li<iA</li><li<", {{"omit-optional-tags", "yes"}}},      // no end tag left out in math
        // A void element's empty-element tag is laid out as its start tag is.
        {"<p><b><div><marquee></p></b></div>X", {{"output-xml", "yes"}, {"indent", "yes"}, {"wrap", "40"}}},
        // A link that dropping an element's proprietary attribute leaves empty goes under gdoc.
        {"<p>x<a href=l><b l></b></a></p>", {{"gdoc", "yes"}, {"drop-proprietary-attributes", "yes"}}},
        {"<p><a r></a> x</p>", {{"drop-proprietary-attributes", "yes"}}},  // and the space beside it
        // Body-only output is written as what it is read back as: XHTML only where what it
        // holds says so, and then without names that only the doctype's DTD would define.
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><title>t</title><p>x<br/>y</p><p xml:lang=\"en\">a&nbsp;b</p>",
         {{"show-body-only", "yes"}}},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"
         "<title>t</title><p>x<br/>y</p>",
         {{"show-body-only", "yes"}}},
        {"h<body xml:lang=en><p V=1>x", {{"show-body-only", "auto"}, {"uppercase-attributes", "yes"}}},
        // A link that held only a hidden comment goes under gdoc as an empty one does.
        {"<p>x<a href=l><!--c--></a>y", {{"hide-comments", "yes"}, {"gdoc", "yes"}}},
        // escape-cdata makes text of a section only where text can stand.
        {"<![CDATA[u]]><p>x", {{"escape-cdata", "yes"}}},
        {"<table><![CDATA[x]]><tr><td>y", {{"escape-cdata", "yes"}}},
        // The version an HTML 4 doctype is written for is the one of what the output holds:
        // text moved out of a table into the body, an element discarded or replaced; a body
        // inferred at any point is no frameset document.
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title>t</title><table><tr><td>x</td></tr>y</table>", {}},
        {"<!D HTML \"-//W3C//DTD HTML 4.0//EN><frame>t", {}},
        {"<!D HTML \"-//W3C//DTD HTML 4.0//EN><xmp/>/", {}},
        {"<!D HTML \"-//W3C//DTD HTML 4.0//EN><noscript<", {}},
        {"<!D HTML \"-//W3C//DTD HTML 4.0//EN><NOFRAMES>.", {}},
        // ... and its attributes on the elements they end up on (a list made a division, an
        // xmp a pre), none of them in what an iframe read as markup holds
        {"<!D HTML \"-//W3C//DTD HTML 4.0//EN><ol align=r<", {}},
        {"<!D HTML \"-//W3C//DTD HTML 4.0//EN><xmp class<APPLET", {}},
        {"<!D HTML \"-//W3C//DTD HTML 4.0//EN><iframe<dd color", {}},
        {"<!D html \"><button<div y", {}},  // a doctype naming no version is read as HTML5's, as written
        {"<p>a<spacer/>b<frame/>", {}},  // void to the reader, so no end tag that it drops
        {"<del<dd/>", {}},                  // an empty-element item gets its list, as <dd></dd> does
        {"<math>t </math>", {{"drop-empty-elements", "no"}}},  // a space where foreign content ends a line
        // a paragraph in an address stands in the inline elements open around it
        {"<address<em<p>e", {}},
        {"<address><b>x<p>y</b>z", {}},
        {"<address<B<B<P>l</B> n", {}},  // the text after the paragraph once the inner b is merged
        {"<math<mtext<b<b<l</B> m", {}},     // ... and in an HTML place of math or svg
        {"<SVG<title<B>c <B<h", {}},
        {"<svg<foreignObject<a/a>\n<i<a h", {}},
        {"<math<mi<![]--> <<r xml:lang", {}},  // a section that XHTML output writes as a comment
        {"<a<li<a<span>. </span>r", {}},  // loose content of a list keeps its spaces
        {"<center<div e</div><span d", {{"clean", "yes"}, {"gdoc", "yes"}}},  // merged once gdoc's spans go
        {"<math<mtext<small<i> l", {{"clean", "yes"}}},  // a space clean's merge brings to a block's edge
        // An element that a rewrite leaves after text in a parent of its kind, where its start
        // tag reads as the parent's end: a span gdoc removes, b and i renamed by logical-emphasis.
        {"<b<math</math>a<s<b>g", {{"clean", "yes"}, {"gdoc", "yes"}, {"logical-emphasis", "yes"}}},
        {"<b>a<span class=x><b>g</b></span>h</b>", {{"gdoc", "yes"}, {"drop-empty-elements", "no"}}},
        // ... and where dropping the attribute it stayed nested for leaves it so
        {"<s>o<s}y>b", {{"drop-proprietary-attributes", "yes"}}},
        {"<b<b e<a href", {{"drop-proprietary-attributes", "yes"}}},
        {"><math>\n<a a", {{"drop-proprietary-attributes", "yes"}}},  // emptied once its white space goes
        // A space moved out of an inline element after only comments at the start of a
        // block, or after a comment at the start of a line, is read as no content.
        {"<div<!--><n<s> <", {}},
        {"<td<!----><font<d<D> a", {}},
        {"<a<link> <!--> <", {}},
        {"><link<!--><r<script</script> <", {}},  // ... where a pruned script stood between
        // After a frameset: a second head is nothing; a cell in a later noframes gets its
        // table in the body; the text of a noframes in that body is running text there.
        {"<frameset</frameset>B</noframes><head<meta", {}},
        {"<t<frameset</frameset><</noframes>e<head<meta", {}},
        {"<l<frameset<BODY<frame<noframes<head<!--", {}},
        {"<t<frameset<noframes>A<frame<noframes<td", {}},
        {"<h<frameset<BODY<noframes>B  </noframes><noframes>!", {}},
        {"><noframes> </noframes><div xml:lang", {}},
        // ... and what one read as text before an xml:lang on html made the document XHTML
        {"><html xml:lang=\"\"<noframes</\nB</noframes>", {}},
        {"><noframes>A</noframes><div xml:lang", {{"show-body-only", "yes"}}},  // a noframes of white space in XHTML output
        {"<svg<form<select m", {{"enclose-block-text", "yes"}}},
        {"><script e=/> <n>n", {{"vertical-space", "auto"}, {"enclose-block-text", "yes"}}},  // a space beside the paragraph made  // no paragraph in a form of svg's
        {"<td<pre<link", {}},
        // an object in the head holding the line end indentation put in it stays there
        {"<e<object", {{"indent", "yes"}, {"wrap", "12"}, {"doctype", "omit"}, {"accessibility-check", "1"}}},
        {"<table<a>h <a e>F<caption", {}},
        {"<td<caption<col", {}},
        // a name held in what is read as text again (an iframe or noframes read as markup)
        // holds it against no other: the id beside the name stays
        {"<iframe<a name=\"dotmode\"<frameset<a name=dotmode", {}},
        {"<div<noframes<a name=\"x\"</div><a name=x", {}},  // a column after rows and an empty caption gets its group
        // a self-closed link where math holds HTML inside a link goes as one with an end tag
        {"<!><html xmlns=\"http://www.w3.org/1999/xhtml\"<a<math<mi<a s=/>", {}},  // a link moved out of a table, ended by a table part  // a link in a pre in a cell goes to the head, as one in the cell does
        // A keyword value written in XHTML output is lower-cased, as reading XHTML does.
        {"<form method=E", {{"output-xhtml", "yes"}, {"lower-literals", "no"}}},
        // gdoc: a link its removals leave empty goes, and the white space the link leaves at
        // an inline element's edge goes out of it; a span holding a meta stays.
        {"<a<span", {{"gdoc", "yes"}, {"drop-empty-elements", "no"}}},
        {"<a<p", {{"gdoc", "yes"}, {"drop-empty-elements", "no"}}},
        {"<small<i>n <a h", {{"gdoc", "yes"}}},
        {"<p<span<meta", {{"gdoc", "yes"}}},
        // ... and the white space where the spans it removes stood: one space, none at the end
        // of a block, and in svg or math as running text
        {"<a f=\"\"<i class", {{"gdoc", "yes"}}},  // a link that the pruning after the cleanup empties
        {"<math<mi<a u<u>\n<i", {{"gdoc", "yes"}}},
        {"> <span s=/> <span m</span> <", {{"gdoc", "yes"}}},
        {"<li>c<span n> </span> <span c", {{"gdoc", "yes"}}},
        {"<svg<foreignObject<pre>\n<a e=\"\"</a>\n<", {{"gdoc", "yes"}}},
        // A font left holding only a link goes inside it when nothing is pruned, too.
        {"<font<a>\n<", {{"drop-empty-elements", "no"}}},
        {"<font<b</b><div>\n<a", {{"drop-empty-elements", "no"}}},
        // White space on both sides of a stray end tag or a dropped tag: one space in foreign
        // content (in svg, in a pre in desc, in math in a pre), as written in an element in a
        // pre (its line ends are no spaces).
        {"<svg<script>\n</d>\n<", {}},
        {"<svg<desc<pre>\n</v>\n#", {}},
        {"<pre<math>\n</d>\nc", {}},
        {"<pre<a<u>\n<l>\n/", {}},
        {"<pre<object<object> </i> h", {}},
        {"<math<mi<pre>\n<a</a>\n2", {}},
        {"<math<mi>f <span> <p", {}},  // ... and at the end of an element, where pruning leaves text last  // ... and on both sides of an element pruned there
        {"<pre<!--><v>\n", {}},  // a pre's last line end after a comment is content
        {"<pre<a<ul>>\n<o>\nt", {}},  // ... and in a list that stands there
        {"<pre<a<ol>r\n</p>\n>", {}},
        {"<pre<a<li>d\n<v>\n/", {}},
        {"<pre<object<span<li</q>\ni", {}},  // a list item's edges there, trimmed as they are read
        {"<pre<a<ul<tr<tr/a> 2", {}},
        // A script that ends where a nested start tag or "<!--<script" leaves it open: the
        // end tag printed after it would be passed over when read again.
        {"<script<script", {{"skip-nested", "no"}}},
        {"<script>a<script>b</script>c<script>d", {{"skip-nested", "no"}}},
        {"<script<!--<script", {}},
        {"<script><!--<script>x", {}},
        {"<script<!--<script\n<script", {}},           // every later "<script" escaped with the first
        {"<script<!--<script><script", {}},
        {"<script><!--<script>\n</script>\n<!--><script\nf", {}},  // the later script's end tag written out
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

// Under an HTML 4.01 Strict doctype, the doctype written is the one for what the output
// holds: text directly in the body (read there, or moved there out of a table) makes it
// Transitional, text in paragraphs leaves it Strict, whatever the tokens read were.
TEST(Idempotence, Html4DoctypeFollowsWhatTheOutputHolds) {
    const std::string strict = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><title>t</title>";
    const struct {
        std::string body;
        const char* doctype;
    } cases[] = {
        {"<p>x</p>", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},
        {"x", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"},
        {"<b>x</b>", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"},
        {"<table><tr><td>x</td></tr>y</table>", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"},
        {"<p>x<font></font></p>", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},  // pruned
    };
    for (const auto& c : cases) {
        PipelineRun run({});
        const std::string output = run.runText(c.body, strict + c.body).output;
        EXPECT_EQ(output.substr(0, output.find('\n')), c.doctype) << c.body;
    }
}

// A script or a style where HTML is read inside svg or math (desc, foreignObject, mi) holds
// raw text, which is written as it stands; one that is svg's own has its '<' escaped, as
// its text is read as markup there.
TEST(ForeignScripts, RawTextWhereHtmlIsReadIsWrittenAsItStands) {
    const std::string body =
        "<svg><desc><script>if (a<b) go()</script></desc><script>c<d</script></svg>"
        "<math><mi><style>p<q{}</style></mi></math>";
    for (const OptionList& options : {OptionList{}, OptionList{{"output-xhtml", "yes"}}, OptionList{{"indent", "auto"}}}) {
        PipelineRun run(options);
        const std::string output = run.runText("foreign", "<!DOCTYPE html><title>t</title>" + body).output;
        EXPECT_NE(output.find("if (a<b) go()"), std::string::npos) << output;
        EXPECT_NE(output.find("p<q{}"), std::string::npos) << output;
        EXPECT_EQ(output.find("a&lt;b"), std::string::npos) << output;
        PipelineRun again(options);
        EXPECT_EQ(again.runText("again", output).output, output);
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
                                           Setting{"xml", {{"input-xml", "yes"}}},
                                           Setting{"nowrap", {{"wrap", "0"}}},
                                           Setting{"indent_wrap40_attributes",
                                                   {{"indent", "auto"}, {"wrap", "40"}, {"indent-attributes", "yes"}}},
                                           Setting{"omit", {{"omit-optional-tags", "yes"}}},
                                           Setting{"body_only", {{"show-body-only", "yes"}}}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
