// Block and inline content: which token ends an element, which is nested, re-opened,
// re-typed or dropped, with the messages that say so; and the closing passes.
#include "parser_fixture.h"
#include "support/tree_walk.h"

namespace vesk::test {
namespace {

using Keys = std::vector<std::string>;

// The body of a document whose head is complete, so that only the content speaks.
std::string inBody(const std::string& content) { return "<!DOCTYPE html><title>t</title><body>" + content; }

struct BodyCase {
    const char* input;
    const char* body;  // the body's children
    Keys keys;         // every message, in order
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.input; }

class BodyCases : public ParserTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyCases, BuildTheTreeAndReportInOrder) {
    const BodyCase& c = GetParam();
    read(inBody(c.input));
    EXPECT_EQ(bodyTree(), c.body) << c.input;
    EXPECT_EQ(keys, c.keys) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Content, BodyCases,
    ::testing::Values(
        // An inline element left open before a block is re-opened inside it.
        BodyCase{"<b>one<p>two</p>", "b(\"one\") p(b*(\"two\"))", {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG"}},
        BodyCase{"<b>x<p>y<p>z", "b(\"x\") p(b*(\"y\")) p(b*(\"z\"))",
                 {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG", "MISSING_ENDTAG_BEFORE", "INSERTING_TAG",
                  "MISSING_ENDTAG_FOR"}},
        // Misnested end tags.
        BodyCase{"<p><b><i>x</b>y</i></p>", "p(b(i(\"x\")) i*(\"y\"))", {"NON_MATCHING_ENDTAG", "INSERTING_TAG"}},
        BodyCase{"<p><b>x</i>y</p>", "p(b(\"x\") \"y\")", {"NON_MATCHING_ENDTAG"}},
        // An element without an entry of its own on the stack (ins, one inside its own kind)
        // is ended by the end tag of an element around it, which goes on to that element.
        BodyCase{"<b><ins>x</b>y</ins>", "b(ins(\"x\")) \"y\"", {"MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED"}},
        BodyCase{"<b><u>one<ins><u></b>two", "b(u(\"one\")) u*(\"two\")",
                 {"MISSING_ENDTAG_BEFORE", "MISSING_ENDTAG_BEFORE", "NON_MATCHING_ENDTAG", "INSERTING_TAG",
                  "MISSING_ENDTAG_FOR", "TRIM_EMPTY_ELEMENT", "TRIM_EMPTY_ELEMENT"}},
        // Nested emphasis: coerced to an end tag right after text, nested after a space.
        BodyCase{"<p><b>bold<b>more</p>", "p(b(\"bold\") \"more\")", {"COERCE_TO_ENDTAG"}},
        BodyCase{"<p><b>bold <b>more</b></b></p>", "p(b(\"bold \" b(\"more\")))", {"NESTED_EMPHASIS"}},
        // Anchors: a second one ends the first; a bare <a> inside one is its end.
        BodyCase{"<p><a href=\"1\">x<a href=\"2\">y</a></p>", "p(a(\"x\") a(\"y\"))", {"MISSING_ENDTAG_BEFORE"}},
        BodyCase{"<p><a href=\"1\">x<a>y</p>", "p(a(\"x\") \"y\")", {"COERCE_TO_ENDTAG"}},
        BodyCase{"<p><font><a href=\"x\">t</a></font></p>", "p(a(font(\"t\")))", {}},
        BodyCase{"<div><font><a href=\"x\">t</a></div>", "div(a(font(\"t\")))", {"MISSING_ENDTAG_BEFORE"}},
        // Headings.
        BodyCase{"<h1>a<hr>b</h1>", "h1(\"a\") hr h1(\"b\")", {"TAG_NOT_ALLOWED_IN"}},
        BodyCase{"<h1>a<h2>b</h2>", "h1(\"a\") h2(\"b\")", {"MISSING_ENDTAG_BEFORE"}},
        BodyCase{"<h1>a<h1>b", "h1(\"a\") \"b\"", {"NON_MATCHING_ENDTAG"}},
        BodyCase{"<h1><div>a</div></h1>", "div(h1(\"a\"))", {"TAG_NOT_ALLOWED_IN", "DISCARDING_UNEXPECTED"}},
        BodyCase{"<h1>a<center>b</h1>", "h1(\"a\") center(h1(\"b\"))", {"TAG_NOT_ALLOWED_IN"}},
        BodyCase{"<dl><dt>a<hr>b</dl>", "dl(dt(\"a\") dd*(hr) dt(\"b\"))", {"TAG_NOT_ALLOWED_IN"}},
        // Paragraph ends outside any paragraph, and line breaks written as end tags.
        BodyCase{"<span>a</p>b</span>", "span(\"a\" br* br* \"b\")", {"REPLACING_ELEMENT"}},
        BodyCase{"<p>a</br>b</p>", "p(\"a\" br \"b\")", {}},
        BodyCase{"<div>a</p>b</div>", "div(\"a\" \" \" \"b\")", {"INSERTING_TAG", "TRIM_EMPTY_ELEMENT"}},
        // An empty block pruned from between two words leaves them apart, as it showed them.
        BodyCase{"<div>a<p></p><b>b</b><div></div> c</div>", "div(\"a\" \" \" b(\"b\") \" \" \"c\")",
                 {"TRIM_EMPTY_ELEMENT", "TRIM_EMPTY_ELEMENT"}},
        // Paragraphs in address, in preformatted text and in a term.
        BodyCase{"<dl><dt>a<p>b</dl>", "dl(dt(\"a\" br \"b\"))", {"REPLACING_ELEMENT"}},
        BodyCase{"<address>a<p>b</p></address>", "address(\"a\" p(\"b\"))", {}},
        // Text in an element in a pre stays as written, in what that element holds too.
        BodyCase{"<pre><a>x<l>\n y</a><a><b>  z\n</b></a></pre>", "pre(a(\"x\" \"\n y\") a(b(\"  z\n\")))",
                 {"UNKNOWN_ELEMENT", "DISCARDING_UNEXPECTED"}},
        // A summary holds the headings and paragraphs written in it, as browsers read them.
        BodyCase{"<details><summary><h2>t</h2></summary>x</details>", "details(summary(h2(\"t\")) \"x\")", {}},
        BodyCase{"<summary><p>foo</summary>bar", "summary(p(\"foo\")) \"bar\"", {}},
        // List items: the end tag is optional, so its absence is reported as such.
        BodyCase{"<ul><li>a<li>b</ul>", "ul(li(\"a\") li(\"b\"))", {"MISSING_ENDTAG_OPTIONAL"}},
        BodyCase{"<div><li>x</li></div>", "div(ul*(li(\"x\")))",
                 {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG", "MISSING_ENDTAG_BEFORE"}},
        // Forms.
        BodyCase{"<form><form>x</form></form>", "form(form(\"x\"))", {"ILLEGAL_NESTING"}},
        BodyCase{"<div>a</form>b</div>", "div(\"a\" \"b\")", {"DISCARDING_UNEXPECTED"}},
        // Blocks end inline content; the inline element goes on in the next block.
        BodyCase{"<p><span>a<div>b</div></span></p>", "p(span(\"a\")) div(span*(\"b\"))",
                 {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG", "DISCARDING_UNEXPECTED", "INSERTING_TAG",
                  "TRIM_EMPTY_ELEMENT"}},
        // A block inside an element of mixed content stays inside the inline elements open
        // around it; none is re-opened in it. A misnested end tag still reaches them.
        BodyCase{"<em><a href=\"#\"><div>one</div></a></em>", "em(a(div(\"one\")))", {}},
        BodyCase{"<menuitem><div>one</div></menuitem>", "menuitem(div(\"one\"))", {}},
        // It holds blocks, not the items of a list open around it.
        BodyCase{"<ul><li><ins>a<li>b</ins></ul>", "ul(li(ins(\"a\")) li(\"b\"))",
                 {"MISSING_ENDTAG_BEFORE", "MISSING_ENDTAG_OPTIONAL", "DISCARDING_UNEXPECTED"}},
        BodyCase{"<b><a href=\"#\"><i>x</b>y</i></a>", "b(a(i(\"x\"))) i*(\"y\")",
                 {"NON_MATCHING_ENDTAG", "MISSING_ENDTAG_FOR", "INSERTING_TAG", "DISCARDING_UNEXPECTED"}},
        // The end tag of a block that a repair ended early keeps the words on either side
        // apart; a stray one ends nothing.
        BodyCase{"<div><h2><p>para</h2>after</div>", "div(p(\"para\" \" after\"))",
                 {"MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED", "TRIM_EMPTY_ELEMENT"}},
        BodyCase{"<p>a</div>b</p>", "p(\"a\" \"b\")", {"DISCARDING_UNEXPECTED"}},
        // Stray structure tags inside content.
        BodyCase{"<div><body>a</div>", "div(\"a\")", {"DISCARDING_UNEXPECTED"}},
        BodyCase{"<div><param name=\"x\">a</div>", "div(\"a\")", {"DISCARDING_UNEXPECTED"}},
        BodyCase{"<map><area href=\"x\" alt=\"y\"></map><div>x<area></div>", "map(area) div(\"x\")",
                 {"DISCARDING_UNEXPECTED"}},
        // Unknown elements, and doctypes, are dropped where they are, their text kept: they
        // end no enclosing element.
        BodyCase{"<p><b><foo>x</foo></b></p>", "p(b(\"x\"))",
                 {"UNKNOWN_ELEMENT", "DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        BodyCase{"<div><div>a<foo>b</foo></div>c</div>", "div(div(\"a\" \"b\") \"c\")",
                 {"UNKNOWN_ELEMENT", "DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        BodyCase{"<ul><li>a<!DOCTYPE html>b</li></ul>", "ul(li(\"a\" \"b\"))", {"DISCARDING_UNEXPECTED"}}));

TEST_F(ParserTest, MissingEndTagsAtTheEndOfInput) {
    read(inBody("<div><span>x"));
    EXPECT_EQ(bodyTree(), "div(span(\"x\"))");
    EXPECT_EQ(keys, Keys({"MISSING_ENDTAG_FOR", "MISSING_ENDTAG_FOR"}));
    read(inBody("<p>x"));
    EXPECT_TRUE(keys.empty());  // the end tag of p is optional
}

TEST_F(ParserTest, OptionalEndReportDependsOnOmitOptionalTags) {
    option("omit-optional-tags", "yes");
    read(inBody("<ul><li>a<li>b</ul>"));
    EXPECT_TRUE(keys.empty());
}

TEST_F(ParserTest, CoerceEndtagsOffNestsInstead) {
    option("coerce-endtags", "no");
    read(inBody("<p><b>bold<b>more</b></b><a href=\"1\">x<a>y</a></p>"));
    EXPECT_EQ(bodyTree(), "p(b(\"bold\" b(\"more\")) a(\"x\") a(\"y\"))");
}

TEST_F(ParserTest, BreakEndTagIsASecondBreakOnlyInHtml) {
    read(inBody("<p>a<br></br>b</p>"));
    EXPECT_EQ(bodyTree(), "p(\"a\" br br \"b\")");
    read("<html xmlns=\"http://www.w3.org/1999/xhtml\"><title>t</title><p>a<br></br>b</p>");
    EXPECT_EQ(bodyTree(), "p(\"a\" br \"b\")");
}

// Read as XHTML, an element written without its end tag looks for one; the space after
// it stays content, as in HTML, where its parent reads white space away.
TEST_F(ParserTest, SpaceAfterAnUnclosedImageStaysInXhtml) {
    const char* cell = "<table><tr><td><a href=\"x\"><img src=\"a\" alt=\"a\"> <img src=\"b\" alt=\"b\"></a></td></tr></table>";
    const char* tree = "table(tr(td(a(img \" \" img))))";
    read(inBody(cell));
    EXPECT_EQ(bodyTree(), tree);
    read(std::string("<html xmlns=\"http://www.w3.org/1999/xhtml\"><title>t</title>") + cell);
    EXPECT_EQ(bodyTree(), tree);
}

TEST_F(ParserTest, QuotationInsideQuotationIsReportedOutsideHtml5) {
    read(inBody("<p><q>a<q>b</q></q></p>"));
    EXPECT_EQ(bodyTree(), "p(q(\"a\" q(\"b\")))");
    EXPECT_FALSE(reported("NESTED_QUOTATION"));
    read(std::string(Html4Doctype) + "<title>t</title><p><q>a<q>b</q></q></p>");
    EXPECT_TRUE(reported("NESTED_QUOTATION"));
}

TEST_F(ParserTest, AnchorBeforeAHeadingIsReopenedInsideIt) {
    read(std::string(Html4Doctype) + "<title>t</title><p><a href=\"x\"><h1>title</h1>");
    EXPECT_EQ(bodyTree(), "h1(a*(\"title\"))");
}

TEST_F(ParserTest, WhiteSpaceMovesOutOfInlineElements) {
    read(inBody("<p> x </p><p>a<b> y </b>z</p>"));
    EXPECT_EQ(bodyTree(), "p(\"x\") p(\"a \" b(\"y\") \" z\")");
}

// Foreign content keeps the spaces at its edges, but where its element ends a line: text
// after it keeps its word apart, a break or the block's end takes the space.
TEST_F(ParserTest, SpaceAtTheEndOfForeignContentGoesAtALineEnd) {
    read(inBody("<p><math>t </math>x</p><p><math>u </math><br>y</p><p>z<math>v </math></p>"));
    EXPECT_EQ(bodyTree(), "p(math(\"t \") \"x\") p(math(\"u\") br \"y\") p(\"z\" math(\"v\"))");
}

TEST_F(ParserTest, WhiteSpaceIsKeptInPreformattedContent) {
    read(inBody("<pre> a <b> b </b> </pre>"));
    EXPECT_EQ(bodyTree(), "pre(\" a \" b(\" b \") \" \")");
}

TEST_F(ParserTest, EmptyElementsArePrunedUnlessTheyMatter) {
    read(inBody("<p></p><span></span><span id=\"x\"></span><table><tr><td></td></tr></table>"
                "<textarea></textarea><br><div class=\"c\"></div>"));
    EXPECT_EQ(bodyTree(), "span table(tr(td)) textarea br div");
    EXPECT_EQ(keys, Keys({"TRIM_EMPTY_ELEMENT", "TRIM_EMPTY_ELEMENT"}));
    EXPECT_TRUE(doc->advice.footnoteAdvice & 0x1);

    // Any attribute keeps an empty element: icons, buttons, separators.
    read(inBody("<p><i class=\"fa fa-star\"></i><span class=\"icon\"></span><b></b>"
                "<button class=\"close\"></button><em title=\"\"></em></p><ul><li class=\"sep\"></li><li></li></ul>"));
    EXPECT_EQ(bodyTree(), "p(i span button em) ul(li)");
    EXPECT_EQ(keys, Keys({"TRIM_EMPTY_ELEMENT", "TRIM_EMPTY_ELEMENT"}));

    option("drop-empty-paras", "no");
    read(inBody("<p></p><span></span>"));
    EXPECT_EQ(bodyTree(), "p");
    option("drop-empty-elements", "no");
    read(inBody("<p></p><span></span>"));
    EXPECT_EQ(bodyTree(), "p span");
}

// The copies the tree builder makes of an element keep its attributes but not its id.
TEST_F(ParserTest, CopiesOfAnElementLeaveItsIdToIt) {
    read(inBody("<p><b id=\"x\" class=\"c\">one<div>two</div>three</b></p><h1 id=\"h\" class=\"k\">a<hr>b</h1>"));
    std::vector<std::string> ids, classes;
    walkTree(body(), [&](Node* node, int) {
        if (Attribute* id = getAttrByName(node, "id")) ids.push_back(id->value);
        if (Attribute* c = getAttrByName(node, "class")) classes.push_back(std::string(node->element) + "." + c->value);
    });
    EXPECT_EQ(ids, Keys({"x", "h"}));
    EXPECT_EQ(classes, Keys({"b.c", "b.c", "b.c", "h1.k", "h1.k"}));
}

TEST_F(ParserTest, EncloseTextWrapsLooseBodyContent) {
    option("enclose-text", "yes");
    read(inBody("hello <b>x</b><div>y</div>z"));
    EXPECT_EQ(bodyTree(), "p*(\"hello \" b(\"x\")) div(\"y\") p*(\"z\")");
}

TEST_F(ParserTest, EncloseBlockTextWrapsOnlyTheLeadingRun) {
    option("enclose-block-text", "yes");
    read(inBody("<blockquote>text<div>d</div>more</blockquote>"));
    EXPECT_EQ(bodyTree(), "blockquote(p*(\"text\") div(\"d\") \"more\")");
}

TEST_F(ParserTest, ObsoleteElementsAreReplaced) {
    read(inBody("<xmp>a</xmp><dir><li>b</li></dir>"));
    EXPECT_EQ(bodyTree(), "pre*(\"a\") ul*(li(\"b\"))");
    EXPECT_EQ(keys, Keys({"OBSOLETE_ELEMENT", "OBSOLETE_ELEMENT"}));
}

TEST_F(ParserTest, DecoratedInferredListGetsItsStyle) {
    option("decorate-inferred-ul", "yes");
    read(inBody("<div><li>x</li></div>"));
    Node* list = body()->firstChild->firstChild;
    ASSERT_TRUE(nodeHasTagId(list, TagUl));
    Attribute* style = getAttrByName(list, "style");
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->value, "padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: 0ex");
}

}  // namespace
}  // namespace vesk::test
