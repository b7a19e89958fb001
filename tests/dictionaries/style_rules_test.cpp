// Style property merging and the generated class rules.
#include "dictionaries/style_rules.h"

#include <string>

#include "dictionaries/node_building.h"
#include "dictionaries/dictionary_fixture.h"

namespace vesk {
namespace {

using StyleRulesTest = testing_support::DictionaryFixture;

// The merged text comes from the document's allocator, so it is copied before being released
// there. Two null inputs must still yield an empty string rather than null, because std::string
// cannot be built from null.
std::string merged(Document* doc, const char* a, const char* b) {
    char* text = mergeStyles(doc, a, b);
    std::string result = text;
    release(doc->allocator, text);
    return result;
}

TEST_F(StyleRulesTest, MergingSortsByNameAndTheFirstTextWins) {
    // In the second case color: red is read from the first text, so color: blue from the second is
    // dropped, and font-weight sorts behind color. The first case shows that sorting also applies
    // within one text.
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"margin-left: 2em; color: red", nullptr, "color: red; margin-left: 2em"},
        {"color: red", "color: blue; font-weight: bold", "color: red; font-weight: bold"},
        {"color: red;", "margin: 0", "color: red; margin: 0"},
        {"  color:   red  ;  margin : 0", nullptr, "color: red  ; margin : 0"},  // trailing blanks stay
        {"color: red; junk without colon", nullptr, "color: red"},
        {"border:", "color: red", "border; color: red"},  // a property without value is its name
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(merged(doc, c.a, c.b), c.expected) << c.a;
}

TEST_F(StyleRulesTest, PropertiesGoIntoTheStyleAttribute) {
    Node* div = element("div");
    addAttribute(doc, div, "id", "x");
    addStyleProperty(doc, div, "text-align: center");
    EXPECT_EQ(attributes(div), "style=text-align: center id=x");  // a new style goes first
    // The existing style is merged as the first text: its center beats the new left, while color
    // is new and sorts ahead of text-align.
    addStyleProperty(doc, div, "color: red; text-align: left");
    EXPECT_EQ(attributes(div), "style=color: red; text-align: center id=x");

    Node* bare = element("p");
    // A style attribute without value is filled in place; no second style attribute appears.
    addAttribute(doc, bare, "style", nullptr);
    addStyleProperty(doc, bare, "margin-left: 2em");
    EXPECT_EQ(attributes(bare), "style=margin-left: 2em");
}

TEST_F(StyleRulesTest, RulesAreSharedByElementAndProperties) {
    Node* p1 = element("p");
    Node* p2 = element("p");
    Node* div = element("div");
    addAttribute(doc, p2, "class", "intro");
    // A rule is keyed by element and properties together. Both paragraphs therefore share c1,
    // while the div gets c2 for the same color. An existing class such as intro is kept and the
    // new name is added after it.
    addStyleClass(doc, p1, "color: red");
    addStyleClass(doc, p2, "color: red");
    addStyleClass(doc, div, "color: red");
    EXPECT_EQ(attributes(p1), "class=c1");
    EXPECT_EQ(attributes(p2), "class=intro c1");
    EXPECT_EQ(attributes(div), "class=c2");
    const StyleRule* rule = firstStyleRule(doc->lexer);  // newest first
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->element, "div");
    ASSERT_NE(rule->next, nullptr);
    EXPECT_STREQ(rule->next->className, "c1");
    // Three calls made two rules, so the list ends after c2 and c1.
    EXPECT_EQ(rule->next->next, nullptr);
}

TEST_F(StyleRulesTest, ClassNamesFollowTheCssPrefixAndTheCounter) {
    ASSERT_TRUE(setOptionText(doc, OptCssPrefix, "note"));
    // A configured prefix is joined to the number by a hyphen, unlike the plain c1 of the other
    // tests.
    EXPECT_STREQ(styleRuleFor(doc, "p", "color: red"), "note-1");
    EXPECT_STREQ(styleRuleFor(doc, "p", "color: blue"), "note-2");
    // Rules go with the lexer; the counter stays with the document.
    freeLexer(doc, doc->lexer);
    // The freed lexer must be replaced before doc->lexer is read again. The new one starts without
    // rules, so the first pair asked for above now gets note-3 instead of note-1.
    doc->lexer = newLexer(doc);
    EXPECT_EQ(firstStyleRule(doc->lexer), nullptr);
    EXPECT_STREQ(styleRuleFor(doc, "p", "color: red"), "note-3");
}

TEST_F(StyleRulesTest, ManyRulesAreFoundAgain) {
    // Thousands of distinct rules: each lookup finds its own rule again.
    char properties[32];
    for (int i = 0; i < 20000; ++i) {
        // The buffer is overwritten on each pass, so the later lookup of the first rule works only
        // if a rule keeps its own copy of the properties.
        snprintf(properties, sizeof properties, "width: %dpx", i);
        styleRuleFor(doc, "td", properties);
    }
    // Width i got the name c(i+1): 0 gave c1 and 19999 gave c20000. A failed lookup would create a
    // new rule, c20001, instead.
    EXPECT_STREQ(styleRuleFor(doc, "td", "width: 0px"), "c1");
    EXPECT_STREQ(styleRuleFor(doc, "td", "width: 19999px"), "c20000");
}

}  // namespace
}  // namespace vesk
