// Message records: what a message callback sees of a report. A record lives only while
// its report is processed; the texts it hands out are valid until the callback returns.
#pragma once

#include "vesk/export.h"

#include <cstdint>

#include "vesk/message_codes.h"

namespace vesk {

struct Document;
struct Node;
struct MessageRecord;

// The kinds of the values that filled a message's format.
enum ArgumentType : int {
    ArgumentInteger = 0,
    ArgumentUnsigned = 1,
    ArgumentString = 2,
    ArgumentReal = 3,
    ArgumentUnknown = 20,  // not analysed
};

// Accessors; each takes the record handed to the callback.
VESK_API Document* messageDocument(const MessageRecord* record);
VESK_API MessageCode messageCode(const MessageRecord* record);
VESK_API const char* messageKey(const MessageRecord* record);
VESK_API int messageLine(const MessageRecord* record);
VESK_API int messageColumn(const MessageRecord* record);
VESK_API ReportLevel messageLevel(const MessageRecord* record);
VESK_API bool messageIsMuted(const MessageRecord* record);
VESK_API const char* messageFormat(const MessageRecord* record);         // current language
VESK_API const char* messageDefaultFormat(const MessageRecord* record);  // English
VESK_API const char* messageText(const MessageRecord* record);
VESK_API const char* messageDefaultText(const MessageRecord* record);
VESK_API const char* messagePosition(const MessageRecord* record);
VESK_API const char* messageDefaultPosition(const MessageRecord* record);
VESK_API const char* messagePrefix(const MessageRecord* record);
VESK_API const char* messageDefaultPrefix(const MessageRecord* record);
VESK_API const char* messageOutput(const MessageRecord* record);
VESK_API const char* messageDefaultOutput(const MessageRecord* record);

// Argument iteration:
//   for (int cursor = firstMessageArgument(r); cursor;) { int arg = nextMessageArgument(r, &cursor); ... }
// The first cursor is 0 when the message has no arguments (or they could not be analysed).
VESK_API int firstMessageArgument(const MessageRecord* record);
// The handle of the argument at the cursor (1-based), advancing the cursor, which becomes
// 0 after the last argument; 0 when the cursor is 0 or past the end.
VESK_API int nextMessageArgument(const MessageRecord* record, int* cursor);
VESK_API ArgumentType argumentType(const MessageRecord* record, int argument);
VESK_API const char* argumentFormat(const MessageRecord* record, int argument);  // the directive, e.g. "%04X"
// The value read as each type, whatever the argument's type; nothing or 0 for a bad handle.
VESK_API const char* argumentString(const MessageRecord* record, int argument);
VESK_API uint32_t argumentUnsigned(const MessageRecord* record, int argument);
VESK_API int32_t argumentInteger(const MessageRecord* record, int argument);
VESK_API double argumentReal(const MessageRecord* record, int argument);

}  // namespace vesk
