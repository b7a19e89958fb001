/*
 * Checks what the attribute dictionary answers about a name, an id or an attribute on an element,
 * and what follows from those answers when a document is checked. The tests build a node by
 * element name, hang attributes on it and ask for the versions that allow the pair; the
 * proprietary and outside-version answers and the narrowing of candidate versions are then tested
 * on such pairs. The version fields of the document's lexer are shared input and output, so tests
 * set them before each call that reads or narrows them. The priority list at the end is also kept
 * per document.
 */
#include <gtest/gtest.h>

#include <string>

#include "dictionaries/attr_defs.h"
#include "dictionaries/dictionary_fixture.h"
#include "dictionaries/node_building.h"

using namespace vesk;
using vesk::testing_support::DictionaryFixture;

namespace {

// The default value is a filler for tests in which the name alone matters.
struct AttrFixture : DictionaryFixture {
    Attribute* attr(Node* node, const char* name, const char* value = "v") {
        return addAttribute(doc, node, name, value);
    }
};

}  // namespace

TEST_F(AttrFixture, NamesAreFoundIgnoringCase) {
    const AttrDef* cls = lookupAttrByName(doc, "class");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->id, unsigned(AttrClass));
    // Each spelling must lead to the very same entry, so pointers are compared and not names.
    for (const char* spelling : {"CLASS", "Class", "cLaSs", "class"}) EXPECT_EQ(lookupAttrByName(doc, spelling), cls);
    // Near misses on both sides: clas is a prefix of a real name and classes extends one. A data-
    // name has no entry either, although attrVersionsOn gives it versions.
    for (const char* name : {"unknown!", "", "clas", "classes", "data-x"})
        EXPECT_EQ(lookupAttrByName(doc, name), nullptr) << name;
    EXPECT_EQ(lookupAttrByName(doc, nullptr), nullptr);
    EXPECT_EQ(lookupAttrForInstance(doc, nullptr), nullptr);
}

TEST_F(AttrFixture, EveryIdRoundTripsThroughItsNameInBothCases) {
    // Id 0 stands for no attribute and AttrCount is one past the last entry; both give null below.
    for (unsigned id = 1; id < AttrCount; ++id) {
        const AttrDef* def = lookupAttrById(id);
        ASSERT_NE(def, nullptr) << id;
        EXPECT_EQ(def->id, id);
        EXPECT_EQ(def->reserved, 0u);
        std::string upper = def->name;
        // toupper takes values in the range of unsigned char, so a plain char that may be negative
        // is converted first.
        for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(lookupAttrByName(doc, def->name), def) << def->name;
        EXPECT_EQ(lookupAttrByName(doc, upper.c_str()), def) << upper;
        EXPECT_EQ(lookupAttrByName(nullptr, upper.c_str()), def) << upper;  // without a document
        // The x lies beyond the given length and must be ignored: CLASSx with length 5 still finds
        // class.
        EXPECT_EQ(lookupAttrByName(doc, (upper + "x").c_str(), upper.size()), def) << upper;
        // A name without its last character may be another real name or none, so the expected
        // answer comes from looking up the shortened, terminated string.
        EXPECT_EQ(lookupAttrByName(doc, upper.c_str(), upper.size() - 1), lookupAttrByName(doc, upper.substr(0, upper.size() - 1).c_str()));
    }
    EXPECT_EQ(lookupAttrById(0), nullptr);
    EXPECT_EQ(lookupAttrById(AttrCount), nullptr);
    EXPECT_EQ(lookupAttrByName(doc, "hre"), nullptr);
    EXPECT_EQ(lookupAttrByName(doc, "hrefs"), nullptr);
    EXPECT_EQ(lookupAttrByName(doc, ""), nullptr);
}

TEST_F(AttrFixture, CheckerKindsAnswerTheByNameQuestions) {
    struct Case {
        const char* name;
        ValueChecker checker;
        bool url, script;
    };
    // The answers go with the checker and not with the look of the name. The attribute action has
    // a checker of its own and does not count as a URL, and onabort starts with on but has no
    // checker, so it is no script attribute.
    const Case cases[] = {
        {"href", CheckUrlValue, true, false},         {"xmlns:xlink", CheckUrlValue, true, false},
        {"action", CheckActionValue, false, false},   {"onclick", CheckScriptValue, false, true},
        {"onunload", CheckScriptValue, false, true},  {"onabort", NoValueCheck, false, false},
        {"onwaiting", NoValueCheck, false, false},    {"id", CheckIdValue, false, false},
        {"checked", CheckLowerCaseValue, false, false}, {"inlist", CheckLowerCaseValue, false, false},
        {"width", CheckLengthValue, false, false},    {"tabindex", CheckNumberValue, false, false},
        {"xml:lang", CheckLangValue, false, false},   {"prefix", CheckRdfaPrefixValue, false, false},
        {"title", NoValueCheck, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is used directly, so each name put in the table above must have an entry.
        EXPECT_EQ(lookupAttrByName(doc, c.name)->checker, c.checker);
        EXPECT_EQ(isUrlAttr(doc, c.name), c.url);
        EXPECT_EQ(isScriptAttr(doc, c.name), c.script);
    }
    EXPECT_FALSE(isUrlAttr(doc, "nosuch"));
    EXPECT_FALSE(isScriptAttr(doc, nullptr));
}

TEST_F(AttrFixture, BooleanAndEventAttributes) {
    Node* p = element("p");
    EXPECT_TRUE(isBooleanAttr(attr(p, "NOWRAP")));
    EXPECT_FALSE(isBooleanAttr(attr(p, "title")));
    EXPECT_FALSE(isBooleanAttr(attr(p, "nosuch")));
    // Events are exactly ids 93-119.
    EXPECT_FALSE(isEventAttr(attr(p, "object")));         // 92
    EXPECT_TRUE(isEventAttr(attr(p, "onafterupdate")));   // 93
    EXPECT_TRUE(isEventAttr(attr(p, "onunload")));        // 119
    EXPECT_FALSE(isEventAttr(attr(p, "profile")));        // 120
    // The id decides, not the name: 207 lies outside the range, so onabort is not an event here.
    EXPECT_FALSE(isEventAttr(attr(p, "onabort")));        // 207
    EXPECT_FALSE(isEventAttr(nullptr));
}

TEST_F(AttrFixture, VersionsOfAttributesOnElements) {
    struct Case {
        const char* element;
        const char* attribute;
        VersionSet versions;
    };
    // Two failures look different. A name without an entry gives 0, while a known name that
    // nothing places on the element gives 0xe000, as href on p does. The data- prefix is decided
    // before the element's table matters: marquee has no table, yet data-x gets 0x60000 there
    // while aria-label falls back to 0xe000.
    const Case cases[] = {
        {"p", "data-x", 0x60000},        // any data- name, even without entry
        {"marquee", "data-x", 0x60000},
        {"blah", "data-x", 0x60000},
        {"p", "DATA-x", 0},              // the data- prefix is case-sensitive
        {"p", "foo", 0},                 // no entry at all
        {"p", "aria-label", 0x60000},    // the leading group
        {"a", "itemprop", 0x60000},
        {"marquee", "aria-label", 0xe000},  // vendor element: no table
        {"blah", "class", 0xe000},       // element without tag
        {"p", "href", 0xe000},           // entry, but no row on p
        {"p", "align", 0x6da},
        {"p", "ALIGN", 0x6da},
        {"p", "id", 0x61ffc},            // own row wins over the trailing group
        {"wbr", "id", 0x60000},          // no own rows: the trailing group
        {"wbr", "rel", 0x61fff},
        {"article", "xml:lang", 0x40000},
        {"a", "onmouseup", 0x60ffc},     // one of the expanded event rows
        {"a", "onabort", 0x60000},
        {"html", "version", 0x18db},
        {"td", "nowrap", 0x6da},
        {"svg", "xmlns:xlink", 0x60800},
        {"nextid", "n", 0x1},
    };
    for (const Case& c : cases) {
        Node* node = element(c.element);
        EXPECT_EQ(attrVersionsOn(node, attr(node, c.attribute)), c.versions) << c.element << " " << c.attribute;
    }
    Node* p = element("p");
    // A missing node is treated like an element without a tag, and a missing attribute like a name
    // without an entry.
    EXPECT_EQ(attrVersionsOn(nullptr, attr(p, "class")), VersionSet(0xe000));
    EXPECT_EQ(attrVersionsOn(p, nullptr), 0u);
}

TEST_F(AttrFixture, ProprietaryAndOutsideVersionAnswers) {
    struct Case {
        const char* element;
        const char* attribute;
        VersionSet documentVersion;
        bool proprietary, outside;
    };
    // The two answers are independent. Being proprietary does not change with the document
    // version, while align on p is outside HTML5 but inside 4.01 Transitional. An attribute with
    // no standard version is both.
    const Case cases[] = {
        {"p", "href", Html5, true, true},
        {"p", "foo", Html5, true, true},            // no entry: no standard version
        {"p", "align", Html5, false, true},
        {"p", "align", Html401Transitional, false, false},
        {"p", "class", Html5, false, false},
        {"marquee", "href", Html5, false, false},   // vendor element: never judged
        {"blah", "href", Html5, false, false},      // no tag
        {"frame", "src", Html401Frameset, false, false},
        {"frame", "src", Html5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.attribute);
        // isAttrOutsideVersion takes the version from the document's lexer, so it is set before
        // the question. isProprietaryAttr is given no document and cannot depend on it.
        doc->lexer->versionEmitted = c.documentVersion;
        Node* node = element(c.element);
        Attribute* a = attr(node, c.attribute);
        EXPECT_EQ(isProprietaryAttr(node, a), c.proprietary);
        EXPECT_EQ(isAttrOutsideVersion(node, a, doc), c.outside);
    }
    // Without an emitted version the declared one counts.
    doc->lexer->versionEmitted = 0;
    doc->lexer->doctypeVersion = Html401Strict;
    Node* p = element("p");
    EXPECT_TRUE(isAttrOutsideVersion(p, attr(p, "align"), doc));
    // Here p->attributes is the same align attribute as before, so the declared version alone
    // turns the answer round.
    doc->lexer->doctypeVersion = Html401Transitional;
    EXPECT_FALSE(isAttrOutsideVersion(p, p->attributes, doc));
}

TEST_F(AttrFixture, CheckingNarrowsTheCandidateVersions) {
    Lexer* lexer = doc->lexer;
    struct Case {
        const char* element;
        const char* attribute;
        VersionSet after;
    };
    // A known attribute leaves its own versions plus the vendor bits 0xe000. For class that is
    // 0x61ffc | 0xe000 = 0x6fffc, so starting from 0x6ffff just the two lowest bits go.
    const Case cases[] = {
        {"p", "align", 0x6da | 0xe000},  // no longer 4.01 Strict or HTML5
        {"p", "href", 0xe000},           // proprietary: vendor bits only
        {"p", "foo", 0x6ffff},           // no entry: nothing narrowed
        {"p", "class", 0x61ffc | 0xe000},
        {"p", "data-x", 0x6ffff},        // no entry either, whatever its versions
    };
    for (const Case& c : cases) {
        // Narrowing only clears bits, so without this reset each row would start from what the
        // rows before it had left.
        lexer->versions = 0x6ffff;
        Node* node = element(c.element);
        checkAttribute(doc, node, attr(node, c.attribute));
        EXPECT_EQ(lexer->versions, c.after) << c.attribute;
    }
    // checkAttributes narrows by every attribute in turn.
    lexer->versions = 0x6ffff;
    Node* td = element("td");
    attr(td, "nowrap");
    attr(td, "class");
    checkAttributes(doc, td);
    // The vendor bits survive both steps. The rest is the overlap of the two attributes, 0x6da &
    // 0x61ffc = 0x6d8, which makes 0xe6d8 in total.
    EXPECT_EQ(lexer->versions, VersionSet((0x6da & 0x61ffc) | 0xe000));
    EXPECT_FALSE(lexer->isXhtml);
}

TEST_F(AttrFixture, XmlLangSwitchesOutputToXhtmlUnlessOutputHtml) {
    Node* p = element("p");
    checkAttribute(doc, p, attr(p, "xml:lang", "en"));
    EXPECT_TRUE(doc->lexer->isXhtml);
    EXPECT_EQ(getOptionValue(doc, OptOutputXhtml), 1u);
    EXPECT_EQ(getOptionValue(doc, OptOutputXml), 1u);

    // The first document already has its output options switched on, so the HTML case needs a
    // fresh one. The fixture's element() builds in its own document, hence the node is made by
    // hand: the name must be set before findTag resolves it, and inserting it lets releaseDocument
    // free it.
    Document* other = createDocument();
    other->lexer = newLexer(other);
    setOptionValue(other, OptOutputHtml, 1);
    Node* q = newNode(other->treeAllocator, other->lexer);
    q->kind = StartTagNode;
    q->element = duplicateString(other->allocator, "p");
    findTag(other, q);
    insertAtEnd(asNode(other), q);
    checkAttribute(other, q, addAttribute(other, q, "xml:space", "preserve"));
    // The lexer's flag is set all the same; the request for HTML output holds back just the two
    // options.
    EXPECT_TRUE(other->lexer->isXhtml);
    EXPECT_EQ(getOptionValue(other, OptOutputXhtml), 0u);
    EXPECT_EQ(getOptionValue(other, OptOutputXml), 0u);
    releaseDocument(other);
}

TEST_F(AttrFixture, PriorityListGrowsAndKeepsItsOrder) {
    EXPECT_EQ(priorityAttributes(doc), nullptr);
    // Each name is a temporary that ends with its statement, so the list must hold copies for the
    // comparison below to succeed.
    for (int i = 0; i < 25; ++i) addPriorityAttribute(doc, ("p" + std::to_string(i)).c_str());
    // Empty and null names are ignored, which is why the count stays at 25.
    addPriorityAttribute(doc, "");
    addPriorityAttribute(doc, nullptr);
    const char* const* list = priorityAttributes(doc);
    ASSERT_NE(list, nullptr);
    int n = 0;
    for (; list[n]; ++n) EXPECT_EQ(list[n], "p" + std::to_string(n));
    EXPECT_EQ(n, 25);
    freePriorityAttributes(doc);
    EXPECT_EQ(priorityAttributes(doc), nullptr);
    // The option reads its names into the list.
    ASSERT_EQ(setOptionText(doc, OptPriorityAttributes, "id, name"), 1);
    list = priorityAttributes(doc);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "id");
    EXPECT_STREQ(list[1], "name");
    EXPECT_EQ(list[2], nullptr);
}
