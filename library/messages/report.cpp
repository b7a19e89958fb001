// PLACEHOLDER until the message catalogue and reporting land: messages are counted by
// level so that statuses and exit codes work, but nothing is printed.
#include "messages/report.h"

#include "document/document_impl.h"

namespace vesk {

namespace {

void countAtLevel(Document* doc, MessageCode code) {
    if (!doc) return;
    switch (code) {
        case FILE_CANT_OPEN:
        case FILE_CANT_OPEN_CFG:
        case FILE_NOT_FILE:
            doc->counters.documentMessages++;
            break;
        case STRING_UNKNOWN_OPTION:
        case STRING_MISSING_MALFORMED:
        case STRING_ARGUMENT_BAD:
            doc->counters.configErrors++;
            break;
        default:
            doc->counters.warnings++;
            break;
    }
}

}  // namespace

void report(Document* doc, Node*, Node*, MessageCode code, ...) { countAtLevel(doc, code); }
void reportDialogue(Document*, MessageCode, ...) {}
void reportNode(Document* doc, Node* node, MessageCode code) { report(doc, nullptr, node, code); }
void reportAttribute(Document* doc, Node* node, Attribute*, MessageCode code) {
    report(doc, nullptr, node, code);
}
void reportBadArgument(Document* doc, const char*) { countAtLevel(doc, STRING_MISSING_MALFORMED); }
void reportUnknownOption(Document* doc, const char*) { countAtLevel(doc, STRING_UNKNOWN_OPTION); }
void reportFileProblem(Document* doc, MessageCode code, const char*) { countAtLevel(doc, code); }
void reportEncodingError(Document* doc, MessageCode code, uint32_t, bool) { countAtLevel(doc, code); }
void reportMissingAttribute(Document* doc, Node* node, const char*) {
    report(doc, nullptr, node, MISSING_ATTRIBUTE);
}

}  // namespace vesk
