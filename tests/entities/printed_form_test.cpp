// Character references through the whole pipeline: what is decoded on the way in, what is
// reported, and how the printer writes the character out again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionaries/entities.h"
#include "lexer/char_refs.h"
#include "vesk/vesk.h"

using namespace vesk;

namespace {

struct Printed {
    std::string output;
    std::string messages;
};

// Runs a body fragment through read, repair and write, with option pairs set first.
Printed runFragment(const std::string& body, const std::vector<std::pair<const char*, const char*>>& options = {}) {
    Document* doc = createDocument();
    Buffer messages, out;
    bufferInit(&messages, nullptr);
    bufferInit(&out, nullptr);
    setMessageBuffer(doc, &messages);
    setOptionByName(doc, "vesk-mark", "no");
    setOptionByName(doc, "show-body-only", "yes");
    setOptionByName(doc, "newline", "LF");  // the platform's line ends are not the point here
    for (auto& [name, value] : options) EXPECT_EQ(setOptionByName(doc, name, value), 1) << name;
    std::string text = "<!DOCTYPE html><html><head><title>t</title></head><body>" + body + "</body></html>";
    readFromString(doc, text.c_str());
    repairAndTransform(doc);
    writeToBuffer(doc, &out);
    releaseDocument(doc);  // flushes the message stream
    Printed run{std::string(reinterpret_cast<char*>(out.bytes), out.size),
            std::string(reinterpret_cast<char*>(messages.bytes), messages.size)};
    bufferFree(&out);
    bufferFree(&messages);
    return run;
}

}  // namespace

TEST(PrintedForm, ReferencesInTextAndAttributes) {
    struct Case {
        const char* body;
        std::vector<std::pair<const char*, const char*>> options;
        const char* printed;
        const char* message;  // a fragment of the expected message, or "" for none
    } cases[] = {
        {"<p>&eacute;</p>", {}, "<p>\xC3\xA9</p>\n", ""},
        {"<p>&eacute;</p>", {{"output-encoding", "ascii"}}, "<p>&eacute;</p>\n", ""},
        {"<p>&eacute;</p>", {{"numeric-entities", "yes"}, {"output-encoding", "ascii"}}, "<p>&#233;</p>\n", ""},
        {"<p>&#x2014;&#8212;</p>", {{"output-encoding", "latin1"}}, "<p>&mdash;&mdash;</p>\n", ""},
        {"<p>&nbsp;</p>", {}, "<p>&nbsp;</p>\n", ""},
        {"<p>&amp;x &lt; &gt;</p>", {}, "<p>&amp;x &lt; &gt;</p>\n", ""},
        {"<p>&amp; x</p>", {}, "<p>& x</p>\n", ""},  // HTML5 allows a bare ampersand before a space
        {"<p>&copy</p>", {}, "<p>\xC2\xA9</p>\n", "doesn't end in ';'"},
        {"<p>&bogus;</p>", {}, "<p>&amp;bogus;</p>\n", "unknown entity \"&bogus\""},
        {"<p>&#150;</p>", {}, "<p>\xE2\x80\x93</p>\n", "invalid numeric character reference"},
        {"<p>&#xD83D;&#xDE00;</p>", {}, "<p>\xF0\x9F\x98\x80</p>\n", ""},
        {"<p>&#xD83D;&#xDE00;</p>", {{"output-encoding", "ascii"}}, "<p>&#128512;</p>\n", ""},
        {"<p title=\"&eacute;&quot;\">x</p>", {{"output-encoding", "ascii"}}, "<p title=\"&eacute;&quot;\">x</p>\n", ""},
        {"<p>&eacute;</p>", {{"preserve-entities", "yes"}}, "<p>&eacute;</p>\n", ""},
    };
    for (const Case& c : cases) {
        Printed run = runFragment(c.body, c.options);
        EXPECT_EQ(run.output, c.printed) << c.body;
        if (*c.message) {
            EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.body << "\n" << run.messages;
        }
    }
}

// Every named reference decodes to its code point, and an ASCII output writes every
// character that ASCII cannot carry back as a reference that decodes to the same point.
TEST(PrintedForm, EveryNamedReferenceRoundTrips) {
    std::string body;
    const EntityDef* table = entityTable();
    size_t count = entityCount();
    // Brackets keep every paragraph: one holding only white space would be pruned.
    for (size_t i = 0; i < count; ++i) body += std::string("<p>[&") + table[i].name + ";]</p>";
    Printed run = runFragment(body, {{"output-encoding", "ascii"}});

    size_t at = 0, checked = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t open = run.output.find("<p>", at);
        ASSERT_NE(open, std::string::npos) << table[i].name;
        size_t close = run.output.find("</p>", open);
        std::string printed = run.output.substr(open + 4, close - open - 5);
        at = close;
        uint32_t code = table[i].code;
        if (code < 128) continue;  // ASCII carries these as they are (or as &amp; and the like)
        uint32_t decoded = 0;
        VersionSet versions = 0;
        ASSERT_TRUE(printed.size() > 2 && printed.front() == '&' && printed.back() == ';')
            << table[i].name << " printed as " << printed;
        printed.pop_back();  // the decoder takes the reference without its semicolon
        ASSERT_TRUE(decodeReference(printed.c_str(), false, &decoded, &versions)) << printed;
        EXPECT_EQ(decoded, code) << table[i].name << " printed as " << printed;
        ++checked;
    }
    EXPECT_GT(checked, 1900u);
}

// Foreign content keeps its references as written; the printer must not escape them again.
TEST(PrintedForm, ForeignContentReferencesAreNotEscapedTwice) {
    for (const char* body : {"<svg><text>a &amp; b &lt; c</text></svg>", "<math><mi>a &amp; b &lt; c</mi></math>"}) {
        Printed run = runFragment(body);
        EXPECT_NE(run.output.find("a &amp; b &lt; c"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("&amp;amp;"), std::string::npos) << run.output;
    }
}
