// Character escaping: which characters become references, by mode, option and encoding.
#include <string>

#include "dictionaries/node_building.h"
#include "encoding/utf.h"
#include "printer/printer_state.h"
#include "printer_fixture.h"

namespace vesk::test {
namespace {

// Feeds characters one at a time to printChar and compares what lands in the printer's line
// buffer, so the choice between a plain character and a reference is tested without printing a
// tree. The tests set options and then call escape, which loads them afresh; an option stays in
// force for the later calls of the same test. Only the last test adds a node to the document,
// because there the doctype decides the answer.
struct EscapingTest : PrinterFixture {
    // The line-buffer contents printChar leaves for the characters, UTF-8 encoded.
    std::string escape(const std::u32string& chars, unsigned mode = ModeNormal) {
        start();
        loadPrintOptions(doc);
        PrinterState* p = doc->printer;
        p->lineLength = p->lineBytes = 0;
        for (char32_t c : chars) printChar(doc, p, uint32_t(c), mode);
        std::string out;
        uint32_t characters = 0;
        // The loop is bounded by bytes but counts characters; b advances only through the pointer
        // takeExtendedUtf8 returns.
        for (const uint8_t* b = p->lineBuffer; b < p->lineBuffer + p->lineBytes; ++characters) {
            uint32_t c;
            b = takeExtendedUtf8(b, &c);
            uint8_t bytes[4];
            int count = 0;
            encodeUtf8(c, bytes, &count);
            out.append(reinterpret_cast<char*>(bytes), size_t(count));
        }
        // The printer's own count must match the decoded one: a reference such as "&eacute;" adds
        // eight characters, while a plain é adds one however many bytes hold it.
        EXPECT_EQ(characters, p->lineLength);
        p->lineLength = p->lineBytes = 0;
        return out;
    }
};

TEST_F(EscapingTest, MarkupCharactersInText) {
    EXPECT_EQ(escape(U"a < b & c > d"), "a &lt; b &amp; c &gt; d");
    EXPECT_EQ(escape(U"\"it's\""), "\"it's\"");
    set(OptQuoteMarks, 1);
    // The apostrophe becomes a number although numeric references are not asked for; the double
    // quote gets its name.
    EXPECT_EQ(escape(U"\"it's\""), "&quot;it&#39;s&quot;");
    set(OptQuoteAmpersand, 0);
    EXPECT_EQ(escape(U"a & b"), "a & b");
}

TEST_F(EscapingTest, AmpersandKeptWhenEntitiesArePreservedOrInWrappableValues) {
    set(OptPreserveEntities, 1);
    // The characters arrive singly, so the ampersand is kept without a look at what follows;
    // escaping it would give "&amp;amp;".
    EXPECT_EQ(escape(U"&amp;"), "&amp;");
    set(OptPreserveEntities, 0);
    EXPECT_EQ(escape(U"&", ModeAttrValue), "&");
    // Adding ModePreformatted to the attribute mode is enough to have the same ampersand escaped.
    EXPECT_EQ(escape(U"&", ModeAttrValue | ModePreformatted), "&amp;");
}

TEST_F(EscapingTest, RawModesWriteEverythingUnchanged) {
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (unsigned mode : {unsigned(ModeComment), unsigned(ModeCData), ModeCData | ModePreformatted}) {
        set(OptOutputEncoding, EncAscii);
        // Comments and CDATA sections have no references, so even characters that ASCII lacks stay
        // as they are.
        EXPECT_EQ(escape(U"if (a < b && c) \u00e9\u00a0", mode), "if (a < b && c) \u00e9\u00a0") << mode;
    }
}

TEST_F(EscapingTest, NonBreakingSpace) {
    EXPECT_EQ(escape(U"\u00a0"), "&nbsp;");
    set(OptNumericEntities, 1);
    EXPECT_EQ(escape(U"\u00a0"), "&#160;");
    set(OptNumericEntities, 0);
    set(OptQuoteNbsp, 0);
    EXPECT_EQ(escape(U"\u00a0"), "\u00a0");
    set(OptOutputEncoding, EncAscii);  // ascii cannot carry it: still a reference
    EXPECT_EQ(escape(U"\u00a0"), "&nbsp;");
    set(OptQuoteNbsp, 1);
    set(OptOutputEncoding, EncRaw);
    // Raw output passes the character through although OptQuoteNbsp is on again.
    EXPECT_EQ(escape(U"\u00a0"), "\u00a0");
}

TEST_F(EscapingTest, SpacesInNoWrapModeAreNonBreaking) {
    EXPECT_EQ(escape(U"a b", ModeNoWrap), "a&nbsp;b");
    // Preformatted text keeps its ordinary space even when wrapping is off.
    EXPECT_EQ(escape(U"a b", ModeNoWrap | ModePreformatted), "a b");
    set(OptNumericEntities, 1);
    EXPECT_EQ(escape(U"a b", ModeNoWrap), "a&#160;b");
}

TEST_F(EscapingTest, ByOutputEncoding) {
    struct Case {
        CharEncoding encoding;
        bool numeric;
        char32_t c;
        const char* want;
    } cases[] = {
        {EncAscii, false, U'\u00e9', "&eacute;"}, {EncAscii, true, U'\u00e9', "&#233;"},
        {EncLatin1, false, U'\u00e9', "\u00e9"},   {EncUtf8, false, U'\u00e9', "\u00e9"},
        {EncLatin1, false, U'\u0080', "&#128;"},   {EncLatin1, false, U'\u009f', "&#159;"},
        {EncLatin1, false, U'\u2014', "&mdash;"},  {EncAscii, false, U'\u2014', "&mdash;"},
        {EncAscii, true, U'\u2014', "&#8212;"},    {EncAscii, false, U'\t', "&#9;"},
        {EncAscii, false, U'\u007f', "&#127;"},    {EncWin1252, false, U'\u2014', "\u2014"},
        {EncUtf16, false, U'\U0001F600', "\U0001F600"}, {EncShiftjis, false, U'\u00e9', "&eacute;"},
        // Big5 and Shift_JIS write their own byte pairs; any other character is a reference.
        {EncBig5, true, U'\u00e9', "&#233;"},      {EncBig5, false, U'\U0001F600', "&#128512;"},
        {EncBig5, false, U'\uA4A4', "\uA4A4"},    {EncShiftjis, false, U'\u00B1', "\u00B1"},
    };
    // Both options are set for every row; otherwise the numeric setting of one row would turn the
    // next row's "&mdash;" into "&#8212;".
    for (const Case& k : cases) {
        set(OptOutputEncoding, k.encoding);
        set(OptNumericEntities, k.numeric);
        EXPECT_EQ(escape(std::u32string(1, k.c)), k.want) << k.encoding << " " << uint32_t(k.c);
    }
}

// A carriage return, a form feed, and a tab where tabs are expanded, are characters the
// reader would not give back as themselves: they are written as references.
TEST_F(EscapingTest, CharactersTheReaderWouldChangeAreReferences) {
    for (unsigned mode : {unsigned(ModeNormal), unsigned(ModePreformatted), unsigned(ModeAttrValue)}) {
        EXPECT_EQ(escape(U"a\rb\fc\td", mode), "a&#13;b&#12;c&#9;d") << mode;
    }
    // In a comment a reference would be read as literal text, so the carriage return stays.
    EXPECT_EQ(escape(U"a\rb", ModeComment), "a\rb");
    set(OptKeepTabs, 1);
    EXPECT_EQ(escape(U"c\td", ModePreformatted), "c\td");
}

TEST_F(EscapingTest, XmlInputUsesNumericReferencesOnly) {
    set(OptInputXml, 1);
    set(OptOutputEncoding, EncAscii);
    EXPECT_EQ(escape(U"\u00e9\u2014"), "&#233;&#8212;");
    EXPECT_EQ(escape(U"a b", ModeNoWrap), "a&#160;b");
}

// XHTML output without a DTD (the HTML5 form) knows only the five predefined entities.
TEST_F(EscapingTest, XmlOutputWithoutDtdUsesNumericReferences) {
    set(OptOutputXhtml, 1);
    set(OptOutputEncoding, EncAscii);
    EXPECT_EQ(escape(U"\u00a0\u00e9 <&>"), "&#160;&#233; &lt;&amp;&gt;");

    // The options stay the same from here on; only the doctype turns "&#160;" into "&nbsp;". It
    // has to be in the tree before escape is called again.
    Node* doctype = newNode(doc->treeAllocator, doc->lexer);  // a doctype naming a DTD
    doctype->kind = DocTypeNode;
    addAttribute(doc, doctype, "PUBLIC", "-//W3C//DTD XHTML 1.0 Strict//EN");
    insertAtEnd(asNode(doc), doctype);
    EXPECT_EQ(escape(U"\u00a0\u00e9"), "&nbsp;&eacute;");
}

}  // namespace
}  // namespace vesk::test
