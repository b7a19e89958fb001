// The message catalogue seen from outside the library: keys of message codes, and the
// iterations over keys, English texts and built-in languages that the reference listings
// use. The texts of the current language are fetched with vesk/language.h.
//
// Every iteration takes a cursor that starts at 1; each call hands out the item at the
// cursor and advances it, and the cursor becomes 0 after the last item (a cursor of 0
// hands out nothing).
#pragma once

#include "vesk/export.h"

#include <cstdint>

namespace vesk {

// The key of a code ("MISSING_ENDTAG_FOR"), or "UNDEFINED" for a code without a key.
VESK_API const char* keyOfCode(uint32_t code);
// The code of a key, compared whole and case-sensitively; -1 when no key matches.
VESK_API int codeOfKey(const char* key);
// The codes of the key table in listing order: option categories, strings, report
// messages, accessibility findings, console texts, then VESKSTRINGS_FIRST and _LAST.
VESK_API uint32_t nextKeyCode(uint32_t* cursor);

// The English text of a code for a count of 1, whatever the current language; nothing
// for a code without text.
VESK_API const char* getDefaultString(unsigned code);
// The codes of the English table in its row order; a code with a plural form comes once
// per form.
VESK_API uint32_t nextStringCode(uint32_t* cursor);

// One row of a language table.
struct StringRow {
    uint32_t code;         // the message code, or the OptionId of an option description
    uint32_t pluralIndex;  // which plural form the row holds; 0 for texts without plural forms
    const char* text;
};
// The rows of the English table, in the order of nextStringCode.
VESK_API const StringRow* nextStringRow(uint32_t* cursor);
// The text of a code in one plural form, in the current language, falling back through
// its fallback language to English as getString does (English in form 0 last); nothing
// for a code without text.
VESK_API const char* getStringForPluralIndex(unsigned code, unsigned pluralIndex);

// The codes of the built-in languages ("en", ...) in their fixed order.
VESK_API const char* nextInstalledLanguage(uint32_t* cursor);
// The legacy Windows-style locale names and the locale codes they stand for.
struct WindowsLanguageName {
    const char* name;    // lower case
    const char* locale;
};
VESK_API const WindowsLanguageName* nextWindowsLanguageName(uint32_t* cursor);

}  // namespace vesk
