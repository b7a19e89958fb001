// Languages: the texts of message codes in the current language, and language selection.
#pragma once

namespace vesk {

// The text of a code in the current language (English when the language has none).
const char* getString(unsigned code);
// The singular or plural form of a code's text for a count.
const char* getPluralString(unsigned code, unsigned long count);
// Selects a language by POSIX or Windows locale name; false when none matches.
bool selectLanguage(const char* name);
const char* currentLanguageName();

}  // namespace vesk
