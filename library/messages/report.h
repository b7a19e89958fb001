// Reporting: every message of the system goes through report().
//
// A report looks its code up in the dispatch table, turns the further arguments into the
// message's arguments, builds a record with the texts in English and in the current
// language, runs the hooks, marks it muted when its code is in the mute list, counts it at
// its level (muted, rejected and hidden messages count too), applies show-errors, quiet,
// show-info and show-warnings, and prints the survivors on the document's message stream,
// as lines of text or, with message-format json, as JSON objects (messages/json_lines.h).
#pragma once

#include <cstdint>

#include "vesk/message_codes.h"
#include "vesk/option_ids.h"

namespace vesk {

struct Document;
struct Node;
struct Attribute;

// Reports a catalogue message. element is the enclosing element the message speaks about,
// node the node that caused it. The further arguments depend on the message:
//   - attribute messages (ANCHOR_NOT_UNIQUE, BAD_ATTRIBUTE_VALUE, ...): const Attribute*
//   - character messages (ENCODING_MISMATCH, INVALID_NCR, INVALID_SGML_CHARS, INVALID_UTF8,
//     INVALID_UTF16, VENDOR_SPECIFIC_CHARS): unsigned code, int discarded; for
//     ENCODING_MISMATCH the code is the CharEncoding found
//   - BAD_SURROGATE_LEAD, BAD_SURROGATE_PAIR, BAD_SURROGATE_TAIL: two unsigned code values
//     (always both, even where the text shows one)
//   - entity messages (APOS_UNDEFINED, MISSING_SEMICOLON, MISSING_SEMICOLON_NCR,
//     UNESCAPED_AMPERSAND, UNKNOWN_ENTITY): const char* text
//   - file, option and summary messages (FILE_*, STRING_CONTENT_LOOKS, STRING_DOCTYPE_GIVEN,
//     STRING_MISSING_MALFORMED, STRING_MUTING_TYPE, STRING_UNKNOWN_OPTION, OPTION_REMOVED):
//     const char* text, and nothing is reported without it
//   - STRING_ARGUMENT_BAD, OPTION_REMOVED_UNAPPLIED: two const char*; OPTION_REMOVED_APPLIED three
//   - MISSING_ATTRIBUTE: const char* attribute name (nothing is reported without it)
//   - every other message: nothing further.
// Messages that print an element name need an element, those that print a node name need a
// node; without one nothing is reported.
// A message placed at a node (the element, else the node) but reported without either
// takes the lexer's current line and column, or none without a lexer; file, summary and
// option-value messages never carry a position.
// (code is a MessageCode; it is declared unsigned because the last named parameter before
// "..." must have a type that argument promotion leaves alone.)
void report(Document* doc, Node* element, Node* node, unsigned code, ...);

// Reports a position-less summary, information or footnote text. TEXT_SGML_CHARS and
// TEXT_VENDOR_CHARS take the encoding name (const char*), STRING_WOULD_CHANGE the name of
// the input (const char*); STRING_ERROR_COUNT and
// STRING_NOT_ALL_SHOWN read the counts from the document; the others take nothing.
// Codes that are not dialogue texts report nothing.
void reportDialogue(Document* doc, unsigned code, ...);

// Convenience forms.
void reportNode(Document* doc, Node* node, MessageCode code);  // no element
void reportAttribute(Document* doc, Node* node, Attribute* attr, MessageCode code);
void reportBadArgument(Document* doc, const char* option);     // STRING_MISSING_MALFORMED
void reportUnknownOption(Document* doc, const char* text);     // STRING_UNKNOWN_OPTION
void reportFileProblem(Document* doc, MessageCode code, const char* path);
// Character code problems: the code, the character and whether it was dropped.
void reportEncodingError(Document* doc, MessageCode code, uint32_t c, bool discarded);
void reportMissingAttribute(Document* doc, Node* node, const char* name);

// Handles one word of the mute option: the key of a report message (545-656, and those added
// after the catalogue with a report row; compared exactly) is added to the mute list and
// STRING_MUTING_TYPE is reported; any other word is rejected with STRING_ARGUMENT_BAD (the
// option's name, the word).
void muteMessage(Document* doc, OptionId option, const char* key);
bool hasMutedMessages(const Document* doc);
// The key of the next muted code; the cursor starts at 1 and becomes 0 after the last.
const char* nextMutedKey(const Document* doc, uint32_t* cursor);

// The end-of-document count summary (STRING_NO_ERRORS, STRING_ERROR_COUNT or
// STRING_NOT_ALL_SHOWN), called by the diagnostics step.
void reportErrorCount(Document* doc);

// reportFootnotes and reportGeneralInfo are declared in vesk/document.h.

}  // namespace vesk
