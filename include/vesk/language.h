// Languages: the texts of message codes in the current language, and language selection.
#pragma once

#include "vesk/export.h"

namespace vesk {

// The text of a code in the current language (English when the language has none).
VESK_API const char* getString(unsigned code);
// The singular or plural form of a code's text for a count.
VESK_API const char* getPluralString(unsigned code, unsigned long count);
// Selects a language by POSIX or Windows locale name; false when none matches.
VESK_API bool selectLanguage(const char* name);
VESK_API const char* currentLanguageName();

}  // namespace vesk
