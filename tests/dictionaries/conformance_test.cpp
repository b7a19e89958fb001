/*
 * Runs the two tree walks that report markup unfit for the version being written: one for what
 * HTML5 removed, the other for proprietary markup and, under strict-tags-attributes, for markup
 * outside the version. Tests fill the body with make, choose options and a version, and compare
 * the complete ordered list of message texts. Both walks can also change the tree, by replacing
 * elements or dropping attributes, so some tests look at the nodes again afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionaries/conformance.h"
#include "dictionaries/dictionary_fixture.h"
#include "dictionaries/node_building.h"
#include "tree/anchors.h"

using namespace vesk;
using vesk::testing_support::DictionaryFixture;

namespace {

struct ConformanceFixture : DictionaryFixture {
    Node* html = nullptr;
    Node* body = nullptr;

    void SetUp() override {
        // Has to come first, since the elements and the version below need the document that the
        // base fixture provides.
        DictionaryFixture::SetUp();
        html = element("html");
        body = element("body", html);
        writtenAs(Html5);
    }
    void writtenAs(VersionSet version) { doc->lexer->versionEmitted = version; }
    // An element in the body.
    Node* make(const char* name, std::initializer_list<std::pair<const char*, const char*>> attrs = {}) {
        // New elements go into the body in the order of the calls, which is also the order in
        // which their messages are expected.
        return element(name, attrs, body);
    }
    using Texts = std::vector<std::string>;
    Texts html5Walk() {
        // Messages of an earlier walk are dropped, so a test can walk several times and see the
        // latest result alone. The tree is not reset: elements made before are met again.
        texts.clear();
        checkHtml5Conformance(doc, html);
        return texts;
    }
    Texts versionWalk() {
        texts.clear();
        checkVersionConformance(doc, html);
        return texts;
    }
};

}  // namespace

TEST_F(ConformanceFixture, Html5ReportsWhatItRemoved) {
    addAttribute(doc, body, "bgcolor", "white");
    addAttribute(doc, body, "text", "black");
    make("center");
    make("p", {{"align", "left"}});
    make("font", {{"color", "red"}});
    make("acronym");
    make("nextid");   // no HTML5 version at all
    make("marquee");  // proprietary: the version walk's business
    make("section");
    // Messages follow document order, so those for the body's own attributes come first. A removed
    // element gets a single message: font is named once and its color attribute is not listed
    // separately.
    EXPECT_EQ(html5Walk(), (Texts{"<body> attribute \"bgcolor\" not allowed for HTML5",
                                  "<body> attribute \"text\" not allowed for HTML5",
                                  "<center> element removed from HTML5",
                                  "<p> attribute \"align\" not allowed for HTML5",
                                  "<font> element removed from HTML5",
                                  "<acronym> element removed from HTML5",
                                  "<nextid> element removed from HTML5"}));
    // Under strict-tags-attributes the version walk reports instead.
    option("strict-tags-attributes", "yes");
    // The same tree as before now gives nothing, so this walk and the version walk do not report
    // the same markup twice.
    EXPECT_TRUE(html5Walk().empty());
}

TEST_F(ConformanceFixture, CleanGivesObsoleteElementsTheirModernForm) {
    option("clean", "yes");
    Node* tt = make("tt");
    // Already has a style, so the replacement's declaration must be added after it instead of
    // taking its place.
    Node* big = make("big", {{"style", "color: red"}});
    Node* strike = make("strike");
    Node* acronym = make("acronym", {{"title", "t"}});
    Node* applet = make("applet");
    // Has no modern form to be turned into here, so even with clean it stays as it is and is
    // reported as removed.
    Node* center = make("center");
    EXPECT_EQ(html5Walk(), (Texts{"replacing obsolete element <tt> with <span>",
                                  "replacing obsolete element <big> with <span>",
                                  "replacing obsolete element <strike> with <span>",
                                  "replacing obsolete element <acronym> with <abbr>",
                                  "replacing obsolete element <applet> with <object>",
                                  "<center> element removed from HTML5"}));
    // Elements are changed in place: the pointers taken before the walk are still valid and show
    // the new name.
    EXPECT_STREQ(tt->element, "span");
    EXPECT_EQ(attributes(tt), "style=font-family: monospace");
    EXPECT_EQ(attributes(big), "style=color: red; font-size: larger");
    EXPECT_EQ(attributes(strike), "style=text-decoration: line-through");
    EXPECT_EQ(attributes(acronym), "title=t");
    EXPECT_STREQ(acronym->element, "abbr");
    EXPECT_STREQ(applet->element, "object");
    EXPECT_STREQ(center->element, "center");
}

TEST_F(ConformanceFixture, ProprietaryElementsAndTheirAdvice) {
    make("marquee");
    make("spacer");
    make("nobr");
    make("layer");
    EXPECT_EQ(versionWalk(), (Texts{"<marquee> is not approved by W3C", "<spacer> is not approved by W3C",
                                    "<nobr> is not approved by W3C", "<layer> is not approved by W3C"}));
    EXPECT_EQ(doc->advice.layoutAdvice, 0x7u);
    // clean keeps nobr and wbr on purpose; the advice stands.
    option("clean", "yes");
    // Cleared so that the second walk has to set the bits itself; otherwise those of the first
    // would satisfy the check.
    doc->advice.layoutAdvice = 0;
    // Three of the four remain, because the nobr that clean keeps is no longer reported.
    EXPECT_EQ(versionWalk().size(), 3u);
    EXPECT_EQ(doc->advice.layoutAdvice, 0x7u);
}

TEST_F(ConformanceFixture, CustomElementsBelongToHtml5) {
    option("custom-tags", "blocklevel");
    make("my-widget");
    EXPECT_TRUE(versionWalk().empty());
    writtenAs(Html401Transitional);
    // The node is the same; the change of version alone turns it from a valid custom element into
    // a proprietary one.
    EXPECT_EQ(versionWalk(), Texts{"<my-widget> is not approved by W3C"});
}

TEST_F(ConformanceFixture, StrictTagsAndAttributesReportMarkupOutsideTheVersion) {
    option("strict-tags-attributes", "yes");
    make("center");
    make("p", {{"align", "left"}, {"data-x", "1"}});
    EXPECT_EQ(versionWalk(), (Texts{"<center> element not available in HTML5",
                                    "<p> attribute \"align\" not allowed for HTML5"}));
    EXPECT_EQ(doc->counters.errors, 2u);  // HTML5 makes them errors

    // A Transitional version makes them warnings; data- is outside every older version.
    writtenAs(Html401Transitional);
    // The counter runs on over all walks, so the second part compares with a snapshot and not with
    // zero.
    uint32_t errors = doc->counters.errors;
    make("frame");
    // center and align are still in the tree but belong to Transitional, so they fall silent,
    // while data-x, accepted under HTML5, is now reported.
    EXPECT_EQ(versionWalk(), (Texts{"<p> attribute \"data-x\" not allowed for HTML 4.01 Transitional",
                                    "<frame> element not available in HTML 4.01 Transitional"}));
    EXPECT_EQ(doc->counters.errors, errors);
}

TEST_F(ConformanceFixture, WithoutAVersionNothingIsOutsideIt) {
    // A user's doctype leaves the version written unknown.
    option("strict-tags-attributes", "yes");
    // Zero means no known version, so there is nothing to measure center or align against, even
    // with the strict option on.
    writtenAs(0);
    make("p", {{"align", "left"}});
    make("center");
    EXPECT_TRUE(versionWalk().empty());
}

TEST_F(ConformanceFixture, ProprietaryAttributesAreReportedAndDroppedOnRequest) {
    Node* td = make("td", {{"background", "x.gif"}, {"wdfield", "1"}, {"class", "c"}});
    EXPECT_EQ(versionWalk(), (Texts{"<td> proprietary attribute \"background\"", "<td> proprietary attribute \"wdfield\""}));
    option("warn-proprietary-attributes", "no");
    EXPECT_TRUE(versionWalk().empty());
    // The warnings are still off here: dropping does not depend on reporting, and the two
    // attributes go without a message.
    option("drop-proprietary-attributes", "yes");
    EXPECT_TRUE(versionWalk().empty());
    EXPECT_EQ(attributes(td), "class=c");
}

TEST_F(ConformanceFixture, DroppingKeepsServerCodeAndTheAnchorTableSound) {
    option("drop-proprietary-attributes", "yes");
    option("strict-tags-attributes", "yes");
    Node* img = make("img", {{"src", "a.gif"}, {"alt", ""}, {"name", "n"}});
    // Server code in place of an attribute has no name and no entry: it is never judged.
    Attribute* code = newAttribute(doc, nullptr, nullptr, 0);
    code->serverCode = newNodeOfKind(doc, PhpNode);
    appendAttribute(img, code);
    // Registers the image under its name, so the table holds an entry that depends on the
    // attribute about to be dropped.
    addAnchor(doc, "n", img, true);
    versionWalk();
    // The empty alt prints as alt= and the nameless server code as a question mark; both survive,
    // and only name is gone.
    EXPECT_EQ(attributes(img), "src=a.gif alt= ?");  // name is not in HTML5's img
    // Dropping name must also take the entry out of the anchor table, or n would still lead to an
    // element that no longer carries it.
    EXPECT_EQ(getAnchorNode(doc, "n", true), nullptr);
}
