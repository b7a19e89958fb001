/*
 * Runs the attribute value checks on one small element at a time and compares both the value left
 * on the attribute and the exact list of message codes. A table of rows covers the default
 * options, one test per row; separate tests then change options, lexer state or the apparent
 * version. Most go through a shared helper that empties the messages before checking, so an
 * expectation on them speaks of the latest check. The document, its options and its anchors last
 * for a whole test, so the order of statements there matters. The colour table is tested directly,
 * without a document.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dictionaries/attr_defs.h"
#include "dictionaries/colour_names.h"
#include "dictionaries/dictionary_fixture.h"
#include "dictionaries/node_building.h"
#include "tree/anchors.h"

using namespace vesk;
using vesk::testing_support::DictionaryFixture;

namespace {

struct ValueFixture : DictionaryFixture {
    // Checks one attribute on a new element; answers the value it is left with ("-" for none).
    std::string check(const char* elementName, const char* name, const char* value) {
        // Each call works on a new element of the same document, so anchors entered by earlier
        // calls in a test can still clash with this one.
        Node* node = element(elementName);
        Attribute* attr = addAttribute(doc, node, name, value);
        // Emptied after the attribute is added and just before the check, so that callers can
        // compare the whole list with what this one check reported.
        messages.clear();
        checkAttribute(doc, node, attr);
        // A std::string cannot be built from a null pointer, hence the "-". A real value of "-"
        // would look the same, so no row uses one.
        return attr->value ? attr->value : "-";
    }
};

// Rows are filled by position and the first four fields share a type: swapping two of them would
// still compile and quietly change what every row means.
struct ValueCase {
    const char* element;
    const char* attribute;
    const char* value;  // nothing: written without "="
    const char* after;  // "-": still without value
    // Compared whole, so order and number count, and an empty list demands silence. For
    // "javascript:a\b" the backslash code must come before the code point one.
    std::vector<MessageCode> codes;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. A failing row then reads as <td width="50px"> instead of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << "<" << c.element << " " << c.attribute;
    // Streaming a null pointer is undefined. The test also keeps apart an attribute without value,
    // <td nowrap>, and an empty one, <td colspan="">.
    if (c.value) *os << "=\"" << c.value << "\"";
    *os << ">";
}

// With the default options, in a document that looks like HTML5.
const ValueCase defaultCases[] = {
    // Colours: bare hex digits gain their "#", names and digits are normalised.
    {"body", "bgcolor", "ffffff", "#FFFFFF", {BAD_ATTRIBUTE_VALUE_REPLACED}},
    {"body", "bgcolor", "#abcDEF", "#ABCDEF", {}},
    {"font", "color", "Red", "red", {}},
    {"font", "color", "reddish", "reddish", {BAD_ATTRIBUTE_VALUE}},
    {"body", "text", "#fff", "#fff", {BAD_ATTRIBUTE_VALUE}},
    {"body", "link", "fffffff", "fffffff", {BAD_ATTRIBUTE_VALUE}},
    {"body", "vlink", nullptr, "-", {MISSING_ATTR_VALUE}},
    // clear without value means none.
    {"br", "clear", nullptr, "none", {MISSING_ATTR_VALUE}},
    {"br", "clear", "Left", "left", {}},
    {"br", "clear", "both", "both", {BAD_ATTRIBUTE_VALUE}},
    // List types: numbering styles keep their case, bullets are words.
    {"ol", "type", "A", "A", {}},
    {"ol", "type", "disc", "disc", {BAD_ATTRIBUTE_VALUE}},
    {"li", "type", "I", "I", {}},
    {"li", "type", "Square", "square", {}},
    {"ul", "type", "A", "a", {BAD_ATTRIBUTE_VALUE}},
    {"input", "type", "Email", "email", {}},
    {"input", "type", "fancy", "fancy", {BAD_ATTRIBUTE_VALUE}},
    {"button", "type", "reset", "reset", {}},
    {"p", "type", "anything", "anything", {}},
    // Numbers and lengths.
    {"td", "tabindex", "-1", "-1", {}},
    {"td", "colspan", "-1", "-1", {BAD_ATTRIBUTE_VALUE}},
    {"td", "colspan", "", "", {}},
    {"font", "size", "+1", "+1", {}},
    {"frameset", "rows", "50%,*", "50%,*", {}},
    {"td", "width", "50%", "50%", {}},
    {"td", "width", "50px", "50px", {BAD_ATTRIBUTE_VALUE}},
    {"td", "height", "", "", {BAD_ATTRIBUTE_VALUE}},
    {"col", "width", "2*", "2*", {}},
    // Targets: frame names start with a letter.
    {"a", "target", "main", "main", {}},
    {"a", "target", "_Blank", "_Blank", {}},
    {"a", "target", "_new", "_new", {BAD_ATTRIBUTE_VALUE}},
    {"a", "target", nullptr, "-", {MISSING_ATTR_VALUE}},
    // Alignment, horizontal and vertical.
    {"p", "align", "CENTER", "center", {}},
    {"p", "align", "middle", "middle", {BAD_ATTRIBUTE_VALUE}},
    {"p", "align", "char", "char", {BAD_ATTRIBUTE_VALUE}},
    {"td", "align", "char", "char", {}},
    {"caption", "align", "middle", "middle", {}},  // the element checker judges it
    {"img", "align", "left", "left", {}},
    {"img", "align", "absmiddle", "absmiddle", {PROPRIETARY_ATTR_VALUE}},
    {"td", "valign", "left", "left", {BAD_ATTRIBUTE_VALUE}},
    {"td", "valign", "Baseline", "baseline", {}},
    // Enumerations.
    {"form", "method", "POST", "post", {}},
    {"area", "shape", "poly", "poly", {}},
    {"th", "scope", "all", "all", {BAD_ATTRIBUTE_VALUE}},
    {"p", "dir", "RTL", "rtl", {}},
    {"iframe", "scrolling", nullptr, "-", {MISSING_ATTR_VALUE}},
    {"td", "nowrap", "NOWRAP", "nowrap", {}},
    {"td", "nowrap", nullptr, "-", {}},
    // Languages and RDFa.
    {"html", "lang", nullptr, "-", {MISSING_ATTR_VALUE}},
    {"html", "xml:lang", nullptr, "-", {}},
    {"html", "prefix", "og: http://ogp.me/ns# dc: http://purl.org/dc/terms/", "og: http://ogp.me/ns# dc: http://purl.org/dc/terms/", {}},
    {"html", "prefix", "og http://ogp.me/ns# a:b: x", "og http://ogp.me/ns# a:b: x", {BAD_ATTRIBUTE_VALUE, BAD_ATTRIBUTE_VALUE}},
    {"p", "property", nullptr, "-", {MISSING_ATTR_VALUE}},
    // is names a custom element, and is not for one.
    {"button", "is", "fancy-button", "fancy-button", {}},
    {"button", "is", "fancy", "fancy", {BAD_ATTRIBUTE_VALUE}},
    {"button", "is", "-x y", "-x y", {BAD_ATTRIBUTE_VALUE}},
    // Scripts and actions.
    {"p", "onclick", nullptr, "-", {}},
    {"form", "action", nullptr, "-", {}},
    {"form", "action", "a b", "a%20b", {ESCAPED_ILLEGAL_URI, ILLEGAL_URI_CODEPOINT}},
    // URLs: escaped bytes, backslashes, code points outside URI references.
    {"a", "href", "a b.html", "a%20b.html", {ESCAPED_ILLEGAL_URI, ILLEGAL_URI_CODEPOINT}},
    {"a", "href", "  a b ", "a%20b%20", {ESCAPED_ILLEGAL_URI, ILLEGAL_URI_CODEPOINT}},
    {"a", "href", "caf\xC3\xA9.html", "caf%C3%A9.html", {ESCAPED_ILLEGAL_URI}},
    {"a", "href", "<x>", "%3Cx%3E", {ESCAPED_ILLEGAL_URI, ILLEGAL_URI_CODEPOINT}},
    {"a", "href", "a\\b.html", "a/b.html", {FIXED_BACKSLASH}},
    {"a", "href", "javascript:a\\b", "javascript:a\\b", {BACKSLASH_IN_URI, ILLEGAL_URI_CODEPOINT}},
    // Printable ASCII a URL may not hold is escaped too; a second '#' and brackets stay.
    {"a", "href", "a|b^c{d}`e", "a%7Cb%5Ec%7Bd%7D%60e", {ESCAPED_ILLEGAL_URI, ILLEGAL_URI_CODEPOINT}},
    {"a", "href", "#a#b", "#a#b", {}},
    {"a", "href", "http://[::1]/a#{x}", "http://[::1]/a#%7Bx%7D", {ESCAPED_ILLEGAL_URI, ILLEGAL_URI_CODEPOINT}},
    {"a", "href", "http://example.com/a?b=c&d=%20#e", "http://example.com/a?b=c&d=%20#e", {}},
    {"img", "src", nullptr, "-", {MISSING_ATTR_VALUE}},
};

// The parameter is added here and not in ValueFixture, which lets the plain TEST_F tests below
// share the same helper.
class DefaultValueChecks : public ValueFixture, public ::testing::WithParamInterface<ValueCase> {};

// Googletest builds a new fixture object for each row, so rows do not depend on their order.
TEST_P(DefaultValueChecks, RepairAndReport) {
    const ValueCase& c = GetParam();
    // This has to come first, as it fills the messages compared next. Both are EXPECT, so a wrong
    // value does not hide wrong codes.
    EXPECT_EQ(check(c.element, c.attribute, c.value), c.after);
    EXPECT_EQ(messages, c.codes);
}

// Rows are named by their index, so inserting one in the middle renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(ValueChecks, DefaultValueChecks, ::testing::ValuesIn(defaultCases));

}  // namespace

// Settings pile up here: fix-uri stays off to the end, and the document stays HTML 4.01 once it
// has been made to look so.
TEST_F(ValueFixture, OptionsSwitchTheRepairs) {
    option("fix-uri", "no");
    EXPECT_EQ(check("a", "href", "a b.html"), "a b.html");
    EXPECT_EQ(messages, (std::vector<MessageCode>{ILLEGAL_URI_CODEPOINT}));  // HTML5 needs no escaping
    looksLikeHtml401();
    EXPECT_EQ(check("a", "href", "caf\xC3\xA9.html"), "caf\xC3\xA9.html");
    EXPECT_EQ(messages, (std::vector<MessageCode>{ILLEGAL_URI_REFERENCE}));
    // The mask tests a single bit, so other advice bits may be set too. The advice belongs to the
    // document and is not emptied with the messages.
    EXPECT_EQ(doc->advice.charAdvice & 0x20, 0x20u);
    EXPECT_EQ(check("a", "href", "a|b"), "a|b");  // reported as before, not escaped
    EXPECT_EQ(messages, (std::vector<MessageCode>{ILLEGAL_URI_CODEPOINT}));

    // An unrepaired backslash is also an illegal code point, hence two codes. With the repair on,
    // the table expects FIXED_BACKSLASH alone.
    option("fix-backslash", "no");
    EXPECT_EQ(check("a", "href", "a\\b"), "a\\b");
    EXPECT_EQ(messages, (std::vector<MessageCode>{BACKSLASH_IN_URI, ILLEGAL_URI_CODEPOINT}));

    option("replace-color", "yes");
    // Two repairs, one message: the value lacks its "#" and still ends as the name for #FFFFFF.
    EXPECT_EQ(check("body", "bgcolor", "ffffff"), "white");
    EXPECT_EQ(messages, (std::vector<MessageCode>{BAD_ATTRIBUTE_VALUE_REPLACED}));
    EXPECT_EQ(check("body", "bgcolor", "#00fFfF"), "aqua");
    // No colour name has these digits, so the value stays as hex.
    EXPECT_EQ(check("body", "bgcolor", "#123456"), "#123456");

    option("lower-literals", "no");
    EXPECT_EQ(check("p", "align", "CENTER"), "CENTER");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ValueFixture, XhtmlValuesMustBeLowerCase) {
    doc->lexer->isXhtml = true;
    option("lower-literals", "no");
    // XHTML overrides lower-literals: the value is lowered although the option is off, and the
    // change is reported.
    EXPECT_EQ(check("td", "nowrap", "NOWRAP"), "nowrap");
    EXPECT_EQ(messages, (std::vector<MessageCode>{ATTR_VALUE_NOT_LCASE}));
    EXPECT_EQ(check("ol", "type", "A"), "A");  // a numbering style, not a case slip
    EXPECT_TRUE(messages.empty());
}

TEST_F(ValueFixture, ProprietaryValuesLeaveOnlyVendorVersions) {
    // Starts from a known set, so that the result below can only come from this one check.
    doc->lexer->versions = VersionsAtStart;
    check("td", "valign", "absmiddle");
    EXPECT_EQ(doc->lexer->versions, VersionSet(VersionsVendor));
}

TEST_F(ValueFixture, LanguagesAreLeftToTheAccessibilityChecksWhenOn) {
    option("accessibility-check", "1");
    // The same attribute gives MISSING_ATTR_VALUE in the table, where the option has its default.
    check("html", "lang", nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ValueFixture, AnchorsAreUniqueAndCompareByTheApparentVersion) {
    // An HTML5 document: case matters.
    check("p", "id", "x");
    // "X" is a second anchor beside "x", not a repeat of it.
    check("div", "id", "X");
    EXPECT_TRUE(messages.empty());
    check("p", "id", "x");
    EXPECT_EQ(messages, (std::vector<MessageCode>{ANCHOR_NOT_UNIQUE}));
    // Anchor names count on the elements that name anchors only.
    check("a", "name", "x");
    // Ids and anchor names share one set: this name clashes with the id "x" of an earlier p.
    EXPECT_EQ(messages, (std::vector<MessageCode>{ANCHOR_NOT_UNIQUE}));
    check("div", "name", "x");
    EXPECT_TRUE(messages.empty());
    // One element may carry the same anchor as id and name.
    Node* a = element("a");
    addAttribute(doc, a, "id", "both");
    addAttribute(doc, a, "name", "both");
    // checkAttributes is called directly here, so the messages have to be emptied by hand.
    messages.clear();
    checkAttributes(doc, a);
    EXPECT_TRUE(messages.empty());

    // Any other document folds case.
    looksLikeHtml401();
    // A letter not used above, so that the clash on the next line can only come from "Y" against
    // "y".
    check("p", "id", "Y");
    check("p", "id", "y");
    EXPECT_EQ(messages, (std::vector<MessageCode>{ANCHOR_NOT_UNIQUE}));
}

TEST_F(ValueFixture, AnchorValuesThatCannotBeNames) {
    check("p", "id", "a b");
    EXPECT_EQ(messages, (std::vector<MessageCode>{BAD_ATTRIBUTE_VALUE}));
    // A bad value is reported but still takes its place among the anchors, which the clash further
    // down relies on.
    EXPECT_NE(getAnchorNode(doc, "a b", true), nullptr);  // still entered
    check("p", "id", nullptr);
    EXPECT_EQ(messages, (std::vector<MessageCode>{MISSING_ATTR_VALUE}));
    // Anchor names of XML output must be XML names.
    check("a", "name", "a b");
    // Only the clash with the id above is reported: outside XML output, the space in a name is no
    // error.
    EXPECT_EQ(messages, (std::vector<MessageCode>{ANCHOR_NOT_UNIQUE}));
    option("output-xml", "yes");
    // A fresh value, since "a b" would report a clash as well.
    check("a", "name", "c d");
    EXPECT_EQ(messages, (std::vector<MessageCode>{BAD_ATTRIBUTE_VALUE}));
    // Letters beyond ASCII may stand in an XML name, and digits, "-" and "." may follow its first
    // character.
    check("a", "name", "caf\xC3\xA9-1.x");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ValueFixture, RemovedAndFreedAnchorsLeaveNoEntry) {
    Node* p = element("p");
    Attribute* id = addAttribute(doc, p, "id", "gone");
    checkAttribute(doc, p, id);
    // Proves that the entry exists first; without it, the null expected after the removal would
    // prove nothing.
    ASSERT_EQ(getAnchorNode(doc, "gone", true), p);
    removeAttribute(doc, p, id);
    EXPECT_EQ(getAnchorNode(doc, "gone", true), nullptr);

    Node* a = element("a");
    checkAttribute(doc, a, addAttribute(doc, a, "name", "freed"));
    ASSERT_EQ(getAnchorNode(doc, "freed", true), a);
    // The element is gone after this, so an entry left behind would point to freed memory. Only
    // the name may be looked up from here on, not the node.
    discardElement(doc, a);
    EXPECT_EQ(getAnchorNode(doc, "freed", true), nullptr);
}

TEST(ColourNames, BothWaysIgnoringCase) {
    size_t count = 0;
    const ColourName* rows = colourNames(&count);
    // An ASSERT, because the lines below index up to row 15.
    ASSERT_EQ(count, 16u);
    EXPECT_STREQ(rows[0].name, "black");
    EXPECT_STREQ(rows[15].hex, "#00FFFF");
    EXPECT_STREQ(colourByName("Fuchsia")->hex, "#FF00FF");
    EXPECT_STREQ(colourByHex("#c0c0c0")->name, "silver");
    EXPECT_EQ(colourByName("grey"), nullptr);
    // One digit away from silver: only an exact match counts, never the nearest colour.
    EXPECT_EQ(colourByHex("#C0C0C1"), nullptr);
    EXPECT_EQ(colourByName(nullptr), nullptr);
}
