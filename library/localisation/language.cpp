// The built-in language tables, their compile-time indexes and the language selection.
#include "localisation/language.h"

#include <array>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/project_links.h"
#include "vesk/message_codes.h"
#include "vesk/option_ids.h"

namespace vesk {

namespace {

// ---- the tables ----

constexpr LanguageRow englishRows[] = {
#include "localisation/language_en.inc"
};
constexpr LanguageRow britishRows[] = {
#include "localisation/language_en_gb.inc"
};
constexpr LanguageRow spanishRows[] = {
#include "localisation/language_es.inc"
};
constexpr LanguageRow mexicanSpanishRows[] = {
#include "localisation/language_es_mx.inc"
};
constexpr LanguageRow brazilianRows[] = {
#include "localisation/language_pt_br.inc"
};
constexpr LanguageRow chineseRows[] = {
#include "localisation/language_zh_cn.inc"
};
constexpr LanguageRow frenchRows[] = {
#include "localisation/language_fr.inc"
};

constexpr WindowsLanguageName windowsNames[] = {
#include "localisation/windows_names.inc"
};

// The plural rules: English and Spanish use the plural for every count but 1, French and
// Brazilian Portuguese for counts above 1 (so 0 takes the singular), Chinese never.
uint32_t pluralUnlessOne(unsigned long count) { return count != 1 ? 1 : 0; }
uint32_t pluralAboveOne(unsigned long count) { return count > 1 ? 1 : 0; }
uint32_t pluralNever(unsigned long) { return 0; }

// Builds the code index of a table. A code outside the code space, or a code whose rows
// are not adjacent, stops the compilation: the lookup scans only the rows that follow
// the first one.
template <size_t N>
constexpr std::array<uint16_t, LanguageCodeLimit> buildIndex(const LanguageRow (&rows)[N]) {
    static_assert(N < 65535, "too many rows for a 16-bit index");
    std::array<uint16_t, LanguageCodeLimit> index{};
    for (size_t i = 0; i < N; ++i) {
        uint32_t code = rows[i].code;
        if (code >= LanguageCodeLimit) throw "language row with a code outside the code space";
        if (index[code] == 0) {
            index[code] = uint16_t(i + 1);
        } else if (rows[i - 1].code != code) {
            throw "the rows of one code must be adjacent";
        }
    }
    return index;
}

template <size_t N>
constexpr const char* languageCodeOf(const LanguageRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (rows[i].code == LANGUAGE_CODE) return rows[i].text;
    throw "a language table needs its LANGUAGE_CODE row";
}

// Every row of a translation must have an English row of the same code and plural index:
// English is where every lookup ends, and the listings pair each English row with its
// translation.
template <size_t N>
constexpr bool translatesEnglishRows(const LanguageRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        bool found = false;
        for (const LanguageRow& english : englishRows)
            if (english.code == rows[i].code && english.pluralIndex == rows[i].pluralIndex) found = true;
        if (!found) return false;
    }
    return true;
}
static_assert(translatesEnglishRows(britishRows) && translatesEnglishRows(spanishRows) &&
                  translatesEnglishRows(mexicanSpanishRows) && translatesEnglishRows(brazilianRows) &&
                  translatesEnglishRows(chineseRows) && translatesEnglishRows(frenchRows),
              "a translated row without an English row");

constexpr auto englishIndex = buildIndex(englishRows);
constexpr auto britishIndex = buildIndex(britishRows);
constexpr auto spanishIndex = buildIndex(spanishRows);
constexpr auto mexicanSpanishIndex = buildIndex(mexicanSpanishRows);
constexpr auto brazilianIndex = buildIndex(brazilianRows);
constexpr auto chineseIndex = buildIndex(chineseRows);
constexpr auto frenchIndex = buildIndex(frenchRows);

template <size_t N>
constexpr LanguageTable languageTable(const LanguageRow (&rows)[N], PluralRule rule,
                                      const std::array<uint16_t, LanguageCodeLimit>& index) {
    return LanguageTable{languageCodeOf(rows), rule, rows, uint32_t(N), index.data()};
}

// The built-in languages in their fixed order; English first.
const LanguageTable builtInLanguages[] = {
    languageTable(englishRows, pluralUnlessOne, englishIndex),
    languageTable(britishRows, pluralUnlessOne, britishIndex),
    languageTable(spanishRows, pluralUnlessOne, spanishIndex),
    languageTable(mexicanSpanishRows, pluralUnlessOne, mexicanSpanishIndex),
    languageTable(brazilianRows, pluralAboveOne, brazilianIndex),
    languageTable(chineseRows, pluralNever, chineseIndex),
    languageTable(frenchRows, pluralAboveOne, frenchIndex),
};
constexpr uint32_t builtInCount = uint32_t(std::size(builtInLanguages));

const LanguageTable* const english = &builtInLanguages[0];

// ---- selection state (process-wide) ----

// The selection is one word, so that a lookup on any thread reads a current language and a
// fallback that belong together, and a selection made on one thread is seen whole by the
// others: the current language's position in builtInLanguages, the fallback's (NoFallback
// for none) and the explicit-choice bit.
constexpr uint32_t NoFallback = 0xFF;
constexpr uint32_t ExplicitChoice = 1u << 16;
constexpr uint32_t EnglishSelection = 0;  // English, with English as its fallback

std::atomic<uint32_t> selection{EnglishSelection};

uint32_t positionOf(const LanguageTable* table) {
    return table ? uint32_t(table - builtInLanguages) : NoFallback;
}
uint32_t packSelection(const LanguageTable* current, const LanguageTable* fallback) {
    return positionOf(current) | positionOf(fallback) << 8;
}
const LanguageTable* currentOf(uint32_t word) { return &builtInLanguages[word & 0xFF]; }
const LanguageTable* fallbackOf(uint32_t word) {
    uint32_t position = (word >> 8) & 0xFF;
    return position == NoFallback ? nullptr : &builtInLanguages[position];
}

// Serialises the moments at which the C library's locale is switched to ask it for the
// environment's: the switch is process-wide.
std::mutex localeQuery;

const char* findText(const LanguageTable* table, uint32_t code, uint32_t pluralIndex) {
    if (!table || code >= LanguageCodeLimit) return nullptr;
    uint32_t first = table->firstRow[code];
    if (first == 0) return nullptr;
    for (uint32_t i = first - 1; i < table->rowCount && table->rows[i].code == code; ++i)
        if (table->rows[i].pluralIndex == pluralIndex) return table->rows[i].text;
    return nullptr;
}

// The table whose code is the first length characters of code.
const LanguageTable* findLanguage(const char* code, size_t length) {
    for (const LanguageTable& table : builtInLanguages)
        if (strlen(table.code) == length && memcmp(table.code, code, length) == 0) return &table;
    return nullptr;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Steps the usual cursor: 1-based, 0 once the last item was handed out.
bool stepCursor(uint32_t* cursor, uint32_t count, uint32_t* index) {
    if (!cursor || *cursor == 0 || *cursor > count) {
        if (cursor) *cursor = 0;
        return false;
    }
    *index = *cursor - 1;
    *cursor = *cursor < count ? *cursor + 1 : 0;
    return true;
}

}  // namespace

const LanguageTable& englishTable() { return *english; }

const LanguageTable* builtInLanguageTable(const char* code) { return code ? findLanguage(code, strlen(code)) : nullptr; }

// ---- lookups ----

const char* getStringForCount(unsigned code, unsigned long count) {
    uint32_t word = selection.load(std::memory_order_acquire);
    const LanguageTable* current = currentOf(word);
    if (const char* text = findText(current, code, current->pluralRule(count))) return text;
    if (const LanguageTable* fallback = fallbackOf(word); fallback && fallback != current)
        if (const char* text = findText(fallback, code, fallback->pluralRule(count))) return text;
    if (const char* text = findText(english, code, english->pluralRule(count))) return text;
    return findText(english, code, 0);
}

const char* getString(unsigned code) { return getStringForCount(code, 1); }

const char* getPluralString(unsigned code, unsigned long count) { return getStringForCount(code, count); }

const char* getStringForPluralIndex(unsigned code, unsigned pluralIndex) {
    uint32_t word = selection.load(std::memory_order_acquire);
    const LanguageTable* current = currentOf(word);
    if (const char* text = findText(current, code, pluralIndex)) return text;
    if (const LanguageTable* fallback = fallbackOf(word); fallback && fallback != current)
        if (const char* text = findText(fallback, code, pluralIndex)) return text;
    if (const char* text = findText(english, code, pluralIndex)) return text;
    return findText(english, code, 0);
}

const char* getDefaultString(unsigned code) {
    if (const char* text = findText(english, code, english->pluralRule(1))) return text;
    return findText(english, code, 0);
}

// ---- selection ----

size_t normaliseLocale(const char* name, char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = '\0';
    if (!name) return 0;

    // A lower-case copy, long enough for every Windows name; longer names only ever
    // contribute their first five characters.
    char copy[32];
    size_t length = 0;
    size_t fullLength = strlen(name);
    for (; length < sizeof copy - 1 && name[length]; ++length) copy[length] = lowerAscii(name[length]);
    copy[length] = '\0';

    if (fullLength == length) {
        for (const WindowsLanguageName& row : windowsNames) {
            if (strcmp(copy, row.name) == 0) {
                length = strlen(row.locale);
                memcpy(copy, row.locale, length + 1);
                break;
            }
        }
    } else {
        length = fullLength;  // a long name keeps its real length for the rules below
    }

    char result[6];
    size_t n;
    if (length >= 5) {
        result[0] = lowerAscii(copy[0]);
        result[1] = lowerAscii(copy[1]);
        result[2] = '_';
        result[3] = lowerAscii(copy[3]);
        result[4] = lowerAscii(copy[4]);
        n = 5;
    } else if (length >= 3) {
        result[0] = lowerAscii(copy[0]);
        result[1] = lowerAscii(copy[1]);
        n = 2;
    } else {
        for (n = 0; n < length; ++n) result[n] = copy[n];
    }
    if (n > size - 1) n = size - 1;
    memcpy(out, result, n);
    out[n] = '\0';
    return n;
}

namespace {

// The selection a locale name asks for; 0 when no built-in language matches (position 0 is
// English with English as fallback, which no name produces: "en" has no fallback).
uint32_t selectionForName(const char* name) {
    if (!name) return 0;
    char code[6];
    size_t length = normaliseLocale(name, code, sizeof code);
    const LanguageTable* full = findLanguage(code, length);
    // "pt_br" falls back to "pt": its first two letters.
    const LanguageTable* language = length >= 3 ? findLanguage(code, 2) : nullptr;
    if (full) return packSelection(full, language);
    if (language) return packSelection(language, nullptr);
    return 0;
}

// Stores a selection, keeping the explicit-choice bit (or setting it); with onlyIfImplicit,
// leaves an explicit choice alone and says so.
bool storeSelection(uint32_t wanted, bool makeExplicit, bool onlyIfImplicit) {
    uint32_t old = selection.load(std::memory_order_relaxed);
    for (;;) {
        if (onlyIfImplicit && (old & ExplicitChoice)) return false;
        uint32_t next = wanted | (makeExplicit ? ExplicitChoice : (old & ExplicitChoice));
        if (selection.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    }
}

// The locale the C library names for the environment, asked for by switching to it and
// back: the library formats numbers itself and must not change the caller's locale.
bool environmentLocale(char* name, size_t size) {
    std::lock_guard<std::mutex> lock(localeQuery);
    const char* previous = setlocale(LC_ALL, nullptr);
    char saved[256] = "C";
    if (previous) {
        strncpy(saved, previous, sizeof saved - 1);
        saved[sizeof saved - 1] = '\0';
    }
    const char* fromEnvironment = setlocale(LC_ALL, "");
    if (fromEnvironment) {
        strncpy(name, fromEnvironment, size - 1);
        name[size - 1] = '\0';
    }
    setlocale(LC_ALL, saved);
    return fromEnvironment != nullptr;
}

}  // namespace

bool selectLanguageQuietly(const char* name) {
    uint32_t wanted = selectionForName(name);
    return wanted && storeSelection(wanted, false, false);
}

bool selectLanguage(const char* name) {
    uint32_t wanted = selectionForName(name);
    return wanted && storeSelection(wanted, true, false);
}

bool languageChosenExplicitly() { return (selection.load(std::memory_order_acquire) & ExplicitChoice) != 0; }

bool selectLanguageFromEnvironment() {
    if (languageChosenExplicitly()) return false;
    // The variables that name the message language, in the order POSIX gives them. Read
    // directly, they also work where the locale they name is not installed (containers and
    // minimal systems) and on Windows, whose C library takes its locale from the system.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    // Otherwise ask the C library which locale the system names.
    char fromLibrary[256] = "";
    if (!name) {
        if (!environmentLocale(fromLibrary, sizeof fromLibrary)) return false;
        name = fromLibrary;
    }
    uint32_t wanted = selectionForName(name);
    return wanted && storeSelection(wanted, false, true);
}

void resetLanguageSelection() { selection.store(EnglishSelection, std::memory_order_release); }

const char* currentLanguageName() { return currentOf(selection.load(std::memory_order_acquire))->code; }

// ---- iterations ----

const char* nextInstalledLanguage(uint32_t* cursor) {
    uint32_t i;
    return stepCursor(cursor, builtInCount, &i) ? builtInLanguages[i].code : nullptr;
}

const WindowsLanguageName* nextWindowsLanguageName(uint32_t* cursor) {
    uint32_t i;
    return stepCursor(cursor, uint32_t(std::size(windowsNames)), &i) ? &windowsNames[i] : nullptr;
}

const StringRow* nextStringRow(uint32_t* cursor) {
    uint32_t i;
    return stepCursor(cursor, english->rowCount, &i) ? &english->rows[i] : nullptr;
}

uint32_t nextStringCode(uint32_t* cursor) {
    const LanguageRow* row = nextStringRow(cursor);
    return row ? row->code : 0;
}

}  // namespace vesk
