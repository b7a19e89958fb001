// The HTML tree printer: layout per element and option, attributes, doctype, comments,
// script and style.
#include <string>
#include <vector>

#include "dictionaries/node_building.h"
#include "printer_fixture.h"

namespace vesk::test {
namespace {

using HtmlPrinterTest = PrinterFixture;

// Shared by the default and the auto-indent tests, so their expected texts differ only in leading
// spaces.
constexpr const char* smallDocument =
    "<html><head><title>T</title></head><body><p>a<br>b</p><div><p>x</p></div><ul><li>x</li></ul></body></html>";

TEST_F(HtmlPrinterTest, DefaultLayout) {
    build(smallDocument);
    // Blocks start on their own lines even without indenting, while a paragraph's text stays
    // against its tags and a br ends its line.
    EXPECT_EQ(print(),
              "<html>\n<head>\n<title>T</title>\n</head>\n<body>\n<p>a<br>\nb</p>\n<div>\n<p>x</p>\n</div>\n"
              "<ul>\n<li>x</li>\n</ul>\n</body>\n</html>\n");
}

TEST_F(HtmlPrinterTest, IndentAuto) {
    set(OptIndent, TriAuto);
    build(smallDocument);
    // Auto indents the contents of head and body but leaves those two level with html. The text
    // after the br takes the paragraph's own indent.
    EXPECT_EQ(print(),
              "<html>\n<head>\n  <title>T</title>\n</head>\n<body>\n  <p>a<br>\n  b</p>\n  <div>\n    <p>x</p>\n"
              "  </div>\n  <ul>\n    <li>x</li>\n  </ul>\n</body>\n</html>\n");
}

TEST_F(HtmlPrinterTest, IndentYes) {
    set(OptIndent, TriYes);
    build("<html><body><div><p>x</p></div><ul><li>y</li></ul></body></html>");
    // Unlike auto, yes also indents head and body level elements under html and puts a paragraph's
    // text on a line of its own; a list item keeps its text beside the start tag but moves its end
    // tag down.
    EXPECT_EQ(print(),
              "<html>\n  <body>\n    <div>\n      <p>\n        x\n      </p>\n    </div>\n"
              "    <ul>\n      <li>y\n      </li>\n    </ul>\n  </body>\n</html>\n");
}

TEST_F(HtmlPrinterTest, BreakBeforeBr) {
    set(OptBreakBeforeBr, 1);
    build("<p>a<br>b<br><br>c</p>");
    // The break after one br also serves as the break before the next, so two in a row leave no
    // blank line.
    EXPECT_EQ(print(), "<p>a\n<br>\nb\n<br>\n<br>\nc</p>\n");
}

TEST_F(HtmlPrinterTest, VerticalSpace) {
    set(OptVerticalSpace, TriYes);
    build("<div><p>a</p><p>b</p></div>");
    // The blank line stands between the paragraphs, not before the closing div tag.
    EXPECT_EQ(print(), "<div>\n<p>a</p>\n\n<p>b</p>\n</div>\n");
}

TEST_F(HtmlPrinterTest, VerticalSpaceAutoPutsBlocksOnOneLine) {
    set(OptVerticalSpace, TriAuto);
    build("<div><p>a</p><p>b</p></div>");
    EXPECT_EQ(print(), "<div><p>a</p><p>b</p></div>\n");
}

TEST_F(HtmlPrinterTest, OmitOptionalTags) {
    set(OptOmitOptionalTags, 1);
    build("<html><head><title>T</title></head><body><p>a</p><ul><li>x</li><li>y</li></ul></body></html>");
    // The end tag of p goes because a ul follows, and that of the first li because another li
    // does; the last li ends with its parent.
    EXPECT_EQ(print(), "<title>T</title>\n<p>a\n<ul>\n<li>x\n<li>y</ul>\n");
}

// An end tag is left out only before what ends the element when read, or at the end of the
// parent it belongs in; the tags of a body out of its place stay.
TEST_F(HtmlPrinterTest, OmitOptionalTagsWhereTheReaderEndsTheElement) {
    set(OptOmitOptionalTags, 1);
    build("<html><body><p>a</p>b<div><p>c</p><!--d-->e<p>f</p></div><li>g</li><li>h</li>"
          "<ul><li>i</li><li>j</li></ul><select><option>k</option><option>l</option></select>"
          "<div><option>m</option><input/></div><math><body><mi>n</mi></body></math></body></html>");
    // The first two paragraphs keep their end tags because text and a comment follow them, which
    // would otherwise be read into the paragraph. The li outside a list, the option inside a div
    // and the body inside math are out of place and keep theirs too.
    EXPECT_EQ(print(),
              "<p>a</p>b\n<div>\n<p>c</p><!--d-->e\n<p>f</div>\n<li>g</li>\n<li>h</li>\n<ul>\n<li>i\n<li>j</ul>"
              "<select>\n<option>k\n<option>l</select>\n<div>\n<option>m</option><input></div>"
              "<math>\n<body>\n<mi>n</mi></body></math>\n");
}

TEST_F(HtmlPrinterTest, OmitOptionalTagsKeepsStartTagsWithAttributes) {
    set(OptOmitOptionalTags, 1);
    build("<html><body class=\"c\"><p>a</p></body></html>");
    // The attribute saves only the start tag: the end tag of body is still left out, and so are
    // both tags of html.
    EXPECT_EQ(print(), "<body class=\"c\">\n<p>a\n");
}

TEST_F(HtmlPrinterTest, LetterCaseOfNames) {
    set(OptUppercaseTags, 1);
    set(OptUppercaseAttributes, UpperAttrPreserve);
    build("<p onClick=\"f()\" Class=\"c\">x<br></p>");
    EXPECT_EQ(print(), "<P onClick=\"f()\" Class=\"c\">x<BR></P>\n");
    set(OptUppercaseAttributes, UpperAttrYes);
    // OptUppercaseTags was set before the build, so it survives the first print; only the
    // attribute option has to be set anew.
    EXPECT_EQ(print(), "<P ONCLICK=\"f()\" CLASS=\"c\">x<BR></P>\n");
}

TEST_F(HtmlPrinterTest, AttributeValueQuoting) {
    set(OptWrap, 200);
    // The element is made by hand so that each attribute's delimiter can be chosen directly.
    Node* p = element(build(""), "p");
    Attribute* both = addAttribute(doc, p, "title", "say \"hi\", it's");
    both->delimiter = '"';
    Attribute* single = addAttribute(doc, p, "alt", "a 'b' \"c\"");
    single->delimiter = '\'';
    // Only the quote that matches the delimiter has to be escaped; the other kind cannot end the
    // value.
    EXPECT_EQ(print(), "<p title=\"say &quot;hi&quot;, it's\" alt='a &#39;b&#39; \"c\"'></p>\n");
    set(OptQuoteMarks, 1);
    // With OptQuoteMarks on, both kinds are escaped whatever the delimiter is.
    EXPECT_EQ(print(), "<p title=\"say &quot;hi&quot;, it&#39;s\" alt='a &#39;b&#39; &quot;c&quot;'></p>\n");
}

TEST_F(HtmlPrinterTest, AmpersandsInAttributeValues) {
    build("<p><a href=\"?a=1&b=2\">x</a></p>");
    EXPECT_EQ(print(), "<p><a href=\"?a=1&amp;b=2\">x</a></p>\n");
}

TEST_F(HtmlPrinterTest, AttributesWithoutValue) {
    build("<form><input type=\"checkbox\" checked class></form><custom-el flag></custom-el>");
    // A known boolean attribute and one on a custom element stay bare, while class, which is not
    // boolean, gets an empty value.
    EXPECT_EQ(print(), "<form><input type=\"checkbox\" checked class=\"\"></form>\n<custom-el flag></custom-el>\n");
}

TEST_F(HtmlPrinterTest, XhtmlOutput) {
    set(OptOutputXhtml, 1);
    build("<html><head><script type=\"text/javascript\">if (a < b && c) go();</script></head>"
          "<body><p>a<br>b<img src=\"x.png\" alt=\"\"></p><div/><input type=\"checkbox\" checked></body></html>");
    // The script's "<" and "&&" stay raw because the CDATA section shields them from an XML
    // reader, and the "//" hides its markers from a script engine. Void elements close with " />",
    // but the empty div gets a separate end tag, and checked repeats its name as its value.
    EXPECT_EQ(print(),
              "<html>\n<head>\n\n<script type=\"text/javascript\">\n//<![CDATA[\nif (a < b && c) go();\n//]]>\n"
              "</script>\n</head>\n<body>\n<p>a<br />\nb<img src=\"x.png\" alt=\"\" /></p>\n<div></div>\n"
              "<input type=\"checkbox\" checked=\"checked\" />\n</body>\n</html>\n");
}

// XML names are case-sensitive: SVG and MathML names get back the case the tokenizer took
// from them, and an HTML element inside an integration point stays as it is. (HTML output
// keeps the names as read: browsers restore the case.)
TEST_F(HtmlPrinterTest, XhtmlWritesForeignNamesWithTheirCase) {
    const char* sketch = "<svg viewbox=\"0 0 1 1\"><foreignobject><p><span viewbox=\"x\">x</span></p></foreignobject>"
                         "<lineargradient gradientunits=\"u\"/></svg><math definitionurl=\"u\"><mi>x</mi></math>";
    set(OptOutputXhtml, 1);
    build(sketch);
    std::string xhtml = print();
    // Searching for fragments keeps the test independent of the layout between them. The span's
    // viewbox must stay in lower case, although the same name on svg is restored.
    for (const char* part : {"<svg viewBox=\"0 0 1 1\">\n<foreignObject>", "<span viewbox=\"x\">", "</foreignObject>",
                             "<linearGradient gradientUnits=\"u\"></linearGradient>", "<math definitionURL=\"u\">"})
        EXPECT_NE(xhtml.find(part), std::string::npos) << part << " in\n" << xhtml;
}

TEST_F(HtmlPrinterTest, XhtmlStyleAndUntypedScriptGetCDataInTheirOwnCommentSyntax) {
    set(OptOutputXhtml, 1);
    build("<div><style>p { color: red }</style><script>go();</script></div>");
    EXPECT_EQ(print(),
              "<div>\n<style>\n/*<![CDATA[*/\np { color: red }\n/*]]>*/\n</style>\n"
              "<script>\n//<![CDATA[\ngo();\n//]]>\n</script></div>\n");
}

TEST_F(HtmlPrinterTest, XhtmlScriptAlreadyHoldingCData) {
    set(OptOutputXhtml, 1);
    build("<div><script>//<![CDATA[\ngo();\n//]]>\n</script></div>");
    // The section already there is kept as it is: wrapping it again would nest CDATA sections,
    // which XML does not allow.
    EXPECT_EQ(print(), "<div>\n<script>\n//<![CDATA[\ngo();\n//]]>\n</script></div>\n");
}

TEST_F(HtmlPrinterTest, ScriptContentIsNotEscapedOrWrapped) {
    set(OptWrap, 20);
    build("<div><script>if (a < b && c) { document.write(\"&nbsp; \u00e9\"); }</script></div>");
    // The "&nbsp;" is script text, not a reference, and the line runs past the width of 20 since a
    // break could change the script.
    EXPECT_EQ(print(),
              "<div>\n<script>\nif (a < b && c) { document.write(\"&nbsp; \u00e9\"); }\n</script></div>\n");
}

TEST_F(HtmlPrinterTest, EmptyElementTagInHtml5) {
    build("<div/><p>a<br/>b</p>");
    // The slash closes the div when it is read, so the paragraph follows it instead of ending up
    // inside.
    EXPECT_EQ(print(), "<div></div>\n<p>a<br>\nb</p>\n");
}

TEST_F(HtmlPrinterTest, CommentKeepsLineBreakFollowingIt) {
    build("<div><!-- a -->\n<p>x</p><!-- b --><p>y</p></div>");
    // The second comment had no line break after it in the input; the break there comes from the
    // paragraph that follows.
    EXPECT_EQ(print(), "<div><!-- a -->\n<p>x</p>\n<!-- b -->\n<p>y</p>\n</div>\n");
}

TEST_F(HtmlPrinterTest, PreContentUntouched) {
    set(OptIndent, TriYes);
    set(OptWrap, 10);
    build("<div><pre>  one two three four\n    <b>five</b> six  \n</pre></div>");
    // Only the start tag of pre is indented. Spaces put before its end tag would become part of
    // the content.
    EXPECT_EQ(print(), "<div>\n  <pre>  one two three four\n    <b>five</b> six  \n</pre>\n</div>\n");
}

TEST_F(HtmlPrinterTest, WrapLongParagraph) {
    set(OptWrap, 20);
    build("<p>The quick brown fox jumps over the lazy dog and keeps running far away.</p>");
    // "<p>The quick brown" takes 18 columns and " fox" would make it 22. The end tag counts with
    // the last word: "running far away." is 17 wide, but "</p>" brings it to 21, so "away." moves
    // down.
    EXPECT_EQ(print(), "<p>The quick brown\nfox jumps over the\nlazy dog and keeps\nrunning far\naway.</p>\n");
}

// The width counts characters, not the bytes that hold them, in every output encoding;
// the text after a break moves whole characters.
TEST_F(HtmlPrinterTest, WrapCountsCharactersNotBytes) {
    for (CharEncoding encoding : {EncUtf8, EncLatin1}) {
        set(OptWrap, 20);
        set(OptOutputEncoding, encoding);
        build("<p>\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9 "
              "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xB1\xC3\xB1\xC3\xB1 "
              "\xC3\xA9\xC3\xA9\xC3\xA9</p>");
        std::string e = encoding == EncUtf8 ? "\xC3\xA9\xC3\xA9\xC3\xA9" : "\xE9\xE9\xE9";
        std::string n = encoding == EncUtf8 ? "\xC3\xB1\xC3\xB1\xC3\xB1" : "\xF1\xF1\xF1";
        // The first line holds 3 + 4 * 3 + 3 = 18 characters, and a fifth word would make 22.
        // Counted in UTF-8 bytes, two words would already take 16 and a third 23, so the break
        // would come too early.
        EXPECT_EQ(print(), "<p>" + e + " " + e + " " + e + " " + e + "\n" + e + " " + n + " " + e + "</p>\n") << encoding;
        clearTree();
        // A word longer than the width, in text and in a script, is not broken.
        std::string word, written;
        // word is always UTF-8, as the reader gets it, and written is the same word in the output
        // encoding.
        for (int i = 0; i < 30; ++i) word += "\xC3\xA9", written += encoding == EncUtf8 ? "\xC3\xA9" : "\xE9";
        set(OptWrap, 20);  // a write puts the options back as they were at the read
        set(OptOutputEncoding, encoding);
        build("<p>x " + word + " y</p><script>" + word + "</script>");
        EXPECT_EQ(print(), "<p>x\n" + written + "\ny</p>\n<script>\n" + written + "\n</script>\n") << encoding;
        clearTree();
    }
}

TEST_F(HtmlPrinterTest, Html5AmpersandBeforeWhiteSpaceStaysBare) {
    build("<p>R & D &copy x&</p>");
    // An ampersand before a space or at the end of the text cannot start a reference, so it may
    // stay bare; the one before "copy" could, and is escaped.
    EXPECT_EQ(print(), "<p>R & D &amp;copy x&</p>\n");
}

TEST_F(HtmlPrinterTest, CleanNobrMakesSpacesNonBreaking) {
    set(OptClean, 1);
    build("<p><nobr>a b</nobr> c</p>");
    // The nobr tags go and the space they held becomes "&nbsp;"; the space after them stays
    // ordinary.
    EXPECT_EQ(print(), "<p>a&nbsp;b c</p>\n");
}

TEST_F(HtmlPrinterTest, ScriptStringWrappedInEventAttribute) {
    set(OptWrap, 30);
    set(OptWrapScriptLiterals, 1);
    build("<p><a onclick=\"alert('hello there my dear friend how are you')\" href=\"x\">y</a></p>");
    // A backslash before a line end continues a JavaScript string, and the space moves to the next
    // line, so the string keeps its value.
    EXPECT_EQ(print(), "<p><a onclick=\"alert('hello\\\n there my dear friend how are\\\n you')\" href=\"x\">y</a></p>\n");
}

TEST_F(HtmlPrinterTest, LongTagsBreakBetweenAttributes) {
    set(OptWrap, 30);
    build("<p><img src=\"aaaaaaaaaaaa.png\" alt=\"bbbbbbbbbbb\" width=\"100\" height=\"200\"></p>");
    // A line may also break between the equals sign and the value. The third line is 25 wide, and
    // " height=\"200\"" would bring it to 38, past the 30 allowed.
    EXPECT_EQ(print(), "<p><img src=\n\"aaaaaaaaaaaa.png\" alt=\n\"bbbbbbbbbbb\" width=\"100\"\nheight=\"200\"></p>\n");
}

TEST_F(HtmlPrinterTest, IndentAttributes) {
    set(OptIndentAttributes, 1);
    build("<div id=\"a\" class=\"b\" title=\"c\">x</div>");
    // Later attributes line up under the first one, five columns in, the width of "<div ".
    EXPECT_EQ(print(), "<div id=\"a\"\n     class=\"b\"\n     title=\"c\">x</div>\n");
}

TEST_F(HtmlPrinterTest, DoctypeWithBothIdentifiers) {
    set(OptOutputXhtml, 1);
    build("<html><body><p>x</p></body></html>");
    Node* doctype = newNode(doc->treeAllocator, doc->lexer);
    doctype->kind = DocTypeNode;
    doctype->element = duplicateString(doc->allocator, "html");
    addAttribute(doc, doctype, "PUBLIC", "-//W3C//DTD XHTML 1.0 Strict//EN");
    addAttribute(doc, doctype, "SYSTEM", "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd");
    // The doctype goes in at the start because it must come before the root element.
    insertAtStart(asNode(doc), doctype);
    EXPECT_EQ(printNode(doctype),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\n"
              "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n");
}

TEST_F(HtmlPrinterTest, ShowBodyOnly) {
    set(OptShowBodyOnly, TriYes);
    build("<html><head><title>T</title></head><body><p>a</p><p>b</p></body></html>");
    // The body's children are printed without the body's own tags, and the title goes with the
    // head.
    EXPECT_EQ(print(), "<p>a</p>\n<p>b</p>\n");
}

TEST_F(HtmlPrinterTest, EmptyDocumentStillEndsWithALineEnd) {
    build("");
    EXPECT_EQ(print(), "\n");
}

// The callback receives no pointer to the test's own data, so the lines it records are kept
// outside the test.
std::vector<unsigned> progressLines;
void recordProgress(Document*, unsigned, unsigned, unsigned outputLine) { progressLines.push_back(outputLine); }

TEST_F(HtmlPrinterTest, PrintProgressCallbackSeesEveryNode) {
    build("<div><p>a</p><p>b</p></div>");
    // Lines left from an earlier run in the same process, as with a repeated test, would break the
    // comparison.
    progressLines.clear();
    setPrintProgressCallback(doc, recordProgress);
    print();
    // root, div, p, "a", p, "b": the number of the line being built when each is reached
    EXPECT_EQ(progressLines, (std::vector<unsigned>{1, 1, 1, 2, 3, 3}));
}

}  // namespace
}  // namespace vesk::test
