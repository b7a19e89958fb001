// Reporting: every message of the system goes through report().
#pragma once

#include <cstdint>

#include "vesk/message_codes.h"
#include "vesk/option_ids.h"

namespace vesk {

struct Document;
struct Node;

// Reports a catalogue message. element is the enclosing element the message speaks about,
// node the node that caused it; the further arguments depend on the message.
void report(Document* doc, Node* element, Node* node, MessageCode code, ...);

// Reports a position-less summary, information or footnote text.
void reportDialogue(Document* doc, MessageCode code, ...);

// Convenience forms.
void reportNode(Document* doc, Node* node, MessageCode code);  // no element
void reportAttribute(Document* doc, Node* node, struct Attribute* attr, MessageCode code);
void reportBadArgument(Document* doc, const char* option);     // STRING_MISSING_MALFORMED
void reportUnknownOption(Document* doc, const char* text);     // STRING_UNKNOWN_OPTION
void reportFileProblem(Document* doc, MessageCode code, const char* path);
// Character code problems: the code, the character and whether it was dropped.
void reportEncodingError(Document* doc, MessageCode code, uint32_t c, bool discarded);
void reportMissingAttribute(Document* doc, Node* node, const char* name);

}  // namespace vesk

namespace vesk {

// Handles one word of the mute option: a message key (or a level word) to hide.
void muteMessage(Document* doc, OptionId option, const char* key);

}  // namespace vesk

namespace vesk {

// The end-of-document count summary (STRING_NO_ERRORS, STRING_ERROR_COUNT or
// STRING_NOT_ALL_SHOWN), called by the diagnostics step.
void reportErrorCount(Document* doc);

}  // namespace vesk
