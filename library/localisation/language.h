// Language tables and the process-wide language selection.
//
// A language table is a list of {code, plural index, text} rows: the code is a MessageCode
// (or, below OptionCount, the OptionId whose description the row holds). Every lookup falls back
// in the same order: the current language, its fallback language, then English, first
// with the plural index for the count and finally with index 0. Each table carries an
// index from code to its first row, built at compile time, so a lookup costs a load and
// a short scan over the plural rows of one code.
//
// Adding a language is one data file (language_xx.inc) and one line in the list of
// built-in tables in language.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/language.h"
#include "vesk/message_codes.h"
#include "vesk/messages.h"

namespace vesk {

// One text of a language table: {code, plural index, text} (vesk/messages.h).
using LanguageRow = StringRow;

// Maps a count to the plural index a language uses for it.
using PluralRule = uint32_t (*)(unsigned long count);

// Codes are below this bound.
constexpr uint32_t LanguageCodeLimit = MessageCodeEnd;

struct LanguageTable {
    const char* code;           // the text of the table's LANGUAGE_CODE row ("en", "fr", ...)
    PluralRule pluralRule;
    const LanguageRow* rows;
    uint32_t rowCount;
    const uint16_t* firstRow;   // LanguageCodeLimit entries: 1 + index of the code's first row, 0 = none
};

// The English table: the fallback of every language and the source of the default texts.
const LanguageTable& englishTable();
// The built-in table with this code ("fr", ...), or nothing.
const LanguageTable* builtInLanguageTable(const char* code);

// getString (vesk/language.h) is getStringForCount with a count of 1.
const char* getStringForCount(unsigned code, unsigned long count);

// Selection (selectLanguage and currentLanguageName are in vesk/language.h). A success
// of selectLanguage counts as an explicit choice; the environment is consulted only
// while no explicit choice was made.
bool languageChosenExplicitly();
// At document creation: unless a language was chosen explicitly, selects the language
// named by the process locale as the environment sets it. When the C library cannot
// name that locale (it is not installed, or its categories differ), the environment's
// LC_ALL, LC_MESSAGES and LANG are read instead, first set one first. Returns whether a
// language was selected.
bool selectLanguageFromEnvironment();
// Selects a language without marking the choice explicit; false leaves the selection alone.
bool selectLanguageQuietly(const char* name);
// Back to English with English fallback and no explicit choice (for tests and embedding).
void resetLanguageSelection();

// Writes the normalised form of a locale name ("en_US.UTF-8" -> "en_us", "brazil" ->
// "pt_br") into out, cut to size - 1 bytes; returns its length.
size_t normaliseLocale(const char* name, char* out, size_t size);

// getDefaultString, nextStringCode, nextStringRow, getStringForPluralIndex,
// nextInstalledLanguage and nextWindowsLanguageName are in vesk/messages.h.

}  // namespace vesk
