// The json form of messages: one JSON object per line (JSON Lines), for programs that read
// what Vesk reports.
//
// A message is {"file", "line", "column", "level", "code", "key", "message"}; the summary
// of a document is {"file", "errors", "warnings", "info"}. "file" is null when the message
// belongs to no named input. Texts are escaped as JSON requires: quotes, backslashes and
// every control character (C0, DEL and C1, and the two Unicode line separators, which some
// readers take for line ends); a byte that is not part of valid UTF-8 is written as the
// escape of U+FFFD, so that a line is always valid UTF-8 and valid JSON.
#pragma once

#include <cstdint>

#include "vesk/core.h"
#include "vesk/message_codes.h"

namespace vesk {

// The key of a level in the json form: "Info", "Warning", ... "Footnote"; "" for any other.
const char* levelKey(uint32_t level);

// Appends text as a JSON string, quotes included; nothing gives null.
void appendJsonString(Buffer* out, const char* text);

// One message object, without a line end.
void composeJsonMessage(Buffer* out, const char* file, int line, int column, uint32_t level, uint32_t code,
                        const char* key, const char* message);

// The summary object of one document, without a line end.
void composeJsonSummary(Buffer* out, const char* file, uint32_t errors, uint32_t warnings, uint32_t infos);

}  // namespace vesk
