// The containers: lists, definition lists, tables and their parts, select and its
// options, textarea, pre and foreign content. Which wrapper is inferred, what is moved
// out, what is dropped, with the messages in order; and that none of them can be driven
// into deep recursion, endless loops or quadratic time.
#include <chrono>

#include "parser/tree_builder.h"
#include "parser_fixture.h"
#include "robustness/pathological_inputs.h"
#include "support/tree_walk.h"

namespace vesk::test {
namespace {

using Keys = std::vector<std::string>;
using pathological::repeat;

class ContainerTest : public ParserTest {};

std::string inBody(const std::string& content) { return "<!DOCTYPE html><title>t</title><body>" + content; }
std::string inHtml4Body(const std::string& content) {
    return std::string(Html4Doctype) + "<title>t</title><body>" + content;
}

struct ContainerCase {
    const char* input;
    const char* body;  // the body's children
    Keys keys;         // every message, in order
};

void PrintTo(const ContainerCase& c, std::ostream* out) { *out << c.input; }

// Under the HTML5 reading of the dictionary (an HTML5 doctype).
class Html5Containers : public ParserTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(Html5Containers, BuildTheTreeAndReportInOrder) {
    const ContainerCase& c = GetParam();
    read(inBody(c.input));
    EXPECT_EQ(bodyTree(), c.body) << c.input;
    EXPECT_EQ(keys, c.keys) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Containers, Html5Containers,
    ::testing::Values(
        // Lists: loose content stays in ul; in an ol after an item it joins the item.
        ContainerCase{"<ul>text<li>a</li></ul>", "ul(\"text\" li(\"a\"))", {}},
        // Loose inline content keeps its word boundaries.
        ContainerCase{"<ul>a <b>b</b> c</ul>", "ul(\"a \" b(\"b\") \" c\")", {}},
        ContainerCase{"<ol>x<li>a</li><p>b</p></ol>", "ol(\"x\" li(\"a\" p(\"b\")))", {"MISSING_STARTTAG"}},
        ContainerCase{"<ul><li>a<ul><li>b</ul><li>c</ul>", "ul(li(\"a\" ul(li(\"b\"))) li(\"c\"))",
                      {"MISSING_ENDTAG_OPTIONAL"}},
        ContainerCase{"<div><ul><li>a</div>b", "div(ul(li(\"a\"))) \"b\"", {"MISSING_ENDTAG_BEFORE"}},
        // An inline end tag met by a list pops the inline stack: nothing is re-opened.
        ContainerCase{"<b>x<ul></b><li>y</ul>", "b(\"x\") ul(li(\"y\"))",
                      {"MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED"}},
        // An inline element re-opened after a misnested end tag is reported when the list
        // takes it.
        ContainerCase{"<ul><b><i>x</b>y</i></ul>", "ul(b(i(\"x\")) i*(\"y\"))",
                      {"NON_MATCHING_ENDTAG", "INSERTING_TAG"}},
        // A list moved out of a table gives the table's next row back to the table.
        ContainerCase{"<table><ul><li>x<tr><td>y</td></tr></table>", "ul(li(\"x\")) table(tr(td(\"y\")))",
                      {"TAG_NOT_ALLOWED_IN", "MISSING_ENDTAG_OPTIONAL"}},

        // Inside a table a cell or row ends the blocks and lists that hold it instead of
        // starting a table of its own inside them.
        ContainerCase{"<table><tr><td><div>x<td>y</table>", "table(tr(td(div(\"x\")) td(\"y\")))",
                      {"MISSING_ENDTAG_BEFORE"}},
        ContainerCase{"<table><caption>c<tr><td>a</table>", "table(caption(\"c\") tr(td(\"a\")))",
                      {"MISSING_ENDTAG_BEFORE"}},
        ContainerCase{"<table><tr><td><ul><li>x<td>y</table>", "table(tr(td(ul(li(\"x\"))) td(\"y\")))",
                      {"MISSING_ENDTAG_OPTIONAL", "MISSING_ENDTAG_BEFORE"}},

        // Document-level tags met in a list are dropped where they stand.
        ContainerCase{"<ul><li>a</li><body class=\"x\">b</ul><p>c", "ul(li(\"a\") \"b\") p(\"c\")",
                      {"DISCARDING_UNEXPECTED"}},
        ContainerCase{"<ul><li>a</li><frameset><p>b</p></ul><p>c", "ul(li(\"a\") p(\"b\")) p(\"c\")",
                      {"DISCARDING_UNEXPECTED"}},

        // Definition lists.
        ContainerCase{"<dl>x<dd>y</dl>", "dl(dt*(\"x\") dd(\"y\"))", {"MISSING_STARTTAG"}},
        ContainerCase{"<dl><b>x</b></dl>", "dl(dd*(b(\"x\")))", {"MISSING_STARTTAG"}},
        ContainerCase{"<dl><dt>a<center>c</center><dd>b</dl>", "dl(dt(\"a\")) center(\"c\") dl*(dd(\"b\"))", {}},
        // The center bars blocks from the rest of the list only: the paragraph after the
        // list stays in the division.
        ContainerCase{"<div><dl><dt>a<center>c</center></dl><p>x</p></div>",
                      "div(dl(dt(\"a\")) center(\"c\") p(\"x\"))", {"TRIM_EMPTY_ELEMENT"}},
        ContainerCase{"<dl><li>x</li></dl>", "li(\"x\")",
                      {"TAG_NOT_ALLOWED_IN", "DISCARDING_UNEXPECTED", "TRIM_EMPTY_ELEMENT"}},
        ContainerCase{"<div><dl><dt>a</div>", "div(dl(dt(\"a\")))", {"MISSING_ENDTAG_BEFORE"}},
        // The description inferred for an anchor turns it into the end of the open anchor,
        // which then ends the list; the text after it is kept.
        ContainerCase{"<a><dl><dt>t</dt><a>x</a>y</dl>", "a(dl(dt(\"t\") dd*)) \"x\" \"y\"",
                      {"MISSING_STARTTAG", "COERCE_TO_ENDTAG", "MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED",
                       "DISCARDING_UNEXPECTED"}},

        // Tables: text and inline content go before the table; cells get their row.
        ContainerCase{"<table>hello<tr><td>x</td></tr></table>", "\"hello\" table(tr(td(\"x\")))",
                      {"TAG_NOT_ALLOWED_IN"}},
        ContainerCase{"<table><tr><td>a</td></tr>between<tr><td>b</td></tr></table>",
                      "\"between\" table(tr(td(\"a\")) tr(td(\"b\")))", {"TAG_NOT_ALLOWED_IN"}},
        ContainerCase{"<table><tr>x<td>a</td><b>bold</b><td>b</td></tr></table>",
                      "\"x\" b(\"bold\") table(tr(td(\"a\") td(\"b\")))", {"TAG_NOT_ALLOWED_IN", "TAG_NOT_ALLOWED_IN"}},
        // Moved text keeps the white space before it, which parts it from what it joins;
        // white space alone among the table's parts stays behind, and a space beside one
        // already there goes.
        ContainerCase{"A<table><tr> B</tr> C</table>", "\"A\" \" B\" \" C\" table(tr(td*))",
                      {"TAG_NOT_ALLOWED_IN", "MISSING_STARTTAG", "TAG_NOT_ALLOWED_IN"}},
        ContainerCase{"A <table>\n  B <tr><td>x</td> </tr></table>", "\"A \" \"B\" table(tr(td(\"x\")))",
                      {"TAG_NOT_ALLOWED_IN"}},
        ContainerCase{"<table><b>x</b> y <i>z</i> <tr><td>w</table>",
                      "b(\"x\") \" y \" i(\"z\") table(tr(td(\"w\")))",
                      {"TAG_NOT_ALLOWED_IN", "TAG_NOT_ALLOWED_IN", "TAG_NOT_ALLOWED_IN"}},
        ContainerCase{"<table><td>a<td>b</table>", "table(tr*(td(\"a\") td(\"b\")))", {"MISSING_STARTTAG"}},
        ContainerCase{"<table><tbody>x<td>a</td></tbody></table>", "\"x\" table(tbody(tr*(td(\"a\"))))",
                      {"TAG_NOT_ALLOWED_IN", "MISSING_STARTTAG"}},
        ContainerCase{"<table><tr></tr></table>", "table(tr(td*))", {"MISSING_STARTTAG"}},
        ContainerCase{"<table><tr><td>a</td></tr><table><tr><td>b</td></tr></table>",
                      "table(tr(td(\"a\"))) table(tr(td(\"b\")))", {"TAG_NOT_ALLOWED_IN"}},
        ContainerCase{"<table><caption>c</caption><colgroup><col><col></colgroup>x<thead><tr><td>h</td></tr>"
                      "<tbody><tr><td>a<tr><td>b</table>",
                      "\"x\" table(caption(\"c\") colgroup(col col) thead(tr(td(\"h\"))) tbody(tr(td(\"a\")) "
                      "tr(td(\"b\"))))",
                      {"TAG_NOT_ALLOWED_IN"}},
        // A caption, column group or column after the rows ends the row and its group and
        // stands in the table, as browsers read it; columns after rows get a group of their own.
        ContainerCase{"<table><tbody><tr><td>x<caption>c</table>", "table(tbody(tr(td(\"x\"))) caption(\"c\"))",
                      {"MISSING_ENDTAG_FOR"}},
        ContainerCase{"<table><colgroup><tbody><tr><td>a<colgroup><col><tr><td>b</table>",
                      "table(colgroup tbody(tr(td(\"a\"))) colgroup(col) tr(td(\"b\")))", {}},
        ContainerCase{"<table><col><tbody><tr><td>a<col><col></table>",
                      "table(col tbody(tr(td(\"a\"))) colgroup*(col col))", {"MISSING_STARTTAG"}},
        // An end tag that closes nothing open is dropped and the table goes on.
        ContainerCase{"<table><tr><td>a</td></tr></li><tr><td>b</td></tr></table>",
                      "table(tr(td(\"a\")) tr(td(\"b\")))", {"DISCARDING_UNEXPECTED"}},
        // A table inferred around stray cells ends at other content, which follows it, and
        // at the end of an enclosing element.
        ContainerCase{"<div><td>a</td>b<tr><td>c</td></tr></div>d",
                      "div(table*(tr*(td(\"a\"))) \"b\" table*(tr(td(\"c\")))) \"d\"",
                      {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG", "MISSING_STARTTAG", "MISSING_ENDTAG_BEFORE",
                       "INSERTING_TAG"}},
        // A link's start tag in a cell or an item inside a link goes; what follows it stays.
        ContainerCase{"<a href=\"1\"><table><tr><td><a href=\"2\">x</td></tr></table></a>",
                      "a(table(tr(td(\"x\"))))", {"DISCARDING_UNEXPECTED"}},
        ContainerCase{"<a href=\"1\"><ul><li><a href=\"2\">x</ul></a>", "a(ul(li(\"x\")))",
                      {"DISCARDING_UNEXPECTED"}},
        // So does one around a table part met in the body, as in a block.
        ContainerCase{"<td>a</td>b<tr><td>c</td></tr>", "table*(tr*(td(\"a\"))) \"b\" table*(tr(td(\"c\")))",
                      {"TAG_NOT_ALLOWED_IN", "INSERTING_TAG", "MISSING_STARTTAG", "TAG_NOT_ALLOWED_IN", "INSERTING_TAG",
                       "MISSING_ENDTAG_FOR"}},
        // A self-closed row is an empty row, which gets its cell.
        ContainerCase{"<table><tr class=\"x\" /></table>", "table(tr(td*))", {"MISSING_STARTTAG"}},
        // Inline elements opened before the table are not re-opened in its cells.
        ContainerCase{"<b>x<table><tr><td>y</td></tr></table>z</b>", "b(\"x\") table(tr(td(\"y\"))) b*(\"z\")",
                      {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG"}},
        // Forms: one around rows goes before the table, one in a row gets a cell.
        ContainerCase{"<table><form action=\"x\"><tr><td>a</td></tr></form></table>",
                      "form table(tr(td(\"a\")))",
                      {"TAG_NOT_ALLOWED_IN", "MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED"}},
        ContainerCase{"<table><tr><form><td>a</td></form></tr></table>", "table(tr(td*(form(\"a\"))))",
                      {"MISSING_STARTTAG", "DISCARDING_UNEXPECTED", "MISSING_ENDTAG_FOR", "DISCARDING_UNEXPECTED"}},

        // Select: stray content is dropped, options are kept; a block ends a select whose
        // end tag is missing instead of being swallowed with the rest of the document.
        ContainerCase{"<select><b>x</b><option>y</select>", "select(option(\"y\"))",
                      {"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        ContainerCase{"<select><option>a<p>b</p>", "select(option(\"a\")) p(\"b\")", {"MISSING_ENDTAG_BEFORE"}},
        // A select inside a select is read as the first one's end; the next one is a list
        // of its own.
        ContainerCase{"<select><option>a<select><option>b</select><select><option>c</select>",
                      "select(option(\"a\")) option(\"b\") select(option(\"c\"))", {"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        // An option outside any list holds the select that follows it.
        ContainerCase{"<select><option>a<select><option>b<select><option>c</select>",
                      "select(option(\"a\")) option(\"b\" select(option(\"c\")))", {"DISCARDING_UNEXPECTED"}},
        // A rule between options is dropped; it does not end the select.
        ContainerCase{"<select><option>a</option><hr><option>b</select>", "select(option(\"a\") option(\"b\"))",
                      {"DISCARDING_UNEXPECTED"}},
        ContainerCase{"<form><select><option>a</form>b", "form(select(option(\"a\"))) \"b\"",
                      {"MISSING_ENDTAG_BEFORE"}},
        ContainerCase{"<select><optgroup label=\"a\"><optgroup label=\"b\"><option>x</select>",
                      "select(optgroup(optgroup(option(\"x\"))))", {"CANT_BE_NESTED"}},
        ContainerCase{"<select><option> a <b>b</b> </option></select>", "select(option(\"a \" \"b\"))",
                      {"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        ContainerCase{"<datalist><option value=\"v\">x<span>y</span></option>z</datalist>",
                      "datalist(option(\"x\" \"y\"))",
                      {"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        // Textarea keeps its text; inline tags are dropped, others end it.
        ContainerCase{"<textarea>a<p>b", "textarea(\"a\") p(\"b\")", {"MISSING_ENDTAG_BEFORE"}},

        // Preformatted text: a paragraph becomes a break, a block ends the pre and the
        // rest goes on in a new one; a table ends it.
        ContainerCase{"<pre>a<p>b</pre>", "pre(\"a\" br* \"b\")", {"USING_BR_INPLACE_OF", "REPLACING_ELEMENT"}},
        ContainerCase{"<pre>a<div>b</div>c</pre>", "pre(\"a\") div(\"b\") pre*(\"c\")",
                      {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG"}},
        // The block after the pre is not preformatted: its spaces are tidied as anywhere.
        ContainerCase{"<pre>a<div> b <i> c </i> d </div>e</pre>", "pre(\"a\") div(\"b \" i(\"c\") \" d\") pre*(\"e\")",
                      {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG"}},
        ContainerCase{"<pre>a<h1>x<hr>y</h1>b</pre>", "pre(\"a\") h1(\"x\") hr h1(\"y\") pre*(\"b\")",
                      {"MISSING_ENDTAG_BEFORE", "TAG_NOT_ALLOWED_IN", "INSERTING_TAG"}},
        ContainerCase{"<pre>x<table><tr><td>a</td></tr></table></pre>", "pre(\"x\") table(tr(td(\"a\")))",
                      {"MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED"}},
        ContainerCase{"<pre><b>b</b> c<body>d</pre>", "pre(b(\"b\") \" c\" \"d\")", {"DISCARDING_UNEXPECTED"}},
        ContainerCase{"<b>x<pre>y</pre></b>", "b(\"x\") pre(b*(\"y\"))",
                      {"MISSING_ENDTAG_BEFORE", "INSERTING_TAG", "DISCARDING_UNEXPECTED"}},

        // Foreign content is built as written.
        ContainerCase{"<svg><g><rect></g></svg>", "svg(g(rect))", {"MISSING_ENDTAG_BEFORE"}},
        ContainerCase{"<div><svg><g></div>after", "div(svg(g)) \"after\"",
                      {"MISSING_ENDTAG_BEFORE", "MISSING_ENDTAG_BEFORE"}},
        // An HTML start tag such as br ends foreign content, as in browsers, except where
        // HTML is read inside it.
        ContainerCase{"<svg></p><circle r=\"1\"/><br>x</svg>", "svg(circle) br \"x\"",
                      {"DISCARDING_UNEXPECTED", "MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED"}},
        ContainerCase{"<svg><foreignObject><br>x</foreignObject></svg>", "svg(foreignobject(br \"x\"))", {}},
        // There a script or a style holds its raw text, as in HTML.
        ContainerCase{"<svg><foreignObject><script>a<b</script>c</foreignObject></svg>",
                      "svg(foreignobject(script(\"a<b\") \"c\"))", {}},
        ContainerCase{"<math><mi><style>a<b>{}</style></mi></math>", "math(mi(style(\"a<b>{}\")))", {}},
        // A head or body start tag there stands in the body, where it is discarded.
        ContainerCase{"<svg><desc><head>y</head></desc></svg>", "svg(desc(\"y\"))",
                      {"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        // A link where HTML is read inside a link goes with its end tag, its text staying;
        // one there ends a link open in the same place; an svg a is no link of HTML's.
        ContainerCase{"<a href=\"1\"><svg><foreignObject><a href=\"2\">x</a>y</foreignObject></svg></a>",
                      "a(svg(foreignobject(\"x\" \"y\")))", {"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}},
        ContainerCase{"<svg><desc><a>x<b><a>y</a></b></desc></svg>", "svg(desc(a(\"x\") a(\"y\")))",
                      {"MISSING_ENDTAG_BEFORE", "MISSING_ENDTAG_BEFORE", "DISCARDING_UNEXPECTED", "TRIM_EMPTY_ELEMENT"}},
        ContainerCase{"<svg><a><foreignObject><a>y</a></foreignObject></a></svg>", "svg(a(foreignobject(a(\"y\"))))",
                      {}},
        ContainerCase{"<p>a<math><mi>x</mi><mfrac><mn>1</mn><mn>2</mn></mfrac></math>b</p>",
                      "p(\"a\" math(mi(\"x\") mfrac(mn(\"1\") mn(\"2\"))) \"b\")", {}},
        ContainerCase{"<svg><g>", "svg(g)", {"MISSING_ENDTAG_FOR"}}));

// Under the HTML4 reading (an HTML 4.01 doctype) loose list content gets an item.
class Html4Containers : public ParserTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(Html4Containers, BuildTheTreeAndReportInOrder) {
    const ContainerCase& c = GetParam();
    read(inHtml4Body(c.input));
    EXPECT_EQ(bodyTree(), c.body) << c.input;
    EXPECT_EQ(keys, c.keys) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Containers, Html4Containers,
    ::testing::Values(
        ContainerCase{"<ul>text<li>a</li></ul>", "ul(li*(\"text\") li(\"a\"))",
                      {"MISSING_STARTTAG", "MISSING_ENDTAG_OPTIONAL"}},
        ContainerCase{"<ol><li>a</li>b</ol>", "ol(li(\"a\" \"b\"))", {"MISSING_STARTTAG"}},
        ContainerCase{"<li>a<li>b", "ul*(li(\"a\") li(\"b\"))",
                      {"TAG_NOT_ALLOWED_IN", "INSERTING_TAG", "MISSING_ENDTAG_OPTIONAL", "MISSING_ENDTAG_FOR"}},
        // The list inferred around a stray item ends at the next block; so does a table
        // inferred around a stray cell, and text after it stays after it.
        ContainerCase{"<li>a</li><p>b</p>", "ul*(li(\"a\")) p(\"b\")",
                      {"TAG_NOT_ALLOWED_IN", "INSERTING_TAG", "MISSING_ENDTAG_BEFORE"}},
        // In HTML 4.01 the inferred table also lacks its summary.
        ContainerCase{"<td>a</td>b<p>c</p>", "table*(tr*(td(\"a\"))) \"b\" p(\"c\")",
                      {"TAG_NOT_ALLOWED_IN", "INSERTING_TAG", "MISSING_STARTTAG", "MISSING_ATTRIBUTE"}}));

TEST_F(ContainerTest, InferredListItemsDoNotShowAsItems) {
    read(inHtml4Body("<ul>text<li>a</li><div>d</div></ul>"));
    Node* list = body()->firstChild;
    ASSERT_EQ(dump(list), "ul(li*(\"text\") li(\"a\") li*(div(\"d\")))");
    EXPECT_STREQ(getAttrByName(list->firstChild, "style")->value, "list-style: none");
    EXPECT_STREQ(getAttrByName(list->lastChild, "style")->value, "list-style: none; display: inline");
}

// The advice flags last for the whole run, so each input starts from cleared flags.
TEST_F(ContainerTest, StrayFormEndTagSetsTheFormAdvice) {
    struct {
        const char* content;
        bool stray;
    } cases[] = {
        {"<table><tr><td>a</td></form></tr></table>", true},
        {"<table></form><tr><td>a</td></tr></table>", true},
        {"<ul><li>a</li></form></ul>", true},
        {"<select></form></select>", true},
        {"<pre>a</form>b</pre>", true},
        {"<svg></form></svg>", true},
        // A form end tag that ends an open form is no stray.
        {"<form><select><option>a</form>", false},
        {"<form><svg><g></form>", false},
    };
    for (const auto& c : cases) {
        doc->advice.formAdvice = 0;
        read(inBody(c.content));
        EXPECT_EQ((doc->advice.formAdvice & 0x1) != 0, c.stray) << c.content;
    }
}

TEST_F(ContainerTest, AttributesInsideForeignContentAreNotLookedUp) {
    read(inBody("<svg class=\"a\"><text class=\"b\" x=\"1\">t</text></svg>"));
    Node* svg = body()->firstChild;
    ASSERT_TRUE(nodeHasTagId(svg, TagSvg));
    EXPECT_NE(svg->attributes->dict, nullptr);  // the foreign element itself is HTML
    for (Attribute* attr = svg->firstChild->attributes; attr; attr = attr->next)
        EXPECT_EQ(attr->dict, nullptr) << attr->name;
}

// A textarea holds text, as browsers read it: its white space, and markup as text. One
// whose end tag never comes ends where its text stops, as it did before.
TEST_F(ContainerTest, TextareaHoldsItsTextAsWritten) {
    read(inBody("<textarea>a  b\n  c <b>d</b> &amp;</textarea>"));
    EXPECT_EQ(bodyTree(), "textarea(\"a  b\n  c <b>d</b> &\")");
    // A no-break space stays one, written as it is or as a reference.
    read(inBody("<textarea>a&nbsp;b\xC2\xA0" "c</textarea>"));
    EXPECT_EQ(bodyTree(), "textarea(\"a\xC2\xA0" "b\xC2\xA0" "c\")");
    read(inBody("<textarea>a  b\n  c <b>d</b>"));
    EXPECT_EQ(bodyTree(), "textarea(\"a  b\n  c \" \"d\")");
}

// Absurd input: each container kind nested far past the limit, and flat containers with
// very many children. Each builds quickly, within the depth bound, keeping all its text.
class ContainerRobustness : public ContainerTest {
protected:
    struct Facts {
        size_t xs = 0;  // 'x' bytes in text nodes
        int depth = 0;
    };

    Facts build(const std::string& input) {
        auto started = std::chrono::steady_clock::now();
        read(input);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 10.0) << "out of proportion to the input";
        Facts facts;
        walkTree(documentRoot(doc), [&](Node* node, int depth) {
            if (depth - 1 > facts.depth) facts.depth = depth - 1;  // the root's children count as 0
            if (node->kind == TextNode)
                for (uint32_t i = node->start; i < node->end; ++i) facts.xs += doc->lexer->textBuffer[i] == 'x';
        });
        EXPECT_LE(facts.depth, MaxTreeDepth);
        return facts;
    }

};

constexpr int Many = 100000;

TEST_F(ContainerRobustness, DeepNestingOfEveryContainer) {
    for (const char* piece :
         {"<ol><li>x", "<ol><li>a</li>x<ol>", "<dl>x", "<dl><b>x", "<dl><center>x", "<table>x", "<table><td>x",
          "<table><tbody><td>x", "<table><tr><form>x", "<table><tbody>x<tr>", "<table><colgroup>x",
          "<table><caption>x", "<table><div>x", "<select><option>x<optgroup>", "<pre>x", "<pre>x<div>",
          "<svg><g>x", "<math>x<mrow>", "<p>x<svg>"}) {
        for (auto wrap : {inBody, inHtml4Body}) {
            Facts facts = build(wrap(repeat(piece, Many / 10)));
            EXPECT_EQ(facts.xs, size_t(Many / 10)) << piece;
        }
    }
}

TEST_F(ContainerRobustness, FlatContainersWithManyChildren) {
    for (const std::string& input :
         {"<table>" + repeat("<tr><td>x</td></tr>", Many) + "</table>",
          "<table>" + repeat("<tr><td>y</td></tr>x", Many) + "</table>", "<table>" + repeat("<td>x", Many),
          "<table><tr><td>a</td></tr>" + repeat("<div>x</div>", Many) + "</table>",
          "<ul>" + repeat("<li>x", Many) + "</ul>", "<ol><li>a</li>" + repeat("x<br>", Many) + "</ol>",
          "<ol>" + repeat("<b>x</b><!--c-->", Many) + "</ol>", "<dl>" + repeat("x<b>x</b>", Many / 2),
          "<select>" + repeat("<option>x", Many), "<pre>" + repeat("x<div>x</div>", Many / 2),
          "<svg>" + repeat("<rect>x</a>", Many)}) {
        for (auto wrap : {inBody, inHtml4Body}) {
            Facts facts = build(wrap(input));
            EXPECT_EQ(facts.xs, size_t(Many)) << input.substr(0, 40);
        }
    }
}

}  // namespace
}  // namespace vesk::test
