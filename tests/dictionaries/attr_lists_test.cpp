/*
 * Checks the two operations that rewrite an element's attribute list: resolving repeated names and
 * sorting. Table rows give the attributes in source order, the settings to apply and the resulting
 * list as text, so surviving values and their order are checked together. Options, priority names
 * and recorded messages stay in the fixture between rows, so the loops set or clear them each
 * time. Further tests cover lists too long for the direct method, attributes made of server code,
 * and how far through the tree a sort reaches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dictionaries/attr_defs.h"
#include "dictionaries/conformance.h"
#include "dictionaries/dictionary_fixture.h"
#include "dictionaries/node_building.h"

using namespace vesk;
using vesk::testing_support::DictionaryFixture;

namespace {

using AttrWords = std::vector<std::pair<const char*, const char*>>;  // name, value or nothing

struct ListFixture : DictionaryFixture {
    // Attributes are added in list order. A null value makes an attribute without one, which
    // attributes() prints as the bare name.
    Node* withAttributes(const char* name, const AttrWords& list, Node* parent = nullptr) {
        Node* node = element(name, parent);
        for (const auto& [attrName, value] : list) addAttribute(doc, node, attrName, value);
        return node;
    }
};

// One input under one set of options. The order in reported matters, since the recorded messages
// are compared as a whole.
struct RepeatCase {
    const char* label;
    AttrWords input;
    bool joinClasses, joinStyles, keepLast, xml;
    const char* expected;
    std::vector<MessageCode> reported;
};

const MessageCode J = JOINING_ATTRIBUTE;
const MessageCode R = REPEATED_ATTRIBUTE;

// One message is expected per attribute that goes away: three classes joined give two. A join puts
// the text into the first attribute, which keeps its place and spelling even when the last repeat
// would be kept. Otherwise the survivor stays where it stood: x=1 y=1 x=2 y=2 x=3 becomes y=2 x=3
// when the last is kept, as the final y comes before the final x.
const RepeatCase repeatCases[] = {
    {"classes joined", {{"class", "a"}, {"class", "b"}}, true, false, true, false, "class=a b", {J}},
    {"class kept last", {{"class", "a"}, {"class", "b"}}, false, false, true, false, "class=b", {R}},
    {"class kept first", {{"class", "a"}, {"class", "b"}}, false, false, false, false, "class=a", {R}},
    {"joined classes keep source order",
     {{"class", "a"}, {"id", "x"}, {"class", "b"}, {"class", "c"}}, true, false, true, false, "class=a b c id=x",
     {J, J}},
    {"spellings of a known name are the same", {{"CLASS", "a"}, {"class", "b"}}, true, false, true, false,
     "CLASS=a b", {J}},
    {"style after a semicolon", {{"style", "color: red;"}, {"style", "margin: 0"}}, false, true, true, false,
     "style=color: red; margin: 0", {J}},
    {"style after a brace", {{"style", "a}"}, {"style", "b"}}, false, true, true, false, "style=a} { b }", {J}},
    {"style after a declaration", {{"style", "x"}, {"style", "y"}}, false, true, true, false, "style=x; y", {J}},
    {"styles not joined", {{"style", "x"}, {"style", "y"}}, false, false, false, false, "style=x", {R}},
    {"xml input never joins", {{"class", "a"}, {"class", "b"}}, true, true, true, true, "class=b", {R}},
    {"a class without value is not joined", {{"class", nullptr}, {"class", "b"}}, true, false, true, false,
     "class=b", {R}},
    {"interleaved repeats, last kept", {{"x", "1"}, {"y", "1"}, {"x", "2"}, {"y", "2"}, {"x", "3"}}, false, false,
     true, false, "y=2 x=3", {R, R, R}},
    {"interleaved repeats, first kept", {{"x", "1"}, {"y", "1"}, {"x", "2"}, {"y", "2"}, {"x", "3"}}, false, false,
     false, false, "x=1 y=1", {R, R, R}},
    {"unknown names compare byte for byte", {{"Foo", "1"}, {"foo", "2"}}, true, true, true, false, "Foo=1 foo=2", {}},
    {"distinct known names", {{"id", "1"}, {"title", "2"}, {"ID", "3"}}, false, false, false, false,
     "id=1 title=2", {R}},
    {"a join, then a repeat of another name",
     {{"class", "a"}, {"title", "t"}, {"class", "b"}, {"title", "u"}}, true, false, true, false, "class=a b title=u",
     {J, R}},
};

}  // namespace

TEST_F(ListFixture, RepeatedAttributesFollowTheOptions) {
    for (const RepeatCase& c : repeatCases) {
        SCOPED_TRACE(c.label);
        setOptionValue(doc, OptJoinClasses, c.joinClasses);
        setOptionValue(doc, OptJoinStyles, c.joinStyles);
        setOptionValue(doc, OptRepeatedAttributes, c.keepLast ? KeepLast : KeepFirst);
        // The messages of earlier rows would otherwise be counted with this one's.
        messages.clear();
        Node* node = withAttributes("p", c.input);
        fixRepeatedAttributes(doc, node, c.xml);
        EXPECT_EQ(attributes(node), c.expected);
        EXPECT_EQ(messages, c.reported);
    }
}

TEST_F(ListFixture, ServerCodeAttributesAreNeverCompared) {
    Node* node = withAttributes("p", {{"x", "1"}, {"x", "2"}, {"x", "3"}});
    // Marking the first and third attribute leaves a single plain x, so no pair is left to
    // compare. The two marks use different node kinds, since both must be exempt.
    node->attributes->serverCode = newNode(doc->treeAllocator, doc->lexer);
    node->attributes->serverCode->kind = AspNode;
    node->attributes->next->next->serverCode = newNode(doc->treeAllocator, doc->lexer);
    node->attributes->next->next->serverCode->kind = PhpNode;
    fixRepeatedAttributes(doc, node, false);
    EXPECT_EQ(attributes(node), "x=1 x=2 x=3");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ListFixture, LongAttributeListsFindTheirRepeats) {
    // Past the size where pairs are compared directly.
    AttrWords list;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("n" + std::to_string(i));
    // The list stores bare pointers into the strings, so names must be complete first: a later
    // push_back could move the strings and leave the pointers dangling.
    for (const std::string& name : names) list.emplace_back(name.c_str(), "v");
    list.emplace_back("n0", "last");
    list.emplace_back("CLASS", "a");
    list.emplace_back("title", "t");
    list.emplace_back("class", "b");
    setOptionValue(doc, OptJoinClasses, 1);
    setOptionValue(doc, OptRepeatedAttributes, KeepLast);
    Node* node = withAttributes("p", list);
    fixRepeatedAttributes(doc, node, false);

    std::string expected;
    // The first n0 gives way to the one near the end, so the expected run starts at n1. CLASS is
    // joined instead and keeps its first place and spelling.
    for (int i = 1; i < 40; ++i) expected += names[size_t(i)] + "=v ";
    expected += "n0=last CLASS=a b title=t";
    EXPECT_EQ(attributes(node), expected);
    EXPECT_EQ(messages, (std::vector<MessageCode>{R, J}));
}

namespace {

struct SortCase {
    const char* label;
    AttrWords input;
    unsigned mode;
    std::vector<const char*> priority;
    const char* expected;
};

// A place in the priority list beats the alphabet: with id and name listed, href comes last
// although it sorts first. Alphabetical order goes by character value, so the capital B precedes
// a.
const SortCase sortCases[] = {
    {"alphabetical", {{"name", "n"}, {"href", "h"}, {"id", "i"}}, SortAlpha, {}, "href=h id=i name=n"},
    {"priority names first, then alphabetical", {{"name", "n"}, {"href", "h"}, {"id", "i"}}, SortAlpha,
     {"id", "name"}, "id=i name=n href=h"},
    {"priority only", {{"name", "n"}, {"href", "h"}, {"id", "i"}}, SortNone, {"id", "name"}, "id=i name=n href=h"},
    {"names outside the list keep their order", {{"title", "t"}, {"href", "h"}, {"id", "i"}}, SortNone, {"id"},
     "id=i title=t href=h"},
    {"no sorting without a list", {{"title", "t"}, {"href", "h"}, {"id", "i"}}, SortNone, {}, "title=t href=h id=i"},
    {"alphabetical is case-sensitive", {{"b", "1"}, {"B", "2"}, {"a", "3"}}, SortAlpha, {}, "B=2 a=3 b=1"},
    {"priority positions ignore case", {{"title", "t"}, {"Id", "i"}}, SortNone, {"ID"}, "Id=i title=t"},
    {"equal names keep their order", {{"x", "1"}, {"a", "0"}, {"x", "2"}}, SortAlpha, {}, "a=0 x=1 x=2"},
};

}  // namespace

TEST_F(ListFixture, SortingFollowsModeAndPriorityList) {
    for (const SortCase& c : sortCases) {
        SCOPED_TRACE(c.label);
        // Names are added to the document's list and stay there, so the previous row's must go
        // first, also for rows that have none of their own.
        freePriorityAttributes(doc);
        for (const char* name : c.priority) addPriorityAttribute(doc, name);
        Node* node = withAttributes("a", c.input);
        sortAttributes(doc, node, c.mode);
        EXPECT_EQ(attributes(node), c.expected);
        // The node is unlinked before it is freed, so that the tree keeps no pointer to it.
        removeNode(node);
        freeNode(doc, node);
    }
}

TEST_F(ListFixture, SortingLongListsIsAStableMergeOfManyRuns) {
    AttrWords list;
    std::vector<std::string> names;
    // Gives 37 distinct names in two descending runs: ak1 down to aa1, then az0 down to aa0.
    // Sorting has to interleave them as aa0, aa1, ab0, ab1 and so on.
    for (int i = 36; i >= 0; --i) names.push_back("a" + std::string(1, char('a' + i % 26)) + std::to_string(i / 26));
    for (const std::string& name : names) list.emplace_back(name.c_str(), nullptr);
    Node* node = withAttributes("p", list);
    sortAttributes(doc, node, SortAlpha);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::string expected;
    for (const std::string& name : sorted) expected += (expected.empty() ? "" : " ") + name;
    EXPECT_EQ(attributes(node), expected);
}

TEST_F(ListFixture, SortingCoversFollowingSiblingsAndDescendantsOnly) {
    const AttrWords ba = {{"b", "1"}, {"a", "2"}};
    Node* before = withAttributes("p", ba);
    Node* target = withAttributes("div", ba);
    Node* child = withAttributes("span", ba, target);
    Node* grandchild = withAttributes("b", ba, child);
    Node* after = withAttributes("p", ba);
    // The declaration follows the target as a sibling, so the walk reaches it. Its attributes must
    // stay put all the same: sorted by name, encoding would come before version.
    Node* decl = newNode(doc->treeAllocator, doc->lexer);
    decl->kind = XmlDeclNode;
    insertAtEnd(asNode(doc), decl);
    addAttribute(doc, decl, "version", "1.0");
    addAttribute(doc, decl, "encoding", "utf-8");

    // The walk starts at the div, so the paragraph before it is left alone, while the nested span
    // and b and the later paragraph are sorted.
    sortAttributes(doc, target, SortAlpha);
    EXPECT_EQ(attributes(before), "b=1 a=2");
    for (Node* node : {target, child, grandchild, after}) EXPECT_EQ(attributes(node), "a=2 b=1") << node->element;
    EXPECT_EQ(attributes(decl), "version=1.0 encoding=utf-8");

    // From a child, the walk stays below its parent.
    Node* other = withAttributes("em", ba, before);
    Node* otherChild = withAttributes("i", ba, other);
    // Starting at the i element sorts that node but does not climb to the em around it.
    sortAttributes(doc, otherChild, SortAlpha);
    EXPECT_EQ(attributes(other), "b=1 a=2");
    EXPECT_EQ(attributes(otherChild), "a=2 b=1");
}
