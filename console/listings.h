// The help and reference listings printed by the informational switches.
#pragma once

namespace vesk {
// Declared but not defined: the functions below take only pointers to it, so a file that includes
// this header needs the library's own headers only if it looks inside a document.
struct Document;
}

namespace vesk::console {

void printHelp(Document* doc, const char* programPath);
void printHelpConfig(Document* doc);
void printHelpEnv(Document* doc);
void printHelpOption(Document* doc, const char* name);
void printLanguageHelp(Document* doc);
void printShowConfig(Document* doc);
void printExportConfig(Document* doc);
void printExportDefaultConfig(Document* doc);
void printXmlHelp(Document* doc);
void printXmlConfig(Document* doc);
void printXmlStrings(Document* doc);
void printXmlErrorStrings(Document* doc);
void printXmlOptionsStrings(Document* doc);

}  // namespace vesk::console
