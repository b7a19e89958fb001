// PLACEHOLDER until the option catalogue lands: only the defaults the pipeline needs to
// run are set; snapshot and restore copy the values.
#include "config/option_state.h"

#include <cstring>

#include "document/document_impl.h"
#include "vesk/encodings.h"
#include "vesk/options.h"

namespace vesk {

void initOptionValues(Document* doc) {
    memset(doc->options, 0, sizeof doc->options);
    doc->options[OptMarkup].v = 1;
    doc->options[OptShowErrors].v = 6;
    doc->options[OptShowWarnings].v = 1;
    doc->options[OptCharEncoding].v = EncUtf8;
    doc->options[OptInputEncoding].v = EncUtf8;
    doc->options[OptOutputEncoding].v = EncUtf8;
    doc->options[OptIndentSpaces].v = 2;
    doc->options[OptTabSize].v = 8;
    doc->options[OptWrap].v = 68;
}
void resetAllOptions(Document* doc) { initOptionValues(doc); }
void freeOptionValues(Document*) {}
void takeOptionSnapshot(Document* doc) { memcpy(doc->snapshot, doc->options, sizeof doc->options); }
void restoreOptionSnapshot(Document* doc) { memcpy(doc->options, doc->snapshot, sizeof doc->options); }

uint64_t getOptionValue(const Document* doc, OptionId id) {
    return doc && id < OptionCount ? doc->options[id].v : 0;
}
const char* getOptionText(const Document* doc, OptionId id) {
    return doc && id < OptionCount ? doc->options[id].p : nullptr;
}
int setOptionValue(Document* doc, OptionId id, uint64_t value) {
    if (!doc || id >= OptionCount) return 0;
    doc->options[id].v = value;
    return 1;
}
int setOptionText(Document*, OptionId, const char*) { return 0; }
int resetOption(Document*, OptionId) { return 0; }
int setOptionByName(Document*, const char*, const char*) { return 0; }
int loadConfigFile(Document*, const char*) { return -1; }
int setEncodingByName(Document*, const char*) { return -22; }
int setInputEncodingByName(Document*, const char*) { return -22; }
int setOutputEncodingByName(Document*, const char*) { return -22; }

}  // namespace vesk
