/*
 * Runs the attribute checks of single elements and compares the English texts they report. A test
 * builds a node with make(), which hangs it in the document's tree, and passes it to checked(),
 * which empties the message lists, calls checkElement and hands back the new texts. The advice
 * bits and the lexer's versions live in the document and are not reset in between, so the order of
 * checks within a test matters. The last test calls checkElements instead, which walks a whole
 * tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionaries/attr_defs.h"
#include "dictionaries/dictionary_fixture.h"
#include "dictionaries/element_checks.h"
#include "dictionaries/node_building.h"

using namespace vesk;
using vesk::testing_support::DictionaryFixture;

namespace {

struct ElementFixture : DictionaryFixture {
    // The node belongs to the document's tree, so callers may drop the pointer. With no attributes
    // given, the list is empty and the node stays bare.
    Node* make(const char* name, std::initializer_list<std::pair<const char*, const char*>> attrs = {},
               Node* parent = nullptr) {
        return element(name, attrs, parent);
    }
    // Runs the element's checker; answers the messages' texts.
    std::vector<std::string> checked(Node* node) {
        // Building the node or an earlier check may have left messages behind; without clearing
        // both lists the exact comparisons would see them too.
        messages.clear();
        texts.clear();
        checkElement(doc, node);
        return texts;
    }
    using Texts = std::vector<std::string>;
};

}  // namespace

TEST_F(ElementFixture, ImagesNeedTextAndSource) {
    EXPECT_EQ(checked(make("img", {{"src", "a.gif"}})), Texts{"<img> lacks \"alt\" attribute"});
    EXPECT_EQ(doc->advice.accessAdvice, 0x1u);
    // An alt with an empty value counts as present, so the missing src is the sole complaint. In
    // the next check datafld makes up for the missing src.
    EXPECT_EQ(checked(make("img", {{"alt", ""}})), Texts{"<img> lacks \"src\" attribute"});
    EXPECT_TRUE(checked(make("img", {{"alt", ""}, {"datafld", "f"}})).empty());

    EXPECT_EQ(checked(make("img", {{"ismap", nullptr}, {"src", "a.gif"}, {"alt", ""}})),
              Texts{"<img> should use client-side image map"});
    // The bits add up over the test: 0x1 is left from the first image without alt, and the ismap
    // without usemap adds 0x8, giving 0x9.
    EXPECT_EQ(doc->advice.accessAdvice, 0x9u);
    EXPECT_TRUE(checked(make("img", {{"ismap", nullptr}, {"usemap", "#m"}, {"src", "a.gif"}, {"alt", ""}})).empty());

    option("alt-text", "picture");
    Node* img = make("img", {{"src", "a.gif"}});
    // With a replacement text configured, the check changes the node as well as reporting: alt is
    // added behind src.
    EXPECT_EQ(checked(img), Texts{"<img> inserting \"alt\" attribute using value \"picture\""});
    EXPECT_EQ(attributes(img), "src=a.gif alt=picture");
}

TEST_F(ElementFixture, AccessibilityChecksTakeOverTheTextAlternatives) {
    option("accessibility-check", "1");
    EXPECT_TRUE(checked(make("img", {{"ismap", nullptr}, {"src", "a.gif"}})).empty());
    EXPECT_EQ(checked(make("area", {})), Texts{"<area> lacks \"href\" attribute"});
    // Under HTML5 a table without summary is silent anyway, so the next expectation tests the
    // option only once the document looks like HTML 4.01.
    looksLikeHtml401();
    EXPECT_TRUE(checked(make("table")).empty());
    EXPECT_EQ(doc->advice.accessAdvice, 0u);
}

TEST_F(ElementFixture, AreasAndLinks) {
    // Two faults give two texts, alt before href, but the advice records the missing alt alone. A
    // nohref without value is enough to stand in for href.
    EXPECT_EQ(checked(make("area")), (Texts{"<area> lacks \"alt\" attribute", "<area> lacks \"href\" attribute"}));
    EXPECT_EQ(doc->advice.accessAdvice, 0x2u);
    EXPECT_TRUE(checked(make("area", {{"alt", "a"}, {"nohref", nullptr}})).empty());

    EXPECT_EQ(checked(make("link", {{"href", "a.css"}})), Texts{"<link> lacks \"rel\" attribute"});
    EXPECT_EQ(checked(make("link", {{"rel", "x"}})), Texts{"<link> lacks \"href\" attribute"});
    // A link's values are not checked, and it narrows no versions.
    doc->lexer->versions = VersionsAtStart;
    Node* link = make("link", {{"href", "a b.css"}, {"itemprop", "p"}, {"onclick", "x"}});
    EXPECT_TRUE(checked(link).empty());
    EXPECT_EQ(attributes(link), "href=a b.css itemprop=p onclick=x");
    EXPECT_EQ(doc->lexer->versions, VersionSet(VersionsAtStart));
}

TEST_F(ElementFixture, TableSummariesByVersion) {
    // The fixture's document looks like HTML5: a summary is obsolete, its absence fine.
    EXPECT_EQ(checked(make("table", {{"summary", "s"}})), Texts{"The summary attribute on the <table> element is obsolete in HTML5"});
    EXPECT_TRUE(checked(make("table")).empty());
    looksLikeHtml401();
    EXPECT_EQ(checked(make("table")), Texts{"<table> lacks \"summary\" attribute"});
    EXPECT_EQ(doc->advice.accessAdvice, 0x4u);
    EXPECT_TRUE(checked(make("table", {{"summary", "s"}})).empty());

    // The same node is checked twice: a border without value stays bare at first and becomes
    // border=1 once XML output is on, since XML has no attributes without values.
    Node* bare = make("table", {{"summary", "s"}, {"border", nullptr}});
    checked(bare);
    EXPECT_EQ(attributes(bare), "summary=s border");
    option("output-xml", "yes");
    checked(bare);
    EXPECT_EQ(attributes(bare), "summary=s border=1");
}

TEST_F(ElementFixture, CaptionAlignmentDecidesVersions) {
    struct Case {
        const char* align;
        VersionSet keeps;  // what the caption's own rule leaves of the versions
        size_t reports;
    };
    // The mixed case of LEFT and Bottom shows that the values are compared without regard to case.
    // An unknown value such as middle is reported once, and the caption's rule then removes no
    // version.
    const Case cases[] = {
        {"LEFT", 0x248 | VersionsVendor, 0},
        {"right", 0x248 | VersionsVendor, 0},
        {"top", ~VersionSet(Html20 | Html32), 0},
        {"Bottom", ~VersionSet(Html20 | Html32), 0},
        {"middle", ~VersionSet(0), 1},
    };
    for (const Case& c : cases) {
        // Checks only take versions away, so without this reset a case would start from what the
        // previous one left.
        doc->lexer->versions = VersionsAtStart;
        Node* caption = make("caption", {{"align", c.align}});
        // The attribute check narrows to the versions of align on caption first.
        VersionSet attrVersions = attrVersionsOn(caption, caption->attributes) | VersionsVendor;
        EXPECT_EQ(checked(caption).size(), c.reports) << c.align;
        // Two rules narrow the set one after the other, hence the intersection of three sets. For
        // top that is the starting set, cut to the versions of align on caption, then without
        // Html20 and Html32.
        EXPECT_EQ(doc->lexer->versions, VersionsAtStart & attrVersions & c.keeps) << c.align;
    }
}

TEST_F(ElementFixture, ThePassVisitsEveryElementBelowAndAfter) {
    Node* div = make("div");
    Node* p = make("p", {}, div);
    make("img", {{"src", "a.gif"}}, p);
    make("area", {{"alt", "a"}}, div);
    Node* after = make("img", {{"alt", "x"}});
    // The parent of the node before is the document's root, so this image is its next sibling and
    // the third child of the root.
    make("img", {{"alt", "x"}}, after->parent);  // a later sibling of the first node
    messages.clear();
    texts.clear();
    // The walk starts at div, goes down through p to its image, on to the area, and then to the
    // two images following div. The texts must come in that document order.
    checkElements(doc, div);
    EXPECT_EQ(texts, (Texts{"<img> lacks \"alt\" attribute", "<area> lacks \"href\" attribute",
                            "<img> lacks \"src\" attribute", "<img> lacks \"src\" attribute"}));
    // Elements without tag get the default attribute checks.
    EXPECT_EQ(checked(make("blah", {{"bgcolor", "ffffff"}})),
              Texts{"<blah> attribute \"bgcolor\" had invalid value \"ffffff\" and has been replaced"});
}
