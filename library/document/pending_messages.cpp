// PLACEHOLDER while the summaries are written: weak definitions that the real ones in
// library/messages/ replace. This file goes away when they land.
#include "messages/report.h"
#include "vesk/document.h"

namespace vesk {

__attribute__((weak)) void reportErrorCount(Document*) {}
__attribute__((weak)) void reportFootnotes(Document*) {}
__attribute__((weak)) void reportGeneralInfo(Document*) {}

}  // namespace vesk

#include "vesk/language.h"

namespace vesk {

__attribute__((weak)) const char* getString(unsigned) { return ""; }
__attribute__((weak)) const char* getPluralString(unsigned, unsigned long) { return ""; }
__attribute__((weak)) bool selectLanguage(const char*) { return false; }
__attribute__((weak)) const char* currentLanguageName() { return "en"; }

}  // namespace vesk
