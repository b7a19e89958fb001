// The tokenizer and the attribute scanner, from input text to tokens and messages.
#include "lexer/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "dictionaries/tag_defs.h"
#include "lexer/doctype.h"
#include "lexer/inline_stack.h"
#include "lexer/tokenizer_fixture.h"

namespace vesk::test {
namespace {

using Tokens = std::vector<std::string>;
using Keys = std::vector<std::string>;
using Options = std::vector<std::pair<OptionId, uint64_t>>;

// One row of a table test: an input, the tokens it must give and the keys of the messages it must
// raise. Rows are written as positional initializers, so the order of the fields matters. A row
// that sets an option has to spell out the modes too, even when they are the default, as in
// {LexMixed}, {{OptInputXml, 1}}.
struct Case {
    const char* what;
    // A std::string, because some inputs are built at run time, as the ones with eleven newlines
    // in SuspectedMissingQuote.
    std::string input;
    Tokens tokens;
    Keys messages;
    // One mode is enough for a row that reads several tokens. Where two are given, as in
    // NewlineAfterStartTag, the first is for the start tag and the second for the text behind it.
    std::vector<LexMode> modes = {LexMixed};
    // Pairs of option and value that hold for this row alone: run() sets them before reading and
    // resets them afterwards.
    Options options = {};
};

// Adds the table runner to the shared fixture. Tests whose checks fit "input, tokens, messages"
// use this class; those that need positions, node identity or lexer state use TokenizerTest
// directly and step through getToken themselves.
class TokenizerCases : public TokenizerTest {
protected:
    // Runs the rows in order on the fixture's one document. The checks are EXPECT, not ASSERT, so
    // a failing row neither hides the ones after it nor skips the option reset at the end of the
    // loop body.
    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Options come before tokens(), which does the reading they are meant to change.
            for (auto [id, value] : c.options) setOptionValue(doc, id, value);
            // The tokens must be read before keys() is asked: keys() reports what the latest
            // tokens() call raised, which is why a row lists its own messages and none from the
            // rows above it.
            Tokens got = tokens(c.input, c.modes);
            EXPECT_EQ(got, c.tokens) << c.what << ": " << c.input;
            EXPECT_EQ(keys(), c.messages) << c.what << ": " << c.input;
            // The document outlives the row, so a value left set would leak into the next one:
            // after a row with OptInputXml, "<DIV>" would keep its capitals where the following
            // HTML row expects "div".
            for (auto [id, value] : c.options) resetOption(doc, id);
        }
    }
};

// The same input is paired with different modes to show which one decides. "a &#3; b" has a space
// on each side of a dropped reference: mixed mode joins them into one, preformatted keeps both.
// "\xC2\xA0" is the UTF-8 no-break space. The literal is split before "b" because b is a hex digit
// and would otherwise be read as part of the escape.
TEST_F(TokenizerCases, WhiteSpaceFollowsTheMode) {
    run({
        {"runs collapse", "a  b", {"text:a b"}, {}},
        {"kept in pre", "a  b", {"text:a  b"}, {}, {LexPreformatted}},
        {"other white becomes a space", "a\n\n\fb", {"text:a b"}, {}},
        {"newline kept in pre", "a\n\nb", {"text:a\n\nb"}, {}, {LexPreformatted}},
        {"nbsp is a space in pre", "a\xC2\xA0" "b", {"text:a b"}, {}, {LexPreformatted}},
        {"nbsp stays elsewhere", "a\xC2\xA0" "b", {"text:a\xC2\xA0" "b"}, {}},
        {"leading white dropped", "  \n x", {"text:x"}, {}, {LexSkipWhitespace}},
        {"leading white kept as one space", "  \n x", {"text: x"}, {}},
        // The tree builder trims it where the end tag ends an element; one that ends
        // nothing goes, and the space is a word boundary.
        {"space before an end tag kept", "  x </p>", {"text:x ", "end:p"}, {}, {LexSkipWhitespace}},
        {"space before a start tag kept", "x <b>", {"text:x ", "start:b"}, {}, {LexSkipWhitespace}},
        {"trailing space dropped at the end", "x  ", {"text:x"}, {}},
        // A reference that goes leaves the white space around it one run.
        {"dropped reference between spaces", "a &#3; \nb", {"text:a b"}, {"INVALID_NCR"}},
        {"dropped reference in pre", "a &#3; b", {"text:a  b"}, {"INVALID_NCR"}, {LexPreformatted}},
        {"raw text keeps white space", "a  <b>&amp;", {"text:a  <b>&amp;"}, {}, {LexRawText}},
        {"raw text ends at an end tag", "a<b></b>", {"text:a<b>", "end:b"}, {}, {LexRawText}},
        {"raw text: a lt before an end tag", "a<</b>", {"text:a<", "end:b"}, {}, {LexRawText}},
    });
}

// The mode used for the start tag decides whether the line break goes; the text is then read as
// preformatted so that a surviving "\n" shows up in the token instead of collapsing. An img start
// tag leaves the break alone, while br takes it. In the last row the break was the whole rest of
// the input, so no empty text token may follow.
TEST_F(TokenizerCases, NewlineAfterStartTag) {
    run({
        {"swallowed when skipping white space", "<p>\nx", {"start:p", "text:x"}, {}, {LexSkipWhitespace, LexPreformatted}},
        {"not for pre", "<pre>\nx", {"start:pre", "text:\nx"}, {}, {LexSkipWhitespace, LexPreformatted}},
        {"pushed back when mixed", "<p>\nx", {"start:p", "text:\nx"}, {}, {LexMixed, LexPreformatted}},
        {"not after an empty element", "<img>\nx", {"start:img", "text:\nx"}, {}, {LexSkipWhitespace, LexPreformatted}},
        {"always after br", "<br>\nx", {"start:br", "text:x"}, {}, {LexSkipWhitespace, LexPreformatted}},
        {"nothing left: no token", "<p>\n", {"start:p"}, {}, {LexSkipWhitespace}},
    });
}

// A '<' that starts nothing joins the text around it, so "1<2" is one token and not three. Dropped
// markup leaves no gap either: in "a<!foo bar>b" the text before and after comes back as the
// single token "ab". The end of input makes a difference by letter: "hello </" stays text, but in
// "x</div" a name has begun and the unfinished tag is dropped.
TEST_F(TokenizerCases, MarkupStarts) {
    run({
        {"lone lt is text", "a < b", {"text:a < b"}, {}},
        {"lt before a digit is text", "1<2", {"text:1<2"}, {}},
        // "</" and no letter: a comment up to the next '>', as browsers read it, and its
        // dashes those of a comment; "</>" is nothing; text at the end of input.
        {"end-tag lookalike is a comment", "a </ b>c", {"text:a ", "comment: b", "text:c"}, {"END_TAG_AS_COMMENT"}},
        {"to the end of input", "a </#", {"text:a ", "comment:#"}, {"END_TAG_AS_COMMENT"}},
        {"with the dashes of a comment", "</ a--b>", {"comment: a==b"}, {"END_TAG_AS_COMMENT", "MALFORMED_COMMENT"},
         {LexMixed}, {{OptFixBadComments, TriYes}}},
        {"empty end tag goes", "a</>b", {"text:ab"}, {"DISCARDING_UNEXPECTED"}},
        {"lt and slash at the end", "a </", {"text:a </"}, {}},
        {"lookalike is text in raw text", "a </ b>", {"text:a </ b>"}, {}, {LexRawText}},
        // In XML the character after "</" is read again as text: a reference in it is
        // decoded, its white space follows the mode and a '<' starts markup.
        {"what follows an end-tag lookalike is read as text", "a </&amp; </\nb </<i>", {"text:a </& </ b </", "start:i"},
         {}, {LexMixed}, {{OptInputXml, 1}}},
        {"unknown declaration vanishes", "a<!foo bar>b", {"text:ab"}, {"MALFORMED_COMMENT_DROPPING"}},
        {"empty declaration vanishes alone", "a<!>b<i>", {"text:ab", "start:i"}, {"MALFORMED_COMMENT_DROPPING"}},
        {"one dash drops the declaration", "a<!-x>b", {"text:ab"}, {"MALFORMED_COMMENT_DROPPING"}},
        {"text ends before markup", "a<!--c-->b", {"text:a", "comment:c", "text:b"}, {}},
        {"lt at the end stays text", "hello <", {"text:hello <"}, {}},
        {"end-tag start at the end stays text", "hello </", {"text:hello </"}, {}},
        {"unfinished end tag at the end goes", "x</div", {"text:x"}, {}},
    });
}

// Start and end tags read names by different rules. In "<p<b>x" the second '<' closes the p tag,
// with a message, and is read again as the start of b. In "</p<p>" it is part of the name, giving
// "end:p<p". Lower-casing applies to HTML and is switched off by input-xml; the missing quote in
// Class=x is reported in both.
TEST_F(TokenizerCases, Tags) {
    run({
        {"names are lower-cased", "<DIV Class=x></DiV>", {"start:div class=\"x\"", "end:div"}, {"MISSING_QUOTEMARK_OPEN"}},
        {"xml keeps case", "<DIV Class=x></DiV>", {"start:DIV Class=\"x\"", "end:DiV"}, {"MISSING_QUOTEMARK_OPEN"},
         {LexMixed}, {{OptInputXml, 1}}},
        {"empty-element tag", "<br/><hr />", {"empty:br", "empty:hr"}, {}},
        {"end tag attributes are ignored", "</p class=x>y", {"end:p", "text:y"}, {}},
        // An end tag's name runs on to white space, '/' or '>'.
        {"end tag name runs on", "</p<p>x</div|x/></T\xC3\xA9T>", {"end:p<p", "text:x", "end:div|x", "end:t\xC3\xA9t"}, {}},
        {"name ended by lt keeps the next tag", "<p<b>x", {"start:p", "start:b", "text:x"}, {"UNEXPECTED_GT"}},
        {"unknown element", "<foo>", {"start:foo"}, {"UNKNOWN_ELEMENT"}},
        {"unknown element in foreign content", "<foo>", {"start:foo"}, {}, {LexForeign}},
        {"names with digits and dots", "<h1.x-y:z>", {"start:h1.x-y:z"}, {"UNKNOWN_ELEMENT"}},
        {"non-ascii after lt is text", "<\xC3\xA9t\xC3\xA9>", {"text:<\xC3\xA9t\xC3\xA9>"}, {}},
        {"non-ascii xml names", "<\xC3\xA9t\xC3\xA9 \xC3\xA0=\"1\"></\xC3\xA9t\xC3\xA9>",
         {"start:\xC3\xA9t\xC3\xA9 \xC3\xA0=\"1\"", "end:\xC3\xA9t\xC3\xA9"}, {}, {LexMixed}, {{OptInputXml, 1}}},
    });
}

// Repair swaps dashes for '=' one for one, so the length stays the same: "a---b" becomes "a===b"
// with one message, and a leading dash is changed without a message. At the end of input "<!--a--"
// gives "a" but "<!--a-" gives "a-", since one dash is not yet the start of a close. "+nl" in the
// expected text marks a line break taken with the comment.
TEST_F(TokenizerCases, Comments) {
    run({
        {"plain", "<!-- a -->", {"comment: a "}, {}},
        {"line break after it is taken", "<!--x-->\ny", {"comment:x+nl", "text:y"}, {}},
        {"fixed", "<!-- a -- b -->", {"comment: a == b "}, {"MALFORMED_COMMENT"}, {LexMixed}, {{OptFixBadComments, TriYes}}},
        {"three dashes fixed", "<!--a---b-->", {"comment:a===b"}, {"MALFORMED_COMMENT"}, {LexMixed}, {{OptFixBadComments, TriYes}}},
        {"leading dash fixed", "<!---x-->", {"comment:=x"}, {}, {LexMixed}, {{OptFixBadComments, TriYes}}},
        {"not fixed, html5: silent", "<!-- a -- b -->", {"comment: a -- b "}, {}, {LexMixed}, {{OptFixBadComments, TriNo}}},
        {"auto in html5 does not fix", "<!-- a -- b -->", {"comment: a -- b "}, {}},
        {"unterminated", "<!-- abc", {"comment: abc"}, {"MALFORMED_COMMENT_EOS"}},
        // The "--" is the close cut short, not text: kept, it would be a "--" inside the comment.
        {"dashes at the end of input", "<!--a--", {"comment:a"}, {"MALFORMED_COMMENT_EOS"}},
        {"one dash at the end of input", "<!--a-", {"comment:a-"}, {"MALFORMED_COMMENT_EOS"}},
        // Where browsers end a comment: "--!>", and "<!-->" or "<!--->" at once.
        {"ended by --!>", "a<!-- b --!>c", {"text:a", "comment: b ", "text:c"}, {}},
        {"--! before anything else is body", "<!--a--!b-->", {"comment:a--!b"}, {}},
        {"--! at the end of input", "<!--a--!", {"comment:a"}, {"MALFORMED_COMMENT_EOS"}},
        {"empty at once", "<!-->a-->", {"comment:", "text:a-->"}, {}},
        {"empty with a dash", "<!--->a", {"comment:", "text:a"}, {}},
        {"four dashes", "<!---->a", {"comment:", "text:a"}, {}},
    });
}

TEST_F(TokenizerCases, SectionsInstructionsAndServerCode) {
    run({
        {"cdata", "<![CDATA[x]]>", {"cdata:x"}, {}},
        {"cdata with brackets inside", "<![CDATA[a]]]b]]>", {"cdata:a]]]b"}, {}},
        {"conditional comment end", "<![endif]-->", {"section:endif"}, {}},
        {"section", "<![if !IE]>x", {"section:if !IE", "text:x"}, {}},
        {"section with a dash inside", "<![a]-b]>", {"section:a]-b"}, {}},
        {"php", "<?php echo 1; ?>", {"php:php echo 1; "}, {}},
        {"asp", "a<% x %%>b", {"text:a", "asp: x %", "text:b"}, {}},
        {"jste", "<# x #>", {"jste: x "}, {}},
        // Without their close, "<%" and "<#" are text, as browsers read them, and what
        // follows them is markup.
        {"unclosed asp is text", "a<% x <b>y", {"text:a<% x ", "start:b", "text:y"}, {}},
        {"unclosed jste is text", "<#", {"text:<#"}, {}},
        {"the other close does not close it", "<# x %> y", {"text:<# x %> y"}, {}},
        {"a later close", "<# x <# y #>z", {"jste: x <# y ", "text:z"}, {}},
        {"unclosed jste in xml", "<# x", {"jste: x"}, {"UNEXPECTED_END_OF_FILE"}, {LexMixed}, {{OptInputXml, 1}}},
        {"processing instruction", "<?foo bar?>", {"pi:foo| bar?"}, {}},
        {"pi ends at the first gt", "<?foo a>b?>", {"pi:foo| a", "text:b?>"}, {}},
        {"xml pi ends at ?>", "<?foo a>b?>", {"pi:foo| a>b?"}, {}, {LexMixed}, {{OptAssumeXmlProcins, 1}}},
        {"xml pi with two question marks", "<?foo a?\?>x", {"pi:foo| a?\?", "text:x"}, {}, {LexMixed}, {{OptAssumeXmlProcins, 1}}},
        {"pi without body", "<?>", {"pi:|"}, {}},
        {"pi target only", "<?foo?>", {"pi:foo|?"}, {}},
        {"xml declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         {"xmldecl: version=\"1.0\" encoding=\"utf-8\""}, {}},
        {"xml declaration unquoted", "<?xml version=1.0 ?>x", {"xmldecl: version=|1.0|", "text:x"}, {}},
        {"unterminated cdata keeps its text", "<![CDATA[abc", {"cdata:abc"}, {"UNEXPECTED_END_OF_FILE"}},
        {"unterminated php keeps its text", "<?php x", {"php:php x"}, {"UNEXPECTED_END_OF_FILE"}},
        {"unterminated xml pi", "<?a b?", {"pi:a| b?"}, {"UNEXPECTED_END_OF_FILE"}, {LexMixed}, {{OptAssumeXmlProcins, 1}}},
    });
}

// A malformed doctype gives no token, but reading resumes after its '>', so "<!DOCTYPE>x<b>" still
// yields the text and the tag. The root name keeps the case it was written in. In "potato taco
// \"ddd>Hello" the '>' closes both the open identifier and the doctype: "ddd" becomes the public
// identifier and "Hello" is text. White space inside an internal subset is kept as written.
TEST_F(TokenizerCases, Doctypes) {
    run({
        {"html5", "<!DOCTYPE html>", {"doctype:html"}, {}},
        {"any keyword case", "<!doctype  html >x", {"doctype:html", "text:x"}, {}},
        {"name right after the keyword", "<!doctypehtml>x", {"doctype:html", "text:x"}, {}},
        {"legacy name right after the keyword", "<!DOCTYPEHTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
         {"doctype:HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\""}, {}},
        {"identifiers",
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n  'http://www.w3.org/TR/html4/strict.dtd'>",
         {"doctype:HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\" SYSTEM='http://www.w3.org/TR/html4/strict.dtd'"}, {}},
        {"system only", "<!DOCTYPE x SYSTEM \"a.dtd\">", {"doctype:x SYSTEM=\"a.dtd\""}, {}},
        {"internal subset", "<!DOCTYPE x [ <!ENTITY a  \"b\"> ]>", {"doctype:x [ <!ENTITY a  \"b\"> ]"}, {}},
        {"malformed is dropped, reading goes on", "<!DOCTYPE>x<b>", {"text:x", "start:b"}, {"MALFORMED_DOCTYPE"}},
        {"bad root name", "<!DOCTYPE 1x>y", {"text:y"}, {"MALFORMED_DOCTYPE"}},
        {"unterminated", "<!DOCTYPE html PUBLIC \"x", {}, {"MALFORMED_DOCTYPE"}},
        // A '>' ends it even inside an identifier, as in browsers; XML reads on.
        {"gt inside an identifier", "<!DOCTYPE potato taco \"ddd>Hello", {"doctype:potato PUBLIC=\"ddd\"", "text:Hello"}, {}},
        {"xml: gt inside an identifier", "<!DOCTYPE x PUBLIC \"a>b\">", {"doctype:x PUBLIC=\"a>b\""}, {},
         {LexMixed}, {{OptInputXml, 1}}},
        // Each identifier once: a keyword after the public one starts no second one.
        {"identifiers given once", "<!DOCTYPE p PUBLIC \"\" p \"\" \"x\">", {"doctype:p PUBLIC=\"\" SYSTEM=\"\""}, {}},
        {"keyword at the end", "<!DOCTYPE", {}, {"MALFORMED_DOCTYPE"}},
    });
}

// Expected values are printed between their quotes without escaping, so n="<m&x"" stands for the
// value <m&x" with a quote at its end. White space depends on the attribute: in title runs
// collapse but the outer space stays, in class it is trimmed, in href a newline vanishes. A
// trailing slash belongs to href=x/ but ends clear=all/. Where two messages are listed their order
// counts, since the lists are compared whole.
TEST_F(TokenizerCases, Attributes) {
    run({
        {"unquoted", "<p class=intro>", {"start:p class=\"intro\""}, {"MISSING_QUOTEMARK_OPEN"}},
        {"no value and empty value", "<input disabled value=\"\">", {"start:input disabled value=\"\""}, {}},
        {"single quotes", "<p title='a \"b\"'>", {"start:p title='a \"b\"'"}, {}},
        {"title keeps outer spaces", "<p title=\"  a  b  \">", {"start:p title=\" a b \""}, {}},
        {"class is trimmed", "<p class=\"  a  b  \">", {"start:p class=\"a b\""}, {}},
        {"literal keeps everything", "<p title=\"  a  b  \" class=\" a\nb \">",
         {"start:p title=\"  a  b  \" class=\" a\nb \""}, {}, {LexMixed}, {{OptLiteralAttributes, 1}}},
        {"url keeps its slash", "<a href=x/>", {"start:a href=\"x/\""}, {"MISSING_QUOTEMARK_OPEN"}},
        {"slash gt after a value ends the tag", "<br clear=all/>", {"empty:br clear=\"all\""}, {"MISSING_QUOTEMARK_OPEN"}},
        {"slash gt after a name ends the tag, not as an empty one", "<td nowrap/>x", {"start:td nowrap", "text:x"}, {}},
        {"slash gt after a name closes an empty xml element", "<td nowrap/>x", {"empty:td nowrap", "text:x"}, {},
         {LexMixed}, {{OptInputXml, 1}}},
        {"newline in a url", "<a href=\"a\nb\">", {"start:a href=\"ab\""}, {"NEWLINE_IN_URI"}},
        {"repeated white in a url", "<a href=\"a  b\">", {"start:a href=\"a b\""}, {"WHITE_IN_URI"}},
        {"names are lower-cased", "<p CLASS=\"x\">", {"start:p class=\"x\""}, {}},
        {"preserved names", "<p CLASS=\"x\">", {"start:p CLASS=\"x\""}, {}, {LexMixed},
         {{OptUppercaseAttributes, UpperAttrPreserve}}},
        {"percent in a value", "<td width=50% >", {"start:td width=\"50%\""}, {"MISSING_QUOTEMARK_OPEN"}},
        {"server code as value", "<a href=<%= url %>>x", {"start:a href=\"<%= url %>\"", "text:x"}, {}},
        // Anything else after '<' is an ordinary unquoted value: references decoded, ended by
        // white space.
        {"unquoted value starting with lt", "<td n=<m&amp;x\" y>", {"start:td n=\"<m&x\"\" y"},
         {"MISSING_QUOTEMARK_OPEN"}},
        {"stray quote", "<p \"foo\">", {"start:p"}, {"UNEXPECTED_QUOTEMARK", "MISSING_QUOTEMARK"}},
        {"stray equal sign", "<p =x>", {"start:p x"}, {"UNEXPECTED_EQUALSIGN"}},
        {"invalid name with a value", "<p 1a=\"v\">", {"start:p"}, {"INVALID_ATTRIBUTE"}},
        {"invalid name without value", "<p a&b>", {"start:p"}, {"MISSING_ATTR_VALUE"}},
        {"server code in a tag", "<img src=\"a.gif\" <% x %> alt=\"\">", {"start:img src=\"a.gif\" <% x %> alt=\"\""}, {}},
        {"quoted server code as value is kept as written", "<a title=\"<% a  &amp;\n%>\">x",
         {"start:a title=\"<% a  &amp;\n%>\"", "text:x"}, {}},
        {"unclosed server code in a tag is a name", "<a <% y>z", {"start:a y", "text:z"}, {"MISSING_ATTR_VALUE"}},
        {"php in a tag", "<p <?x?>>", {"start:p <?x?>"}, {}},
        {"quote before gt ends an unquoted value", "<input onclick=s(\"b\")>",
         {"start:input onclick=\"s(\"b\")\""}, {"MISSING_QUOTEMARK_OPEN"}},
        {"lt in an unquoted value ends the tag", "<p a=b<i>", {"start:p a=\"b\"", "start:i"},
         {"UNEXPECTED_GT", "MISSING_QUOTEMARK_OPEN"}},
        {"lt in a tag", "<p a <i>", {"start:p a", "start:i"}, {"UNEXPECTED_GT"}},
        // A '<' that cannot start markup is a character of the name or value.
        {"lt starting a name", "<img <=\"\" FAIL>", {"start:img fail"}, {"INVALID_ATTRIBUTE"}},
        {"lt in an unquoted value", "<p a=b<=c>", {"start:p a=\"b<=c\""}, {"MISSING_QUOTEMARK_OPEN"}},
        {"dash before a quote ends the name", "<p a-\"x\">", {"start:p a=\"x\"\""}, {"MISSING_QUOTEMARK_OPEN"}},
        {"backslash newline is white space", "<p title=\"a\\\nb\">", {"start:p title=\"a b\""}, {}},
        {"end of input in a value", "<p a=\"x", {"start:p a=\"x\""}, {"UNEXPECTED_END_OF_FILE_ATTR"}},
        {"end of input in a tag", "<p a=\"x\" ", {"start:p a=\"x\""}, {"UNEXPECTED_END_OF_FILE_ATTR"}},
        {"references are decoded", "<a title=\"a&amp;b&lt;\">", {"start:a title=\"a&b<\""}, {}},
        {"xml names", "<p x:y.z=\"1\">", {"start:p x:y.z=\"1\""}, {}},
    });
}

// Both inputs have a quoted value holding a '>' and eleven newlines; they differ in the attribute
// name, which is what decides whether the message is raised.
TEST_F(TokenizerCases, SuspectedMissingQuote) {
    std::string many = "<p title=\"x>";
    // The newlines do not show in the expected title: they collapse to the one space after "x>".
    for (int i = 0; i < 11; ++i) many += "\n";
    many += "\">";
    // The same count of newlines as above, so the missing message can be put down to onclick. Here
    // the run at the end of the value is trimmed away, leaving "x>".
    std::string script = "<p onclick=\"x>" + std::string(11, '\n') + "\">";
    run({
        {"many newlines and a gt", many, {"start:p title=\"x> \""}, {"SUSPECTED_MISSING_QUOTE"}},
        {"not for script attributes", script, {"start:p onclick=\"x>\""}, {}},
    });
}

// The content comes back as one raw token. In JavaScript and style "</" before a letter is
// rewritten to "<\/" and reported, unless it starts the end tag that closes the container; type
// text/x or escape-scripts off leaves it alone. In the comment rows "<!--<script>x</script>y-->"
// passes unescaped and unreported. "raw:" is empty content, while "raw:none" is the case where a
// script with src has only white space before other markup, which is then read as a tag.
TEST_F(TokenizerCases, RawContent) {
    run({
        {"script text", "<script>if (a<b) x();</script>", {"start:script", "raw:if (a<b) x();", "end:script"}, {}},
        {"style with nested tag", "<style><b>x</style>", {"start:style", "raw:<b>x", "end:style"}, {}},
        {"tag-only content is kept", "<style><b></style>", {"start:style", "raw:<b>", "end:style"}, {}},
        {"nested script", "<script><script></script></script>",
         {"start:script", "raw:<script><\\/script>", "end:script"}, {"BAD_CDATA_CONTENT"}, {LexMixed},
         {{OptSkipNested, 0}}},
        {"escaped end tag", "<script>document.write('</div>')</script>",
         {"start:script", "raw:document.write('<\\/div>')", "end:script"}, {"BAD_CDATA_CONTENT"}},
        {"not escaped without escape-scripts", "<script>w('</div>')</script>",
         {"start:script", "raw:w('</div>')", "end:script"}, {}, {LexMixed}, {{OptEscapeScripts, 0}}},
        {"already escaped", "<script>w('<\\/div>')</script>", {"start:script", "raw:w('<\\/div>')", "end:script"}, {}},
        {"escaped end tag of its own name is text", "<script>a<\\/script>b</script>",
         {"start:script", "raw:a<\\/script>b", "end:script"}, {}, {LexMixed}, {{OptSkipNested, 0}}},
        {"not javascript", "<script type=\"text/x\">w('</div>')</script>",
         {"start:script type=\"text/x\"", "raw:w('</div>')", "end:script"}, {}},
        {"language javascript", "<script language=\"JavaScript\">w('</div>')</script>",
         {"start:script language=\"JavaScript\"", "raw:w('<\\/div>')", "end:script"}, {"BAD_CDATA_CONTENT"}},
        {"end tag case ignored", "<style>a</STYLE>", {"start:style", "raw:a", "end:style"}, {}},
        {"empty", "<script></script>", {"start:script", "raw:", "end:script"}, {}},
        {"src and white space before a tag", "<script src=a.js>  <p>",
         {"start:script src=\"a.js\"", "raw:none", "start:p"}, {"MISSING_QUOTEMARK_OPEN"}},
        // Only the container's own end tag ends it, followed by white space, '/' or '>'.
        {"another end tag is text", "<style>  </head>i { }</style>", {"start:style", "raw:  <\\/head>i { }", "end:style"},
         {"BAD_CDATA_CONTENT"}},
        {"own name running on is text", "<script>a</scripts>b</script >",
         {"start:script", "raw:a<\\/scripts>b", "end:script"}, {"BAD_CDATA_CONTENT"}},
        {"own name before a quote", "<script>document.write(\"</script\"+\">\");</script>",
         {"start:script", "raw:document.write(\"<\\/script\"+\">\");", "end:script"}, {"BAD_CDATA_CONTENT"}},
        {"src and markup before an end tag", "<script src=\"a.js\"> <p>x</script>",
         {"start:script src=\"a.js\"", "raw: <p>x", "end:script"}, {}},
        // After "<!--", a "<script" tag holds the end tag off until "-->".
        {"comment and nested script", "<script><!--<script>x</script>y--></script>",
         {"start:script", "raw:<!--<script>x</script>y-->", "end:script"}, {}},
        {"comment alone", "<script><!--x</script>y-->", {"start:script", "raw:<!--x", "end:script", "text:y-->"}, {}},
        {"comment closed at once", "<script><!--><script></script>", {"start:script", "raw:<!--><script>", "end:script"}, {}},
        {"comment closed before the end tag", "<script><!--<script>--></script>",
         {"start:script", "raw:<!--<script>-->", "end:script"}, {}},
        {"no such state in a style", "<style><!--<script></style>", {"start:style", "raw:<!--<script>", "end:style"}, {}},
        // Where no end tag that ends the script comes, the one the state passed over ends
        // it: printed after the content, the end tag would be passed over when read again.
        {"end tag passed over, none to end it", "<script><!--<script>x</script>y",
         {"start:script", "raw:<!--<script>x", "end:script", "text:y"}, {"MISSING_ENDTAG_FOR"}},
        {"end tag passed over, one ends it later", "<script><!--<script>x</script>y</script>z",
         {"start:script", "raw:<!--<script>x</script>y", "end:script", "text:z"}, {}},
        // An end tag after another script's start tag is that script's, as in the output.
        {"end tag passed over, the next one another script's", "<script><!--<script>x</script>y--><script>z</script>",
         {"start:script", "raw:<!--<script>x", "end:script", "text:y-->", "start:script", "raw:z", "end:script"},
         {"MISSING_ENDTAG_FOR"}},
        // Input that ends in an end tag: another element's is escaped as any other, the
        // container's own is kept as text, as a browser keeps it.
        // (The end tag that never comes is the parser's to report.)
        {"end of input in an end tag", "<script>var s = \"</em", {"start:script", "raw:var s = \"<\\/em"},
         {"BAD_CDATA_CONTENT"}},
        {"end of input in its own end tag", "<script>x</SCRipt", {"start:script", "raw:x<\\/SCRipt"},
         {"BAD_CDATA_CONTENT"}},
        {"end of input in its own end tag, not escaped", "<script type=\"text/x\">x</SCRipt",
         {"start:script type=\"text/x\"", "raw:x</SCRipt"}, {}},
        {"lt ending a nested name", "<script>x<b</script>", {"start:script", "raw:x<b", "end:script"}, {}},
        {"end of input", "<style>a{}", {"start:style", "raw:a{}"}, {}},
    });
}

// The first input is run with the option on, the second, with one more end tag, with it off. Only
// tokens are compared; the messages for escaped end tags are covered by RawContent.
TEST_F(TokenizerTest, SkipNestedStopsAtTheFirstEndTag) {
    setOptionValue(doc, OptSkipNested, 1);
    EXPECT_EQ(tokens("<script>a<script>b</script>c"),
              (Tokens{"start:script", "raw:a<script>b", "end:script", "text:c"}));
    // Now the inner "<script>" counts. The first end tag closes that one, so it stays in the
    // content, escaped as "<\/script>", and the second ends the outer script.
    setOptionValue(doc, OptSkipNested, 0);
    EXPECT_EQ(tokens("<script>a<script>b</script>c</script>"),
              (Tokens{"start:script", "raw:a<script>b<\\/script>c", "end:script"}));
    // Nesting holds only where the end tags it needs come: otherwise the first end tag
    // ends the content, as the output would be read again. A later script's end tag
    // closes that script, not the nesting.
    EXPECT_EQ(tokens("<script>a<script>b</script>c"),
              (Tokens{"start:script", "raw:a<script>b", "end:script", "text:c"}));
    // Two end tags follow the inner start tag, yet the second comes after "<script>d" and belongs
    // to it. The outer content therefore ends at the first one, and "c" is ordinary text.
    EXPECT_EQ(tokens("<script>a<script>b</script>c<script>d</script>"),
              (Tokens{"start:script", "raw:a<script>b", "end:script", "text:c", "start:script", "raw:d", "end:script"}));
}

// Reads token by token because the position is on the node, which the string form used elsewhere
// does not show. Lines and columns count from 1.
TEST_F(TokenizerTest, PositionsAreThoseOfTheTokenStart) {
    open("ab\n  <p class=x>y</p><!--\n-- c -->");
    // Set after open() but before the first getToken, which is early enough: the comment is
    // reported as fixed below. Without it the default would leave the comment alone and raise no
    // message.
    setOptionValue(doc, OptFixBadComments, TriYes);
    struct Expected {
        NodeKind kind;
        int line, column;
    };
    // Only the first element names its type. The list's element type is deduced from it, and the
    // other braces are then converted to Expected.
    for (Expected e : {Expected{TextNode, 1, 1}, {StartTagNode, 2, 3}, {TextNode, 2, 14}, {EndTagNode, 2, 15},
                       {CommentNode, 2, 19}}) {
        Node* node = getToken(doc, LexMixed);
        // ASSERT, because the lines below dereference the node.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, e.kind);
        EXPECT_EQ(node->line, e.line) << "kind " << e.kind;
        EXPECT_EQ(node->column, e.column) << "kind " << e.kind;
        freeNode(doc, node);
    }
    // A null token means the input is used up, so the five above are the complete sequence.
    EXPECT_EQ(getToken(doc, LexMixed), nullptr);
    // The bad "--" is reported where it stands, and the comment keeps its own position.
    ASSERT_EQ(keys(), (Keys{"MISSING_QUOTEMARK_OPEN", "MALFORMED_COMMENT"}));
    EXPECT_EQ(reported[1].line, 3);
    EXPECT_EQ(reported[1].column, 1);
}

// Runs one input for each kind of markup, with the same two characters in front. Finding the
// markup is what ends the text, so by the time the text is returned the reader has already passed
// the '<', and the position has to be remembered for the next token.
TEST_F(TokenizerTest, MarkupAfterTextIsPlacedAtItsLt) {
    // The text in front is returned first; the markup keeps the position of its '<', as it
    // does when nothing precedes it.
    for (const char* input : {"ab<!--c-->", "ab<!DOCTYPE html>", "ab<![CDATA[x]]>", "ab<![if x]>", "ab<?php x ?>",
                              "ab<?x y?>", "ab<% x %>", "ab<# x #>", "ab<?xml version=\"1.0\"?>", "ab<p>", "ab</p>"}) {
        open(input);
        Node* text = getToken(doc, LexMixed);
        ASSERT_NE(text, nullptr) << input;
        EXPECT_EQ(describe(text), "text:ab") << input;
        Node* markup = getToken(doc, LexMixed);
        ASSERT_NE(markup, nullptr) << input;
        EXPECT_EQ(markup->line, 1) << input;
        // "ab" fills columns 1 and 2, so the '<' is at column 3 whatever follows it.
        EXPECT_EQ(markup->column, 3) << input;
        freeNode(doc, text);
        freeNode(doc, markup);
        // The lexer keeps a pointer to the last token it gave out, which is what ungetToken relies
        // on. The test has just freed that node, so the pointer is cleared before the next input
        // is opened.
        doc->lexer->token = nullptr;
    }
    // What is reported about such markup is placed there too.
    tokens("ab\n  <!-- c");
    ASSERT_EQ(keys(), (Keys{"MALFORMED_COMMENT_EOS"}));
    EXPECT_EQ(reported[0].line, 2);
    EXPECT_EQ(reported[0].column, 3);
    tokens("ab <!DOCTYPE html");
    ASSERT_EQ(keys(), (Keys{"MALFORMED_DOCTYPE"}));
    // Text "ab" and a space take columns 1 to 3, so the doctype starts at 4. No doctype token
    // comes out of this input; the position survives in the message alone.
    EXPECT_EQ(reported[0].column, 4);
}

// Compares node pointers, not descriptions: the token pushed back must be the very same node, not
// a second reading of the same input.
TEST_F(TokenizerTest, UngetTokenReturnsTheSameToken) {
    open("<p>x");
    Node* p = getToken(doc, LexMixed);
    ASSERT_NE(p, nullptr);
    // Takes no node: what is pushed back is the token the lexer returned last, so it has to be
    // called before the next getToken.
    ungetToken(doc);
    EXPECT_EQ(getToken(doc, LexMixed), p);
    Node* text = getToken(doc, LexMixed);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(describe(text), "text:x");
    ungetToken(doc);
    // Asking in another mode makes no difference to a token that was pushed back. It is returned
    // as it was first read, and the null result after it shows that it was returned once.
    EXPECT_EQ(getToken(doc, LexSkipWhitespace), text);
    EXPECT_EQ(getToken(doc, LexMixed), nullptr);
    freeNode(doc, p);
    freeNode(doc, text);
    doc->lexer->token = nullptr;
}

// Covers two tokens waiting at the same time: a text pushed back and an inline start tag to be
// re-opened. The tag must come first, or the text would fall outside the element meant to hold it.
TEST_F(TokenizerTest, ReopenedInlinesComeBeforeAPushedBackText) {
    open("x");
    Node* text = getToken(doc, LexMixed);
    ASSERT_NE(text, nullptr);
    // Built by hand, because the input "x" has no tag. The node comes from the tree allocator and
    // its name from the document's allocator.
    Node* b = newNode(doc->treeAllocator, doc->lexer);
    b->kind = StartTagNode;
    b->tag = lookupTagDef(doc, TagB);
    b->element = duplicateString(doc->allocator, "b");
    pushOpenInline(doc, b);
    // The text goes back before the inlines are re-opened, which sets up the case under test: the
    // inserted tag has to overtake a token that is already waiting.
    ungetToken(doc);
    // The count returned is the number of inlines to re-open, here the one pushed above.
    ASSERT_EQ(reopenInlines(doc, nullptr), 1u);

    Node* reopened = getToken(doc, LexMixed);
    ASSERT_NE(reopened, nullptr);
    // Marks a tag that was not in the input. It is a node of its own, separate from b, and is
    // freed separately below.
    EXPECT_TRUE(reopened->implicit);
    EXPECT_EQ(describe(reopened), "start:b");
    ungetToken(doc);  // the re-opened tag can be pushed back in turn
    EXPECT_EQ(getToken(doc, LexMixed), reopened);
    EXPECT_EQ(getToken(doc, LexMixed), text);
    EXPECT_EQ(getToken(doc, LexMixed), nullptr);

    freeNode(doc, reopened);
    freeNode(doc, text);
    // Pushing b on the inline stack did not hand it over: the test made it and frees it.
    freeNode(doc, b);
    // Both pointers can refer to nodes freed just above: token to the last one returned and
    // insertedToken to the re-opened tag.
    doc->lexer->token = doc->lexer->insertedToken = nullptr;
}

TEST_F(TokenizerTest, AFreedLexerReleasesAPushedBackToken) {
    // Checked by the leak checker: the pushed-back token is the lexer's to free.
    open("<p class=x>");
    // The node is not kept in a variable. After the push-back it belongs to the lexer, and freeing
    // it here as well would release it twice.
    ASSERT_NE(getToken(doc, LexMixed), nullptr);
    ungetToken(doc);
    // Closing has to happen while the token is still waiting. Reading it again first would pass it
    // back to the test, which would then have to free it.
    closeInput();
}

TEST_F(TokenizerTest, InsertSpaceStartsTheNextText) {
    open("<b>x</b>y");
    // Steps over "<b>", "x" and "</b>", so the next token is the text "y".
    for (int i = 0; i < 3; ++i) freeNode(doc, getToken(doc, LexMixed));
    // Set by hand to stand for a space owed from earlier. The input has none between "</b>" and
    // "y", so the space in "text: y" can come only from this flag.
    doc->lexer->insertSpace = true;
    Node* text = getToken(doc, LexMixed);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(describe(text), "text: y");
    freeNode(doc, text);
    doc->lexer->token = nullptr;
}

// Checks what a doctype leaves behind in the lexer and the document, which the token strings do
// not show. The tokens() results are ignored here on purpose.
TEST_F(TokenizerTest, DoctypeSetsTheDeclaredVersionAndTagReading) {
    tokens("<!DOCTYPE html><p>");
    // Two bits are set, because "<!DOCTYPE html>" fits both the HTML and the XHTML form of HTML5.
    EXPECT_EQ(doc->lexer->doctypeVersion, VersionSet(Html5 | Xhtml5));
    EXPECT_TRUE(doc->html5Mode);

    // Two doctypes that disagree: if the later one won, the version would be the HTML5 pair and
    // html5Mode would be true.
    tokens("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!DOCTYPE html>");
    EXPECT_EQ(doc->lexer->doctypeVersion, VersionSet(Html401Strict));
    EXPECT_FALSE(doc->html5Mode);

    // The first doctype is the one kept: one that names no version leaves the later
    // ones without a say too.
    tokens("<!DOCTYPE T><!DOCTYPE html>");
    // Zero means no declared version. The second doctype alone would give the HTML5 pair, as in
    // the first case of this test.
    EXPECT_EQ(doc->lexer->doctypeVersion, 0u);

    // With input-xml the doctype declares nothing.
    setOptionValue(doc, OptInputXml, 1);
    tokens("<!DOCTYPE html>");
    // The option is set last because it stays on for the rest of the test, and the cases above
    // need HTML reading.
    EXPECT_EQ(doc->lexer->doctypeVersion, 0u);
}

// Each start tag cuts the set of possible versions down to those that know the element, by a
// bitwise AND with the element's own set.
TEST_F(TokenizerTest, StartTagsNarrowTheVersions) {
    tokens("<center>");
    // Written as an intersection with the starting set, so bits that were never in VersionsAtStart
    // are not expected to appear.
    EXPECT_EQ(doc->lexer->versions, VersionSet(VersionsAtStart & (0x6da | 0xe000)));
    tokens("<marquee>");
    // 0x6da and 0xe000 share no bits, so this result shows that marquee removes what center may
    // keep.
    EXPECT_EQ(doc->lexer->versions, VersionSet(0xe000));  // only the vendor bits survive
}

// The doctype is part of the input on purpose: it is read first and turns HTML5 mode off, and the
// comment behind it is then judged by the older rules. The table in Comments has the same settings
// without a doctype, where a bad comment passes in silence.
TEST_F(TokenizerTest, BadCommentWarningOutsideHtml5) {
    setOptionValue(doc, OptFixBadComments, TriNo);
    EXPECT_EQ(tokens("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!--a--b-->"),
              (Tokens{"doctype:HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\"", "comment:a--b"}));
    // Not repairing still gets a message here, under a different key from the repaired case: the
    // text keeps its "--" and the user is warned of it.
    EXPECT_EQ(keys(), (Keys{"MALFORMED_COMMENT_WARN"}));
    // auto fixes outside HTML5.
    setOptionValue(doc, OptFixBadComments, TriAuto);
    EXPECT_EQ(tokens("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!--a--b-->"),
              (Tokens{"doctype:HTML PUBLIC=\"-//W3C//DTD HTML 4.01//EN\"", "comment:a==b"}));
    // Same input, other setting: the dashes are now replaced, and the key is the one for a comment
    // that was changed.
    EXPECT_EQ(keys(), (Keys{"MALFORMED_COMMENT"}));
}

// The same tag gets a different message depending on the doctype in front of it. Custom tags are
// switched off so that "my-widget" counts as unknown in both inputs.
TEST_F(TokenizerTest, HyphenatedUnknownElementsUnderHtml5) {
    setOptionValue(doc, OptCustomTags, CustomTagsNo);
    tokens("<!DOCTYPE html><my-widget>");
    EXPECT_EQ(keys(), (Keys{"UNKNOWN_ELEMENT_LOOKS_CUSTOM"}));
    // Outside HTML5 a hyphen in the name has no special meaning, so the plain message is expected.
    tokens("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><my-widget>");
    EXPECT_EQ(keys(), (Keys{"UNKNOWN_ELEMENT"}));
}

// The repair is already done when the start tag is handed out: one class attribute with the values
// joined by a space in input order, "a" then "b", and a message that says so.
TEST_F(TokenizerTest, RepeatedAttributesAreRepairedOnTheStartTag) {
    setOptionValue(doc, OptJoinClasses, 1);
    EXPECT_EQ(tokens("<p class=\"a\" class=\"b\">"), (Tokens{"start:p class=\"a b\""}));
    EXPECT_EQ(keys(), (Keys{"JOINING_ATTRIBUTE"}));
}

}  // namespace
}  // namespace vesk::test
