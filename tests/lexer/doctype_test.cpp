/*
 * Checks how a doctype is recognised, weighed against the versions the markup still allows, and
 * rewritten, and then how the generator meta is added to the head. Nothing is parsed: a fixture
 * makes a document with a bare lexer, and the tests build nodes by hand and set
 * lexer->doctypeVersion (the declared version) and lexer->versions (the remaining candidates)
 * themselves. The functions under test combine these two fields with the options and leave their
 * results in the tree, in versionEmitted and in the options. All of that belongs to one document
 * per test, so the table-driven tests set their inputs again in each round.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dictionaries/node_building.h"
#include "lexer/doctype.h"
#include "lexer/lexer.h"
#include "tree/attr_ids.h"
#include "tree/document_record.h"
#include "tree/tag_ids.h"
#include "vesk/vesk.h"

using namespace vesk;

namespace {

// The lexer is attached by hand because no input is read. The functions under test keep their
// version state in it, so it has to exist before the first call.
struct DoctypeFixture : testing::Test {
    Document* doc = nullptr;
    void SetUp() override {
        doc = createDocument();
        doc->lexer = newLexer(doc);
    }
    void TearDown() override { releaseDocument(doc); }

    // A null fpi or si leaves that attribute out altogether: addDoctype("html", nullptr) stands
    // for the short HTML5 form. The root name is copied with its terminator into the document's
    // allocator, so the node never points at the caller's literal. The node goes in as the first
    // child, ahead of an html element already there.
    Node* addDoctype(const char* root, const char* fpi, const char* si = nullptr) {
        Node* node = newNode(doc->treeAllocator, doc->lexer);
        node->kind = DocTypeNode;
        node->element = static_cast<char*>(allocate(doc->allocator, strlen(root) + 1));
        strcpy(node->element, root);
        if (fpi) addAttribute(doc, node, "PUBLIC", fpi);
        if (si) addAttribute(doc, node, "SYSTEM", si);
        insertAtStart(asNode(doc), node);
        return node;
    }
    // Null has two meanings, no doctype at all or a doctype without PUBLIC. A test that must tell
    // them apart also has to call findDocType.
    const char* publicId() {
        Node* node = findDocType(doc);
        Attribute* attr = node ? getAttrByName(node, "PUBLIC") : nullptr;
        return attr ? attr->value : nullptr;
    }
};

}  // namespace

TEST(DoctypeTable, LookupsTakeTheFirstRowOfAVersion) {
    // The identifier is found although its case differs from the table's spelling.
    EXPECT_EQ(versionFromFpi("-//w3c//dtd html 4.01//en"), VersionSet(Html401Strict));
    EXPECT_EQ(versionFromFpi("-//IETF//DTD HTML//EN"), VersionSet(Html20));
    // HTML 4.01 Strict is identified by the text without the word Strict, as in the first lookup,
    // so this plausible spelling matches no row and gives the empty set.
    EXPECT_EQ(versionFromFpi("-//W3C//DTD HTML 4.01 Strict//EN"), 0u);
    EXPECT_EQ(versionFromFpi(nullptr), 0u);
    // Lookups do not round-trip: two lines up, "DTD HTML//EN" also gives Html20, but going back
    // from Html20 gives the "HTML 2.0" identifier.
    EXPECT_STREQ(fpiForVersion(Html20), "-//IETF//DTD HTML 2.0//EN");
    EXPECT_STREQ(fpiForVersion(Html32), "-//W3C//DTD HTML 3.2//EN");
    EXPECT_STREQ(siForVersion(Xhtml11), "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd");
    // HTML5 has no system identifier, so null is a regular answer that callers must expect.
    EXPECT_EQ(siForVersion(Html5), nullptr);
    EXPECT_STREQ(nameForVersion(Xhtml5), "XHTML5");
    EXPECT_EQ(nameForVersion(0), nullptr);
    EXPECT_EQ(numberForVersion(Html401Frameset), 401);
}

TEST_F(DoctypeFixture, GivenVersionNormalisesTheIdentifier) {
    Node* strict = addDoctype("HTML", "-//w3c//dtd html 4.01//en");
    EXPECT_EQ(findGivenVersion(doc, strict), VersionSet(Html401Strict));
    // The lower-case identifier in the tree has been replaced by the table's spelling, so the
    // lookup changes the node as well as returning a version.
    EXPECT_STREQ(publicId(), "-//W3C//DTD HTML 4.01//EN");
    EXPECT_FALSE(doc->lexer->isXhtml);

    // Each doctype is discarded before the next is added, so the document holds one at a time.
    discardElement(doc, strict);
    Node* html5 = addDoctype("html", nullptr);
    EXPECT_EQ(findGivenVersion(doc, html5), VersionSet(VersionsHtml5));
    discardElement(doc, html5);
    Node* upper = addDoctype("HTML", nullptr);  // the short form needs the lower-case root name
    EXPECT_EQ(findGivenVersion(doc, upper), 0u);
    discardElement(doc, upper);

    // This case comes last because recognising an XHTML identifier has lasting effects: it sets
    // isXhtml and switches on both the XHTML and the XML output option for the document.
    Node* xhtml = addDoctype("html", "-//W3C//DTD XHTML 1.0 Strict//EN");
    EXPECT_EQ(findGivenVersion(doc, xhtml), VersionSet(Xhtml10Strict));
    EXPECT_TRUE(doc->lexer->isXhtml);
    EXPECT_EQ(getOptionValue(doc, OptOutputXhtml), 1u);
    EXPECT_EQ(getOptionValue(doc, OptOutputXml), 1u);
}

TEST_F(DoctypeFixture, AnUnknownPublicIdentifierIsKeptAsWritten) {
    Node* own = addDoctype("html", "-//Acme//DTD Widget 1.0//EN", "widget.dtd");
    EXPECT_EQ(findGivenVersion(doc, own), 0u);
    EXPECT_STREQ(publicId(), "-//Acme//DTD Widget 1.0//EN");
    EXPECT_FALSE(doc->lexer->isXhtml);
    // A user doctype in HTML output is left alone, identifier and all.
    doc->lexer->doctypeVersion = 0;
    setOptionValue(doc, OptDoctypeMode, DoctypeUser);
    // The result is true even though nothing is rewritten: in this mode an unknown doctype counts
    // as success.
    EXPECT_TRUE(fixHtmlDocType(doc));
    EXPECT_STREQ(publicId(), "-//Acme//DTD Widget 1.0//EN");
    EXPECT_STREQ(getAttrByName(findDocType(doc), "SYSTEM")->value, "widget.dtd");
}

TEST_F(DoctypeFixture, ApparentVersion) {
    // Version sets are bit masks. An expected value of 0 means that no version fits both the
    // declaration and the candidates.
    struct Case {
        VersionSet declared, candidates;
        bool xhtmlOutput;
        int mode;
        VersionSet expected;
    } cases[] = {
        {0, VersionsAtStart, false, DoctypeAuto, Html5},               // no doctype: HTML5
        {VersionsHtml5, VersionsAtStart, false, DoctypeAuto, Html5},   // the short doctype
        {0, VersionsAtStart, true, DoctypeAuto, Xhtml5},
        {Html401Strict, 0x61fff & ~VersionSet(0x124 | 0x490), false, DoctypeAuto, Html401Transitional},
        {Html401Strict, VersionsVendor, false, DoctypeAuto, 0},        // proprietary markup only
        {Html401Strict, Html32 | Html20 | VersionsVendor, false, DoctypeAuto, 0},  // restricted to 4.0 and up
        {Html32, Html32 | Html20, false, DoctypeAuto, Html32},     // 3.2 scores better than 2.0
        {0, Html32 | Html20, false, DoctypeStrict, Html5},             // no doctype wins before the scan
        {Xhtml10Strict, VersionsAtStart, true, DoctypeAuto, Xhtml10Strict},
    };
    // Both lexer fields and both options are assigned in every round, so no row depends on the one
    // before it.
    for (const Case& c : cases) {
        doc->lexer->doctypeVersion = c.declared;
        doc->lexer->versions = c.candidates;
        setOptionValue(doc, OptOutputXml, c.xhtmlOutput);
        setOptionValue(doc, OptDoctypeMode, uint64_t(c.mode));
        // Shown in hexadecimal on failure, because the values are sets of bits.
        EXPECT_EQ(apparentVersion(doc), c.expected) << std::hex << c.declared << " " << c.candidates;
    }
}

TEST_F(DoctypeFixture, HtmlRepairRewritesToTheBestCandidate) {
    // An HTML 4.01 Strict document that used center: Strict and Frameset are gone.
    addDoctype("HTML", "-//W3C//DTD HTML 4.01//EN", "http://www.w3.org/TR/html4/strict.dtd");
    // Set by hand, since findGivenVersion is not called here and adding the node alone records no
    // version.
    doc->lexer->doctypeVersion = Html401Strict;
    // The mask 0x124 | 0x490 is 0x5b4, so the candidates that remain are 0x61a4b. The declared
    // Strict is no longer among them, which forces the change to Transitional.
    doc->lexer->versions = 0x61fff & ~VersionSet(0x124 | 0x490);
    EXPECT_TRUE(fixHtmlDocType(doc));
    EXPECT_EQ(doc->lexer->versionEmitted, VersionSet(Html401Transitional));
    // The root name was written as "HTML"; the repair lower-cases it along with replacing both
    // identifiers.
    EXPECT_STREQ(findDocType(doc)->element, "html");
    EXPECT_STREQ(publicId(), "-//W3C//DTD HTML 4.01 Transitional//EN");
    EXPECT_STREQ(getAttrByName(findDocType(doc), "SYSTEM")->value, "http://www.w3.org/TR/html4/loose.dtd");
    EXPECT_FALSE(needsSystemId(doc));
    EXPECT_STREQ(apparentVersionName(doc), "HTML 4.01 Transitional");
}

TEST_F(DoctypeFixture, HtmlRepairByMode) {
    struct Case {
        int mode;
        const char* expectedFpi;
        bool expectDoctype;
    } cases[] = {
        {DoctypeHtml5, nullptr, true},
        {DoctypeOmit, nullptr, false},
        {DoctypeStrict, "-//W3C//DTD HTML 4.01//EN", true},
        {DoctypeLoose, "-//W3C//DTD HTML 4.01 Transitional//EN", true},
        {DoctypeAuto, nullptr, true},  // no doctype was declared: HTML5
    };
    for (const Case& c : cases) {
        // Frees the tree under the document's own root node, so the doctype made for the previous
        // row cannot satisfy this one. The document itself stays in use.
        freeNode(doc, asNode(doc));
        doc->lexer->doctypeVersion = 0;
        doc->lexer->versions = VersionsAtStart;
        setOptionValue(doc, OptDoctypeMode, uint64_t(c.mode));
        fixHtmlDocType(doc);
        // DoctypeOmit and DoctypeHtml5 both leave publicId() null; only this check separates no
        // doctype from a short one.
        EXPECT_EQ(findDocType(doc) != nullptr, c.expectDoctype) << c.mode;
        if (c.expectedFpi)
            EXPECT_STREQ(publicId(), c.expectedFpi);
        else
            EXPECT_EQ(publicId(), nullptr) << c.mode;
    }
}

// All rows declare Transitional, yet the candidates decide. Strict is taken while it is possible,
// then Frameset, and Transitional only when both are ruled out. The last row offers just Xhtml11
// and Html5 and gets XHTML 1.1.
TEST_F(DoctypeFixture, XhtmlRepairByCandidates) {
    struct Case {
        VersionSet candidates;
        const char* expectedFpi;
        VersionSet emitted;
    } cases[] = {
        {VersionsAtStart, "-//W3C//DTD XHTML 1.0 Strict//EN", Xhtml10Strict},
        {VersionsAtStart & ~VersionSet(VersionsStrict), "-//W3C//DTD XHTML 1.0 Frameset//EN", Xhtml10Frameset},
        {VersionsAtStart & ~VersionSet(VersionsStrict | VersionsFrameset), "-//W3C//DTD XHTML 1.0 Transitional//EN",
         Xhtml10Transitional},
        {Xhtml11 | Html5, "-//W3C//DTD XHTML 1.1//EN", Xhtml11},
    };
    for (const Case& c : cases) {
        freeNode(doc, asNode(doc));
        addDoctype("HTML", "-//W3C//DTD XHTML 1.0 Transitional//EN");
        doc->lexer->doctypeVersion = Xhtml10Transitional;
        doc->lexer->versions = c.candidates;
        setOptionValue(doc, OptDoctypeMode, DoctypeAuto);
        EXPECT_TRUE(fixXhtmlDocType(doc));
        EXPECT_STREQ(publicId(), c.expectedFpi);
        EXPECT_EQ(doc->lexer->versionEmitted, c.emitted);
    }
}

namespace {

// Adds the html and head elements by hand, because the generator meta is looked for and inserted
// in the head. The base SetUp must run first: it creates the document and lexer that inferElement
// works with.
struct GeneratorFixture : DoctypeFixture {
    Node* head = nullptr;
    void SetUp() override {
        DoctypeFixture::SetUp();
        Node* html = inferElement(doc, TagHtml);
        insertAtEnd(asNode(doc), html);
        head = inferElement(doc, TagHead);
        insertAtEnd(html, head);
    }
    // Attribute names are passed as written, so that a test can vary their case. The node is
    // appended, which lets a mark inserted at the front be told apart from it.
    Node* meta(const char* nameAttr, const char* name, const char* contentAttr, const char* content) {
        Node* node = inferElement(doc, TagMeta);
        addAttribute(doc, node, nameAttr, name);
        addAttribute(doc, node, contentAttr, content);
        insertAtEnd(head, node);
        return node;
    }
    // The attribute is found by its id, but the value is compared exactly: a meta named
    // "Generator" is not counted.
    int generators() {
        int n = 0;
        for (Node* node = head->firstChild; node; node = node->next) {
            Attribute* name = getAttrById(node, AttrName);
            n += name && name->value && strcmp(name->value, "generator") == 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(GeneratorFixture, AnEarlierMarkIsUpdatedInPlace) {
    struct Case {
        const char *nameAttr, *name, *contentAttr, *content;
    } cases[] = {
        {"name", "generator", "content", "HTML Vesk for HTML5 version 5.0"},
        {"name", "Generator", "content", "html vesk 1.0"},  // any case, in name and content
        {"NAME", "generator", "CONTENT", "HTML VESK"},      // attribute names as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameAttr + std::string(" ") + c.content);
        // Head has no child in the first round, so freeNode is given null. Both links are cleared
        // by hand so that head does not keep pointing at a freed node.
        freeNode(doc, head->firstChild);
        head->firstChild = head->lastChild = nullptr;
        Node* old = meta(c.nameAttr, c.name, c.contentAttr, c.content);
        EXPECT_FALSE(addGeneratorMeta(doc));
        // First and last child are both the old node, so it was neither replaced nor given a
        // sibling.
        EXPECT_EQ(head->firstChild, old);
        EXPECT_EQ(head->lastChild, old);
        // The 24 characters are exactly the length of this prefix; whatever follows it is left
        // unchecked.
        EXPECT_EQ(strncmp(getAttrById(old, AttrContent)->value, "HTML Vesk for HTML5 for ", 24), 0);
    }
}

TEST_F(GeneratorFixture, OtherwiseAMarkIsAddedFirstInHead) {
    meta("name", "generator", "content", "Some Editor 2.0");  // another program's mark stays
    EXPECT_TRUE(addGeneratorMeta(doc));
    EXPECT_EQ(generators(), 2);
    Node* added = head->firstChild;
    EXPECT_TRUE(added->implicit);
    EXPECT_EQ(strncmp(getAttrByName(added, "content")->value, "HTML Vesk for HTML5 for ", 24), 0);
    EXPECT_STREQ(getAttrByName(head->lastChild, "content")->value, "Some Editor 2.0");
    EXPECT_FALSE(addGeneratorMeta(doc));  // a second run updates the mark it added
    EXPECT_EQ(generators(), 2);

    // The head is emptied so that a mark added in spite of the accessibility option would show up
    // as its first child.
    freeNode(doc, head->firstChild);
    head->firstChild = head->lastChild = nullptr;
    setOptionValue(doc, OptAccessibilityCheck, 1);
    EXPECT_FALSE(addGeneratorMeta(doc));
    EXPECT_EQ(head->firstChild, nullptr);
}
