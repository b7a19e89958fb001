// Character references read from the input: the text each leaves in the buffer, the
// messages it reports and how it narrows the document's versions.
#include "entity_fixture.h"

namespace vesk::test {
namespace {

using Setup = void (*)(Document*);

void none(Document*) {}
void html401(Document* doc) { doc->lexer->doctypeVersion = Html401Strict; }
void noNcr(Document* doc) { setOptionValue(doc, OptNcr, 0); }
void bareAmpersand(Document* doc) { setOptionValue(doc, OptQuoteAmpersand, 0); }
void preserve(Document* doc) { setOptionValue(doc, OptPreserveEntities, 1); }
void xmlInput(Document* doc) { setOptionValue(doc, OptInputXml, 1); }
void html401Xhtml(Document* doc) {
    html401(doc);
    setOptionValue(doc, OptOutputXhtml, 1);
}

std::string tail(uint32_t lead) {  // BAD_SURROGATE_TAIL for a lead
    char text[160];
    snprintf(text, sizeof text,
             "BAD_SURROGATE_TAIL: Leading (High) surrogate pair U+%04X, with no trailing (Low) entity, "
             "replaced with U+FFFD.",
             lead);
    return text;
}
std::string unknown(const char* ref) { return std::string("UNKNOWN_ENTITY: unescaped & or unknown entity \"") + ref + "\""; }
std::string noSemicolon(const char* ref) { return std::string("MISSING_SEMICOLON: entity \"") + ref + "\" doesn't end in ';'"; }
const std::string Unescaped = "UNESCAPED_AMPERSAND: unescaped & which should be written as &amp;";
const std::string Fffd = "\xEF\xBF\xBD";

struct RefCase {
    const char* input;
    LexMode mode;
    Setup setup;
    std::string text;
    std::vector<std::string> messages;
    VersionSet versions;  // the lexer's versions afterwards; 0 = not checked
};

const std::vector<RefCase>& cases() {
    static const std::vector<RefCase> all = {
        // Named references, with and without ';'.
        {"&amp;", LexMixed, none, "&", {}, 0x6ffff},
        {"&amp;", LexMixed, bareAmpersand, "&amp;", {}, 0},
        {"&#38;", LexMixed, bareAmpersand, "&amp;", {}, 0},
        {"&amp x", LexMixed, bareAmpersand, "&amp; x", {noSemicolon("&amp")}, 0},
        {"&copy", LexMixed, none, "\xC2\xA9", {noSemicolon("&copy")}, 0},
        // Without ';' only the old names: a longer name that is no reference stands for
        // its longest beginning that is one, followed by text.
        {"&copy2", LexMixed, none, "\xC2\xA9" "2", {noSemicolon("&copy")}, 0},
        {"format&sup1.", LexMixed, none, "format\xC2\xB9.", {noSemicolon("&sup1")}, 0},
        {"&pound_x", LexMixed, none, "\xC2\xA3_x", {noSemicolon("&pound")}, 0},
        {"&notit;", LexMixed, none, "\xC2\xACit;", {noSemicolon("&not")}, 0},
        {"&notin;", LexMixed, none, "\xE2\x88\x89", {}, 0},
        {"&ampx&lt3", LexMixed, none, "&x<3", {noSemicolon("&amp"), noSemicolon("&lt")}, 0},
        {"&num &colon", LexMixed, none, "&num &colon", {unknown("&num"), unknown("&colon")}, 0},
        {"&numbers", LexMixed, none, "&numbers", {unknown("&numbers")}, 0},
        {"&REG &COPYx", LexMixed, none, "\xC2\xAE \xC2\xA9x", {noSemicolon("&REG"), noSemicolon("&COPY")}, 0},
        {"&notit;", LexMixed, preserve, "&not;it;", {noSemicolon("&not")}, 0},
        {"&hellip", LexMixed, none, "&hellip", {unknown("&hellip")}, VersionsAtStart},
        {"&hellip;x", LexMixed, none, "\xE2\x80\xA6x", {}, 0x6fffc},
        {"&Copy;", LexMixed, none, "&Copy;", {unknown("&Copy")}, VersionsAtStart},
        {"&COPY;", LexMixed, none, "\xC2\xA9", {}, 0x6e000},
        {"&RightArrow;", LexMixed, none, "\xE2\x86\x92", {}, 0x6e000},
        {"&rarr;", LexMixed, none, "\xE2\x86\x92", {}, 0x6fffc},
        {"&zopf;", LexMixed, none, "\xF0\x9D\x95\xAB", {}, 0x6e000},
        {"AT&T x", LexMixed, none, "AT&T x", {unknown("&T")}, 0},
        {"&a.b-c:d_e;", LexMixed, none, "&a.b-c:d_e;", {unknown("&a.b-c:d_e")}, 0},
        {"&nbsp;", LexMixed, none, "\xC2\xA0", {}, 0},
        {"&nbsp;", LexPreformatted, none, " ", {}, 0},
        // Names that stand for two code points: only with ';', like every name past Latin-1.
        {"&NotEqualTilde;x", LexMixed, none, "\xE2\x89\x82\xCC\xB8x", {}, 0x6e000},
        {"&acE;", LexMixed, none, "\xE2\x88\xBE\xCC\xB3", {}, 0x6e000},
        {"&fjlig;", LexMixed, none, "fj", {}, 0x6e000},
        {"&NotEqualTilde x", LexMixed, none, "&NotEqualTilde x", {unknown("&NotEqualTilde")}, VersionsAtStart},
        {"&acE;", LexMixed, preserve, "&acE;", {}, 0x6e000},
        {"&acE;", LexSkipWhitespace, none, "\xE2\x88\xBE\xCC\xB3", {}, 0},  // attribute values
        {"&nbsp;", LexSkipWhitespace, none, "\xC2\xA0", {}, 0},  // attribute values

        // Lone ampersands: only outside HTML5.
        {"a & b", LexMixed, none, "a & b", {}, 0},
        {"a & b", LexMixed, html401, "a & b", {Unescaped}, 0},
        {"a&", LexMixed, html401, "a&", {Unescaped}, 0},
        {"a&;b", LexMixed, none, "a&;b", {}, 0},

        // Numeric references.
        {"&#65;&#x42;&#X43;", LexMixed, none, "ABC", {}, 0x6ffff},
        {"&#65", LexMixed, none, "A", {noSemicolon("&#65")}, 0},
        {"&#65x", LexMixed, none, "Ax", {noSemicolon("&#65")}, 0},
        {"&#x263A;", LexMixed, none, "\xE2\x98\xBA", {}, 0},
        {"&#x263A", LexMixed, none, "\xE2\x98\xBA", {noSemicolon("&#x263A")}, 0},
        // Control characters other than white space go; white space stays for the caller.
        {"a&#3;b&#x1B;", LexMixed, none, "ab",
         {"INVALID_NCR: discarding invalid numeric character reference 3",
          "INVALID_NCR: discarding invalid numeric character reference 27"}, 0},
        {"&#9;&#10;&#12;&#13;", LexPreformatted, none, "\t\n\f\r", {}, 0},
        {"&#;", LexMixed, none, "&#;", {unknown("&#")}, 0},
        {"&#x;", LexMixed, none, "&#x;", {unknown("&#x")}, 0},
        {"&#0;", LexMixed, none, Fffd, {}, 0},
        {"&#x110000;", LexMixed, none, Fffd, {}, 0},
        {"&#4294967361;", LexMixed, none, Fffd, {}, 0},  // does not wrap round to 'A'
        {"&#65;", LexMixed, noNcr, "&#65;", {}, VersionsAtStart},
        {"&#X41;", LexMixed, xmlInput, "&#X41;", {unknown("&#")}, 0},
        {"&#x41;", LexMixed, xmlInput, "A", {}, 0},

        // The Windows-1252 range.
        {"&#150;", LexMixed, none, "\xE2\x80\x93", {"INVALID_NCR: replacing invalid numeric character reference 150"}, VersionsAtStart},
        {"&#x96;", LexSkipWhitespace, none, "\xE2\x80\x93", {"INVALID_NCR: replacing invalid numeric character reference 150"}, 0},
        {"a&#129;b", LexMixed, none, "ab", {"INVALID_NCR: discarding invalid numeric character reference 129"}, 0},
        {"&#150 x", LexMixed, none, "\xE2\x80\x93 x",
         {"MISSING_SEMICOLON_NCR: numeric character reference \"&#150\" doesn't end in ';'",
          "INVALID_NCR: replacing invalid numeric character reference 150"}, 0},

        // Surrogate pairs written as two references.
        {"&#xD83D;&#xDE00;", LexMixed, none, "\xF0\x9F\x98\x80", {}, 0},
        {"&#55357;&#56832;", LexMixed, none, "\xF0\x9F\x98\x80", {}, 0},
        {"&#xD83D;x", LexMixed, none, Fffd + "x", {tail(0xD83D)}, 0},
        {"&#xD83D;", LexMixed, none, Fffd, {tail(0xD83D)}, 0},
        {"&#xD83D;&#x41;", LexMixed, none, Fffd + "A", {tail(0xD83D)}, 0},
        {"&#xD83D;&amp;", LexMixed, none, Fffd + "&", {tail(0xD83D)}, 0},
        {"&#xDE00;", LexMixed, none, Fffd,
         {"BAD_SURROGATE_LEAD: Trailing (Low) surrogate pair U+DE00, with no leading (High) entity, replaced with U+FFFD."}, 0},
        {"&#xD83F;&#xDFFE;", LexMixed, none, Fffd,
         {"BAD_SURROGATE_PAIR: Have out-of-range surrogate pair U+D83F:U+DFFE, replaced with U+FFFD value."}, 0},
        // A lead without ';' does not swallow the reference after it.
        {"&#xD83D&#xDE00;", LexMixed, none, Fffd + Fffd,
         {tail(0xD83D), noSemicolon("&#xD83D"),
          "BAD_SURROGATE_LEAD: Trailing (Low) surrogate pair U+DE00, with no leading (High) entity, replaced with U+FFFD."}, 0},

        // preserve-entities keeps references as written, terminated.
        {"&copy;", LexMixed, preserve, "&copy;", {}, 0},
        {"&copy x", LexMixed, preserve, "&copy; x", {noSemicolon("&copy")}, 0},
        {"&#xD83D;", LexMixed, preserve, "&#xD83D;", {}, 0},
        {"&bogus;", LexMixed, preserve, "&bogus;", {unknown("&bogus")}, 0},

        // &apos; outside HTML5 and XHTML.
        {"&apos;", LexMixed, html401, "'", {"APOS_UNDEFINED: named entity &apos; only defined in XML/XHTML"}, 0},
        {"&apos;", LexMixed, none, "'", {}, 0},
        {"&apos;", LexMixed, html401Xhtml, "'", {}, 0},

        // Foreign content keeps terminated references and is HTML5 only.
        {"&RightArrow;", LexForeign, none, "&RightArrow;", {}, 0x6e000},
        {"&bogus;", LexForeign, none, "&bogus;", {}, 0x6e000},
        {"&copy x", LexForeign, none, "\xC2\xA9 x", {noSemicolon("&copy")}, 0},
    };
    return all;
}

TEST_F(EntityTest, ReferencesInTextAndAttributeValues) {
    for (const RefCase& c : cases()) {
        SCOPED_TRACE(std::string("input ") + c.input + " mode " + std::to_string(int(c.mode)));
        resetAllOptionValues(doc);
        open(c.input);
        c.setup(doc);
        EXPECT_EQ(readText(c.mode), c.text);
        EXPECT_EQ(messages(), c.messages);
        if (c.versions) {
            EXPECT_EQ(doc->lexer->versions, c.versions);
        }
    }
}

// An unterminated trail after a lead: the lead is replaced, the trail is read again as a
// reference of its own -- a lone trail surrogate, which is reported and replaced too.
TEST_F(EntityTest, UnterminatedTrailIsReadAgain) {
    EXPECT_EQ(decode("&#xD83D;&#xDE00"), Fffd + Fffd);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  tail(0xD83D),
                  "BAD_SURROGATE_LEAD: Trailing (Low) surrogate pair U+DE00, with no leading (High) entity, "
                  "replaced with U+FFFD.",
                  noSemicolon("&#xDE00")}));
}

// In an attribute value a name without ';' stays text before '=', a letter or a digit,
// where a browser keeps it (a URL's parameters); before anything else it is decoded.
TEST_F(EntityTest, AttributeValuesKeepNamesThatRunOnIntoParameters) {
    const struct {
        const char* input;
        std::string text;
        std::vector<std::string> messages;
    } cases[] = {
        {"?a=1&para=2", "?a=1&para=2", {unknown("&para")}},
        {"?a=1&para;=2", "?a=1\xC2\xB6=2", {}},
        {"?a&copy2", "?a&copy2", {unknown("&copy2")}},
        {"&notit;", "&notit;", {unknown("&notit")}},
        {"&pound_x &sup1.", "\xC2\xA3_x \xC2\xB9.", {noSemicolon("&pound"), noSemicolon("&sup1")}},
        {"&copy &#65=", "\xC2\xA9 A=", {noSemicolon("&copy"), noSemicolon("&#65")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        open(c.input);
        EXPECT_EQ(readText(LexSkipWhitespace, true), c.text);
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_F(EntityTest, MessagesPointAtTheAmpersandAndLeaveTheTokenPosition) {
    open("ab\ncd &hellip x &#150");
    doc->lexer->line = 1;  // the token being built started at 1:1
    doc->lexer->column = 1;
    readText(LexMixed);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].key, "UNKNOWN_ENTITY");
    EXPECT_EQ(reported[0].line, 2);
    EXPECT_EQ(reported[0].column, 4);
    EXPECT_EQ(reported[1].key, "MISSING_SEMICOLON_NCR");
    EXPECT_EQ(reported[1].column, 14);
    EXPECT_EQ(reported[2].column, 14);
    EXPECT_EQ(doc->lexer->line, 1);
    EXPECT_EQ(doc->lexer->column, 1);
}

TEST_F(EntityTest, TheCharacterThatEndsAReferenceIsLeftForTheCaller) {
    open("&copy<b>");
    addCharToLexer(doc->lexer, uint32_t(readChar(doc->input)));
    parseEntity(doc, LexMixed);
    EXPECT_EQ(readChar(doc->input), '<');
    open("&#xD83D;&#x41;z");
    addCharToLexer(doc->lexer, uint32_t(readChar(doc->input)));
    parseEntity(doc, LexMixed);
    EXPECT_EQ(readChar(doc->input), '&');  // the non-trail reference is given back whole
    EXPECT_EQ(readChar(doc->input), '#');
}

// Big5 and Shift_JIS pass their characters through as byte pairs: a reference is decoded
// where its code point cannot be taken for one of them, and stays as written where it could.
TEST_F(EntityTest, ReferencesInBig5AndShiftJis) {
    for (CharEncoding encoding : {EncBig5, EncShiftjis}) {
        open("&#39;&#x4E2D;&eacute;&#x1F600;", encoding);
        EXPECT_EQ(readText(LexMixed), "'\u4E2D\u00E9\U0001F600") << encoding;
        open("&#39640;&#xFF21", encoding);  // U+9AD8 and U+FF21: where byte pairs are
        EXPECT_EQ(readText(LexMixed), "&#39640;&#xFF21") << encoding;
        EXPECT_TRUE(reported.empty());
    }
    open("&#xC4;", EncShiftjis);  // a half-width katakana byte there
    EXPECT_EQ(readText(LexMixed), "&#xC4;");
    open("&#xC4;", EncBig5);
    EXPECT_EQ(readText(LexMixed), "\u00C4");
}

// A reference longer than any name, and one that ends the input, do no harm.
TEST_F(EntityTest, LongAndTruncatedReferences) {
    std::string longName = "&" + std::string(100000, 'a') + ";";
    EXPECT_EQ(decode(longName), longName);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].key, "UNKNOWN_ENTITY");
    std::string digits = "&#xD83D;&#x" + std::string(5000, '0') + "DE00;";
    EXPECT_EQ(decode(digits), "\xF0\x9F\x98\x80");
    EXPECT_EQ(decode("&#xD83D;&#x" + std::string(5000, '0') + "41"), Fffd + "A");  // given back, read again
    for (const char* cut : {"&", "&#", "&#x", "&am", "&#xD83D;&", "&#xD83D;&#", "&#xD83D;&#xDE"}) {
        SCOPED_TRACE(cut);
        decode(cut);  // nothing to check but that it ends cleanly
    }
}

}  // namespace
}  // namespace vesk::test
