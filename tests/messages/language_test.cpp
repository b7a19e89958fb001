// The English table, the lookups with their plural forms and fallbacks, locale
// normalisation and language selection.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/project_links.h"
#include "localisation/language.h"
#include "messages/message_catalogue.h"
#include "vesk/option_ids.h"

namespace vesk {
namespace {

// Checks the English text table, the lookups built on it, and the choice of interface language.
// The selection is state shared by the whole process, so it is reset before and after each test; a
// language chosen in one test would otherwise change what getString returns in the next. The
// tables are walked with a cursor that starts at 1 and becomes 0 once the last row has been handed
// out. The later tests cover locale names, first turned into a normal form and then matched
// against the built-in languages.
class Language : public ::testing::Test {
protected:
    void SetUp() override { resetLanguageSelection(); }
    void TearDown() override { resetLanguageSelection(); }
};

TEST_F(Language, EnglishTableRowsInListingOrder) {
    uint32_t cursor = 1;
    std::vector<uint32_t> codes;
    while (cursor) codes.push_back(nextStringCode(&cursor));
    // Counts rows, not codes: a code with a plural form takes up two rows, which is why the number
    // of distinct codes checked at the end is smaller.
    ASSERT_EQ(codes.size(), 489u);
    EXPECT_EQ(codes[0], uint32_t(LANGUAGE_CODE));
    EXPECT_EQ(codes[1], uint32_t(OptAccessibilityCheck));
    // Options 11, 14 and 20 have no description; the three added after the catalogue follow
    // input-xml, and 53, 76 and 81 come last among them.
    std::set<uint32_t> seen(codes.begin(), codes.end());
    for (uint32_t id : {0u, 11u, 14u, 20u}) EXPECT_FALSE(seen.count(id)) << id;
    EXPECT_EQ(codes[96], uint32_t(OptInputXml));
    EXPECT_EQ(codes[97], uint32_t(OptCheckFormatted));
    // The three added options fill indexes 97 to 99, directly after input-xml at 96. Adding
    // another option in front of them moves each fixed index below this point.
    EXPECT_EQ(codes[99], uint32_t(OptJobs));
    EXPECT_EQ(codes[100], uint32_t(OptAddMetaCharset));
    EXPECT_EQ(codes[101], uint32_t(OptShowMetaChange));
    EXPECT_EQ(codes[102], uint32_t(OptFixStyleTags));
    EXPECT_EQ(codes[103], uint32_t(InfoLevel));
    EXPECT_EQ(codes[113], uint32_t(LINE_COLUMN_STRING));
    // 503 and 504 have a plural row each.
    EXPECT_EQ(codes[115], uint32_t(STRING_ERROR_COUNT_ERROR));
    EXPECT_EQ(codes[116], uint32_t(STRING_ERROR_COUNT_ERROR));
    // The console texts end the original catalogue; the codes added after it follow.
    EXPECT_EQ(codes[codes.size() - 15], uint32_t(TC_TXT_HELP_LANG_3));
    // These positions are counted from the end, so a text appended to the table shifts all of them
    // by one. With 489 rows, size minus 12 is index 477.
    EXPECT_EQ(codes[codes.size() - 12], uint32_t(FILE_NOT_REPLACED));
    EXPECT_EQ(codes[codes.size() - 11], uint32_t(TC_OPT_CHECK));
    EXPECT_EQ(codes[codes.size() - 10], uint32_t(STRING_WOULD_CHANGE));
    EXPECT_EQ(codes[codes.size() - 9], uint32_t(TC_STRING_FOLDER_EMPTY));
    EXPECT_EQ(codes[codes.size() - 4], uint32_t(TC_TXT_HELP_FOLDERS));
    EXPECT_EQ(codes[codes.size() - 3], uint32_t(UNENCODABLE_CHARACTER));
    EXPECT_EQ(codes[codes.size() - 2], uint32_t(UNENCODABLE_NAME_CHARACTER));
    EXPECT_EQ(codes.back(), uint32_t(END_TAG_AS_COMMENT));
    // These two codes have a key but no text, so the walk skips them; LookupsAndPluralForms
    // expects a null text for the same two.
    EXPECT_FALSE(seen.count(TC_STRING_CONF_NOTE));
    EXPECT_FALSE(seen.count(TEXT_WINDOWS_CHARS));
    // 489 rows less the two extra plural rows leave 487 distinct codes. A code listed twice by
    // mistake would raise the row count without raising this one.
    EXPECT_EQ(seen.size(), 487u);
}

TEST_F(Language, LookupsAndPluralForms) {
    EXPECT_STREQ(getString(LINE_COLUMN_STRING), "line %d column %d - ");
    EXPECT_STREQ(getString(WarningLevel), "Warning: ");
    EXPECT_STREQ(getString(FootnoteLevel), "Footnote: ");
    EXPECT_STREQ(getString(MISSING_ENDTAG_FOR), "missing </%s>");
    EXPECT_STREQ(getString(FILE_CANT_OPEN), "Can't open \"%s\"\n");
    EXPECT_STREQ(getString(IMG_MISSING_ALT), "[1.1.1.1]: <img> missing 'alt' text.");
    EXPECT_STREQ(getString(TC_STRING_VERS_B), "HTML Vesk version %s");
    EXPECT_STREQ(getString(LANGUAGE_CODE), "en");
    // English: the plural for every count but 1.
    EXPECT_STREQ(getPluralString(STRING_ERROR_COUNT_ERROR, 0), "errors");
    EXPECT_STREQ(getPluralString(STRING_ERROR_COUNT_ERROR, 1), "error");
    EXPECT_STREQ(getPluralString(STRING_ERROR_COUNT_WARNING, 2), "warnings");
    EXPECT_STREQ(getPluralString(STRING_ERROR_COUNT_WARNING, 1), "warning");
    // A text without a plural row serves every count.
    EXPECT_STREQ(getPluralString(STRING_PLAIN_TEXT, 7), "plain text");
    // Codes with a key but no text, and codes outside the table.
    for (uint32_t code : {uint32_t(TEXT_WINDOWS_CHARS), uint32_t(TC_STRING_CONF_NOTE), uint32_t(VeskDiagnostics),
                          544u, 0u, uint32_t(MessageCodeEnd), 4000000000u}) {
        // Both lookups must give null for a miss, with no fallback text. The value 4000000000 lies
        // above the range of a signed 32-bit integer, so a signed comparison in the bounds check
        // would show up here.
        EXPECT_EQ(getString(code), nullptr) << code;
        EXPECT_EQ(getDefaultString(code), nullptr) << code;
    }
}

TEST_F(Language, OptionDescriptionsFixedByTheCatalogue) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the rest of the description may change freely, while the one for OptAltText is fixed to its
    // last space.
    EXPECT_EQ(std::string(getString(OptShowBodyOnly))
                  .rfind("This option specifies if Vesk should print only the contents of the body tag as an HTML "
                         "fragment.", 0),
              0u);
    EXPECT_STREQ(getString(OptAltText),
                 "This option specifies the default <code>alt=</code> text Vesk uses for <code>&lt;img&gt;</code> "
                 "attributes when the <code>alt=</code> attribute is missing. <br/>Use with care, as it is your "
                 "responsibility to make your documents accessible to people who cannot see the images. ");
}

TEST_F(Language, LinksPointAtThisProjectOrPublicReferencesOnly) {
    // The project's own links all come from one address; every other link is a public
    // reference (specifications, the validator, the W3C, Unicode).
    const std::string project = VESK_PROJECT_URL;
    const char* allowed[] = {"https://www.w3.org/", "https://validator.w3.org/", "https://html.spec.whatwg.org/",
                             "https://w3c.github.io/", "https://www.unicode.org/"};
    int projectLinks = 0;
    uint32_t cursor = 1;
    while (const LanguageRow* row = nextStringRow(&cursor)) {
        std::string text = row->text;
        // Continues four characters on, just past the "http" that matched. Any occurrence counts
        // as a link, so a text that merely mentions http-equiv would fail here as well.
        for (size_t at = text.find("http"); at != std::string::npos; at = text.find("http", at + 4)) {
            // A link runs up to the first space, line end, quote or angle bracket. If none
            // follows, the search gives npos and the length is still large enough to take the rest
            // of the text.
            std::string url = text.substr(at, text.find_first_of(" \n\"<>", at) - at);
            if (url.rfind(project, 0) == 0) {
                ++projectLinks;
                continue;
            }
            bool ok = false;
            for (const char* prefix : allowed) ok = ok || url.rfind(prefix, 0) == 0;
            EXPECT_TRUE(ok) << keyOfCode(row->code) << ": " << url;
        }
    }
    // A lower bound, so that texts may gain links to the project; it also fails if the walk finds
    // no links at all, which would leave the check above with nothing to test.
    EXPECT_GE(projectLinks, 8);
    EXPECT_NE(strstr(getString(TEXT_GENERAL_INFO), "About HTML Vesk: " VESK_PROJECT_URL "\n"), nullptr);
    EXPECT_NE(strstr(getString(TEXT_ACCESS_ADVICE2), VESK_PROJECT_URL), nullptr);
}

TEST_F(Language, NormalisesLocaleNames) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"en_US.UTF-8", "en_us"}, {"fr", "fr"},         {"deu", "de"},     {"english-uk", "en_gb"},
        {"brazil", "pt_br"},      {"ENGLISH-UK", "en_gb"}, {"es-MX", "es_mx"}, {"C", "c"},
        {"", ""},                 {"ita", "it"},        {"Pt-BR", "pt_br"}, {"great britain", "en_gb"},
        // Longer than any Windows name: only its first five characters count.
        {"de_DE.ISO-8859-15@euro-and-something-long", "de_de"},
    };
    for (const Case& c : cases) {
        char out[8];
        // The returned length excludes the terminator. The longest results here, such as "en_gb",
        // take five characters and fit the eight-byte buffer.
        size_t n = normaliseLocale(c.name, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.name;
        EXPECT_EQ(n, strlen(c.expected));
    }
    // Three bytes hold two characters and the terminator, so "en_us" is cut to "en" and stays
    // terminated.
    char small[3];
    normaliseLocale("en_US", small, sizeof small);
    EXPECT_STREQ(small, "en");
}

TEST_F(Language, SelectsBuiltInLanguagesOnly) {
    EXPECT_FALSE(languageChosenExplicitly());
    EXPECT_FALSE(selectLanguage("xx"));
    EXPECT_FALSE(selectLanguage(""));
    EXPECT_FALSE(selectLanguage(nullptr));
    // Falling back goes from a region to its language and not the other way: pt_br is built in but
    // plain pt is not, so "pt" finds nothing.
    EXPECT_FALSE(selectLanguage("pt"));
    // The failed attempts above must leave both the language and the explicit-choice flag as they
    // were.
    EXPECT_FALSE(languageChosenExplicitly());
    EXPECT_STREQ(currentLanguageName(), "en");
    // A regional variant that is not built in falls back to its language.
    EXPECT_TRUE(selectLanguage("en_US.UTF-8"));
    EXPECT_STREQ(currentLanguageName(), "en");
    EXPECT_TRUE(languageChosenExplicitly());
    // A Windows language name is normalised first, here to en_gb, which is built in and so needs
    // no fallback.
    EXPECT_TRUE(selectLanguage("english-uk"));
    EXPECT_STREQ(currentLanguageName(), "en_gb");
    // Once chosen explicitly, the environment no longer decides.
    EXPECT_FALSE(selectLanguageFromEnvironment());
}

TEST_F(Language, IteratesInstalledLanguagesAndWindowsNames) {
    uint32_t cursor = 1;
    std::string codes;
    while (const char* code = nextInstalledLanguage(&cursor)) codes += std::string(code) + " ";
    // Each code is followed by a space, including the last. The order is part of the expectation.
    EXPECT_EQ(codes, "en en_gb es es_mx pt_br zh_cn fr ");
    EXPECT_EQ(nextInstalledLanguage(&cursor), nullptr);

    cursor = 1;
    int rows = 0;
    // The first and last rows are kept as pointers and read after the loop, so the rows must
    // outlive the walk.
    const WindowsLanguageName* first = nullptr;
    const WindowsLanguageName* last = nullptr;
    while (const WindowsLanguageName* row = nextWindowsLanguageName(&cursor)) {
        if (!first) first = row;
        last = row;
        ++rows;
    }
    EXPECT_EQ(rows, 159);
    EXPECT_STREQ(first->name, "america");
    EXPECT_STREQ(last->name, "usa");
    EXPECT_STREQ(last->locale, "en_us");
}

}  // namespace
}  // namespace vesk
