// PLACEHOLDER until the help and reference listings land: each listing prints nothing; the
// switches that ask for them still end the run with status 0.
#include "listings.h"

namespace vesk::console {

void printHelp(Document*, const char*) {}
void printHelpConfig(Document*) {}
void printHelpEnv(Document*) {}
void printHelpOption(Document*, const char*) {}
void printLanguageHelp(Document*) {}
void printShowConfig(Document*) {}
void printExportConfig(Document*) {}
void printExportDefaultConfig(Document*) {}
void printXmlHelp(Document*) {}
void printXmlConfig(Document*) {}
void printXmlStrings(Document*) {}
void printXmlErrorStrings(Document*) {}
void printXmlOptionsStrings(Document*) {}

}  // namespace vesk::console
