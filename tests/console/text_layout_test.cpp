// The console's text layout: word wrap by characters, fitted columns, the conversion of
// option descriptions and the XML escapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text_layout.h"

namespace vesk::console {
namespace {

std::vector<std::string> wrapped(const char* text, size_t width) {
    std::vector<std::string> lines;
    WordWrap wrap(text, width);
    for (std::string_view line; wrap.next(&line);) lines.emplace_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(WordWrap, BreaksAtLineFeedsThenSpacesThenAnywhere) {
    struct Case {
        const char* text;
        size_t width;
        Lines lines;
    } cases[] = {
        {nullptr, 5, {""}},
        {"", 5, {""}},
        {"abc def ghi", 7, {"abc def", "ghi"}},
        {"abc defgh", 8, {"abc", "defgh"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab\ncd", 10, {"ab", "cd"}},
        {"ab\n\ncd", 10, {"ab", "", "cd"}},
        // A space right after a full line still breaks there, and a line feed after
        // such a break does not add an empty line.
        {"abcd efgh", 4, {"abcd", "efgh"}},
        {"abcd \n\nef", 4, {"abcd", "", "ef"}},
        {"abcd \n\nef", 5, {"abcd ", "", "ef"}},
        // Widths count characters: é is two bytes and one character.
        {"ééé ééé", 3, {"ééé", "ééé"}},
        {"éééééé", 4, {"éééé", "éé"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << (c.text ? c.text : "(none)");
}

TEST(WordWrap, ColumnsAreFittedByCharacters) {
    EXPECT_EQ(fitColumn("é", 3), "é  ");
    EXPECT_EQ(fitColumn("ééééé", 2), "éé");
    EXPECT_EQ(fitColumn("", 2), "  ");
    // Text beside text: every column wraps on its own, rows go on until all are used up.
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    const char* texts[] = {"-a, -b", "one two three"};
    printColumns(out, ColumnLayout{2, {" ", " "}, {3, 8}}, texts);
    rewind(out);
    char buffer[256] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, out);
    fclose(out);
    EXPECT_EQ(std::string(buffer, n), " -a, one two \n -b  three   \n");
}

std::string converted(const char* description, std::string* printed = nullptr) {
    FILE* out = tmpfile();
    std::string text = descriptionToText(out, description);
    rewind(out);
    char buffer[256] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, out);
    fclose(out);
    if (printed) *printed = std::string(buffer, n);
    return text;
}

TEST(DescriptionToText, ReplacesTheSmallMarkupOfDescriptions) {
    struct Case {
        const char* description;
        const char* text;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"plain", "plain"},
        {"<code>&lt;img&gt;</code> tags", "<img> tags"},
        {"one <br/>two", "one \n\ntwo"},
        {"<a href=\"x\">link</a>, <var>v</var>, <em>e</em>", "link, v, e"},
        {"a &amp; b", "a  b"},          // only lt and gt have replacements
        {"cut &lt", "cut "},            // a reference cut off by the end is dropped
        {"a > b; c", "a > b; c"},       // closing characters outside markup stay
    };
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_EQ(converted(c.description, &printed), c.text) << (c.description ? c.description : "(none)");
        EXPECT_EQ(printed, "");
    }
}

TEST(DescriptionToText, BadMarkupKeepsWhatCameBeforeIt) {
    for (const char* bad : {"ok <> no", "ok &; no", "ok <a<b> no"}) {
        std::string printed;
        EXPECT_EQ(converted(bad, &printed), "ok ") << bad;
        EXPECT_EQ(printed, "<Error> The localized string probably has bad HTML.\n") << bad;
    }
}

TEST(Underline, IsCutToTheTitleOrRightAlignedPastSixtyFive) {
    auto underline = [](const std::string& title) {
        FILE* out = tmpfile();
        printUnderline(out, title.c_str(), '=');
        rewind(out);
        char buffer[128] = {};
        size_t n = fread(buffer, 1, sizeof buffer - 1, out);
        fclose(out);
        return std::string(buffer, n);
    };
    EXPECT_EQ(underline("Títle"), "=====");  // characters, not bytes
    EXPECT_EQ(underline(std::string(70, 'x')), std::string(5, ' ') + std::string(65, '='));
    EXPECT_EQ(underline(std::string(90, 'x')), std::string(13, ' ') + std::string(65, '='));
}

TEST(ProgramName, TakesTheLastComponentThatHasOne) {
    EXPECT_STREQ(programName("/usr/local/bin/vesk"), "vesk");
    EXPECT_STREQ(programName("vesk"), "vesk");
    EXPECT_STREQ(programName("tools/vesk/"), "vesk/");
#ifdef _WIN32
    EXPECT_STREQ(programName("C:\\bin\\vesk.exe"), "vesk");  // as it is called
#else
    EXPECT_STREQ(programName("C:\\bin\\vesk.exe"), "vesk.exe");
#endif
    EXPECT_STREQ(programName(nullptr), "");
}

TEST(XmlText, EscapesEveryCharacterThatWouldEndTheText) {
    EXPECT_EQ(xmlEscape("a<b&c>\"d'"), "a&lt;b&amp;c&gt;&quot;d'");
    EXPECT_EQ(xmlEscape(nullptr), "");
    FILE* out = tmpfile();
    printCData(out, "x]]>y");
    rewind(out);
    char buffer[64] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, out);
    fclose(out);
    EXPECT_EQ(std::string(buffer, n), "<![CDATA[x]]]]><![CDATA[>y]]>");
}

}  // namespace
}  // namespace vesk::console
