// The XML printer and the special sections both printers share.
#include <string>

#include "dictionaries/node_building.h"
#include "printer_fixture.h"

namespace vesk::test {
namespace {

struct XmlPrinterTest : PrinterFixture {
    void SetUp() override {
        PrinterFixture::SetUp();
        set(OptInputXml, 1);  // the read turns on output-xml; elements get the generic entry
        set(OptIndent, TriYes);  // otherwise the read sets indent-spaces to 0
    }
    Node* node(Node* parent, NodeKind kind, const char* text) { return PrinterFixture::text(parent, text, strlen(text), kind); }
};

TEST_F(XmlPrinterTest, ElementContentIsIndented) {
    set(OptIndentSpaces, 3);
    build("<a><b>x</b><c/></a>");
    EXPECT_EQ(print(), "<a>\n   <b>x</b>\n   <c />\n</a>\n");
}

TEST_F(XmlPrinterTest, MixedContentStaysOnItsLine) {
    build("<a><f>t <g/> u <h><i>v</i></h> w<!-- c --></f></a>");
    EXPECT_EQ(print(), "<a>\n  <f>t <g /> u <h><i>v</i></h> w<!-- c --></f>\n</a>\n");
}

// Nothing is added inside an element that keeps its white space: a line end after its
// start tag would become part of its content.
TEST_F(XmlPrinterTest, PreservedWhiteSpaceIsKeptExactly) {
    set(OptWrap, 10);
    build("<a><d xml:space=\"preserve\"><e>y</e>  z  one two three four</d></a>");
    EXPECT_EQ(print(), "<a>\n  <d xml:space=\"preserve\"><e>y</e>  z  one two three four</d>\n</a>\n");
}

TEST_F(XmlPrinterTest, PreKeepsItsWhiteSpaceInXmlOutput) {
    set(OptInputXml, 0);
    set(OptOutputXml, 1);
    build("<div><pre><b>q</b>  r</pre></div>");
    EXPECT_EQ(print(), "<div>\n  <pre><b>q</b>  r</pre>\n</div>\n");
}

TEST_F(XmlPrinterTest, AddXmlSpace) {
    set(OptInputXml, 0);
    set(OptOutputXml, 1);
    set(OptAddXmlSpace, 1);
    build("<div><pre>x</pre><p>y</p></div>");
    EXPECT_EQ(print(), "<div>\n  <pre xml:space=\"preserve\">x</pre>\n  <p>y</p>\n</div>\n");
}

TEST_F(XmlPrinterTest, XmlDeclarationPrintsItsThreeAttributesInOrder) {
    set(OptUppercaseAttributes, UpperAttrYes);
    build("<a/>");
    Node* decl = node(asNode(doc), XmlDeclNode, "");
    removeNode(decl);
    insertAtStart(asNode(doc), decl);
    addAttribute(doc, decl, "standalone", "yes");
    addAttribute(doc, decl, "other", "1");
    addAttribute(doc, decl, "encoding", "utf-8");
    addAttribute(doc, decl, "version", "1.0");
    EXPECT_EQ(print(), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<a />\n");
}

TEST_F(XmlPrinterTest, BooleanAttributeWithoutValueGetsItsName) {
    set(OptInputXml, 0);
    set(OptOutputXml, 1);
    build("<form><input checked class></form>");
    EXPECT_EQ(print(), "<form>\n  <input checked=\"checked\" class=\"\" />\n</form>\n");
}

TEST_F(XmlPrinterTest, CDataAtColumnZeroUnlessIndentCData) {
    build("<a><b><![CDATA[x < y]]></b></a>");
    EXPECT_EQ(print(), "<a>\n  <b>\n<![CDATA[x < y]]>\n  </b>\n</a>\n");
    set(OptIndentCdata, 1);
    EXPECT_EQ(print(), "<a>\n  <b>\n    <![CDATA[x < y]]>\n  </b>\n</a>\n");
}

TEST_F(XmlPrinterTest, ProcessingInstructionClosing) {
    set(OptInputXml, 0);
    build("<?php echo 1; ?><p>x</p>");
    Node* pi = asNode(doc)->firstChild;
    pi->closed = false;
    EXPECT_EQ(printNode(pi), "<?php echo 1; >\n");
    set(OptOutputXhtml, 1);
    EXPECT_EQ(printNode(pi), "<?php echo 1; ?>\n");
}

TEST_F(XmlPrinterTest, ServerCodeAndSections) {
    set(OptInputXml, 0);
    set(OptIndent, TriNo);
    build("<div></div>");
    Node* div = asNode(doc)->firstChild;
    node(div, AspNode, " if a < b ");
    node(div, JsteNode, " j ");
    node(div, PhpNode, "php echo '&'; ");
    node(div, SectionNode, "if IE");
    EXPECT_EQ(print(), "<div><% if a < b %><# j #><?php echo '&'; ?><![if IE]></div>\n");
}

// wrap-asp on and wrap-jste off: ASP sections are not broken, JSTE sections may be.
TEST_F(XmlPrinterTest, ServerCodeWrapping) {
    set(OptInputXml, 0);
    set(OptIndent, TriNo);
    set(OptWrap, 12);
    set(OptWrapJste, 0);
    build("<div></div>");
    Node* div = asNode(doc)->firstChild;
    for (NodeKind kind : {AspNode, JsteNode}) {
        Node* p = element(div, "p");
        node(p, TextNode, "aa bb cc");
        node(p, kind, "=1\n2");
    }
    // The line end inside the section writes the line out: whole for ASP, broken at the
    // earlier wrap point for JSTE.
    EXPECT_EQ(print(), "<div>\n<p>aa bb cc<%=1\n2%></p>\n<p>aa bb\ncc<#=1\n2#></p>\n</div>\n");
}

}  // namespace
}  // namespace vesk::test
