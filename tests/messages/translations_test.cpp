// The built-in translations: their coverage, that each row keeps the format directives
// and the markup of its English row, and the fallbacks a lookup takes through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "localisation/language.h"
#include "support/temp_files.h"
#include "vesk/message_codes.h"
#include "vesk/messages.h"
#include "vesk/option_ids.h"

namespace vesk {
namespace {

class Translations : public ::testing::Test {
protected:
    void SetUp() override { resetLanguageSelection(); }
    void TearDown() override { resetLanguageSelection(); }
};

const LanguageRow* englishRow(uint32_t code, uint32_t pluralIndex) {
    const LanguageTable& en = englishTable();
    for (uint32_t i = 0; i < en.rowCount; ++i)
        if (en.rows[i].code == code && en.rows[i].pluralIndex == pluralIndex) return &en.rows[i];
    return nullptr;
}

// The printf directives of a text in order ("%s", "%04X", ...); "%%" is not one.
std::vector<std::string> directives(const char* text) {
    std::vector<std::string> found;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char* start = p++;
        while (*p && strchr("-+ #0", *p)) ++p;
        while (*p && (isdigit(static_cast<unsigned char>(*p)) || *p == '*' || *p == '.')) ++p;
        while (*p && strchr("hlzjt", *p)) ++p;
        if (!*p) break;
        found.emplace_back(start, size_t(p - start + 1));
    }
    return found;
}

// The element names (with a leading "/" for end tags) and references of a description,
// sorted: a translation may reorder its words but keeps the same markup.
std::vector<std::string> markup(const char* text) {
    std::vector<std::string> found;
    for (const char* p = text; *p; ++p) {
        if (*p == '<') {
            const char* end = p + 1;
            while (*end && *end != '>' && *end != ' ') ++end;
            found.emplace_back(p + 1, size_t(end - p - 1));
        } else if (*p == '&') {
            const char* end = strchr(p, ';');
            if (end) found.emplace_back(p, size_t(end - p + 1));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(Translations, TablesHoldTheirRows) {
    struct Case {
        const char* code;
        uint32_t rows;
    } cases[] = {{"en", 489}, {"en_gb", 28}, {"es", 20}, {"es_mx", 5}, {"pt_br", 461}, {"zh_cn", 15}, {"fr", 453}};
    for (const Case& c : cases) {
        const LanguageTable* table = builtInLanguageTable(c.code);
        ASSERT_NE(table, nullptr) << c.code;
        EXPECT_EQ(table->rowCount, c.rows) << c.code;
        EXPECT_STREQ(table->code, c.code);
    }
    // The two large translations cover both plural forms of the count words.
    for (const char* code : {"fr", "pt_br"}) {
        const LanguageTable* table = builtInLanguageTable(code);
        int forms = 0;
        for (uint32_t i = 0; i < table->rowCount; ++i)
            if (table->rows[i].code == STRING_ERROR_COUNT_ERROR || table->rows[i].code == STRING_ERROR_COUNT_WARNING)
                ++forms;
        EXPECT_EQ(forms, 4) << code;
    }
}

TEST_F(Translations, EveryRowKeepsTheDirectivesAndMarkupOfItsEnglishRow) {
    uint32_t cursor = 1;
    while (const char* code = nextInstalledLanguage(&cursor)) {
        const LanguageTable* table = builtInLanguageTable(code);
        ASSERT_NE(table, nullptr);
        for (uint32_t i = 0; i < table->rowCount; ++i) {
            const LanguageRow& row = table->rows[i];
            if (row.code == LANGUAGE_CODE) continue;
            const LanguageRow* english = englishRow(row.code, row.pluralIndex);
            ASSERT_NE(english, nullptr) << code << " " << row.code;
            EXPECT_EQ(directives(row.text), directives(english->text)) << code << " " << keyOfCode(row.code)
                                                                        << " (" << row.code << ")";
            if (row.code < OptionCount) {
                EXPECT_EQ(markup(row.text), markup(english->text)) << code << " description " << row.code;
            }
            // Texts that end a line, or start with an empty one, keep doing so.
            size_t length = strlen(row.text), englishLength = strlen(english->text);
            EXPECT_EQ(length && row.text[length - 1] == '\n', englishLength && english->text[englishLength - 1] == '\n')
                << code << " " << keyOfCode(row.code);
            EXPECT_EQ(row.text[0] == '\n', english->text[0] == '\n') << code << " " << keyOfCode(row.code);
        }
    }
}

TEST_F(Translations, DirectivesAreReadLikePrintfReadsThem) {
    EXPECT_EQ(directives("U+%04X:U+%04X, %s 100%% %-27.27s %lu %c"),
              (std::vector<std::string>{"%04X", "%04X", "%s", "%-27.27s", "%lu", "%c"}));
}

TEST_F(Translations, LookupsFallBackThroughTheRegionalVariant) {
    // es_mx has the plea itself, nothing about the content, so that comes from English.
    ASSERT_TRUE(selectLanguage("es_MX"));
    EXPECT_STREQ(currentLanguageName(), "es_mx");
    EXPECT_EQ(std::string(getString(TEXT_GENERAL_INFO_PLEA)).rfind("¿Usted habla", 0), 0u);
    EXPECT_STREQ(getString(STRING_CONTENT_LOOKS), "Document content looks like %s");
    EXPECT_NE(std::string(getString(TC_TXT_HELP_LANG_3)).find("Vesk está usando"), std::string::npos);  // from es

    // A region without a table of its own gives the language, with no fallback but English.
    ASSERT_TRUE(selectLanguage("fr_CA"));
    EXPECT_STREQ(currentLanguageName(), "fr");
    EXPECT_STREQ(getString(WarningLevel), "Avertissement : ");
    EXPECT_STREQ(getString(OptGdoc), getDefaultString(OptGdoc));  // not translated: English

    // The British variant holds only spellings; everything else is English.
    ASSERT_TRUE(selectLanguage("english-uk"));
    EXPECT_STREQ(currentLanguageName(), "en_gb");
    EXPECT_STREQ(getString(UNKNOWN_ELEMENT), "%s is not recognised!");
    EXPECT_STREQ(getString(MISSING_ENDTAG_FOR), "missing </%s>");

    // Chinese: the position prefix is translated, the level prefixes are not.
    ASSERT_TRUE(selectLanguage("zh_CN.UTF-8"));
    EXPECT_STREQ(getString(LINE_COLUMN_STRING), "行 %d 列 %d - ");
    EXPECT_STREQ(getString(WarningLevel), "Warning: ");
    EXPECT_STREQ(getPluralString(STRING_ERROR_COUNT_WARNING, 3), "warnings");  // English rule for English rows

    EXPECT_TRUE(selectLanguage("brazil"));
    EXPECT_STREQ(currentLanguageName(), "pt_br");
    EXPECT_FALSE(selectLanguage("pt"));
    EXPECT_STREQ(currentLanguageName(), "pt_br");
}

TEST_F(Translations, FrenchAndBrazilianUseTheSingularUpToOne) {
    for (const char* code : {"fr", "pt_br"}) {
        ASSERT_TRUE(selectLanguage(code));
        std::string singular = getPluralString(STRING_ERROR_COUNT_ERROR, 1);
        EXPECT_EQ(getPluralString(STRING_ERROR_COUNT_ERROR, 0), singular) << code;
        EXPECT_NE(getPluralString(STRING_ERROR_COUNT_ERROR, 2), singular) << code;
        EXPECT_STREQ(getStringForPluralIndex(STRING_ERROR_COUNT_ERROR, 1), getPluralString(STRING_ERROR_COUNT_ERROR, 2));
    }
    ASSERT_TRUE(selectLanguage("fr"));
    EXPECT_STREQ(getPluralString(STRING_ERROR_COUNT_WARNING, 0), "avertissement");
    EXPECT_STREQ(getPluralString(STRING_ERROR_COUNT_WARNING, 7), "avertissements");
    // A form the language lacks falls back to English in the same form.
    EXPECT_STREQ(getStringForPluralIndex(OptGdoc, 0), getDefaultString(OptGdoc));
}

TEST_F(Translations, AnUninstalledLocaleStillChoosesItsLanguage) {
    // The C library cannot name a locale it does not have; the variables still say
    // which language the user wants, LC_ALL first.
    const char* saved[3];
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string copies[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = getenv(names[i]);
        if (saved[i]) copies[i] = saved[i];
    }
    test::setEnvironment("LC_ALL", nullptr);
    test::setEnvironment("LC_MESSAGES", nullptr);
    test::setEnvironment("LANG", "pt_BR.UTF-8");
    EXPECT_TRUE(selectLanguageFromEnvironment());
    EXPECT_STREQ(currentLanguageName(), "pt_br");
    test::setEnvironment("LC_ALL", "fr_FR.UTF-8");
    EXPECT_TRUE(selectLanguageFromEnvironment());
    EXPECT_STREQ(currentLanguageName(), "fr");
    EXPECT_FALSE(languageChosenExplicitly());
    for (int i = 0; i < 3; ++i) test::setEnvironment(names[i], saved[i] ? copies[i].c_str() : nullptr);
}

}  // namespace
}  // namespace vesk
