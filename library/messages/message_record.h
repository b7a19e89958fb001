// The message record: one report materialised with its position, level, texts in English
// and in the current language, and the typed arguments that filled its format.
//
// Building a record takes one allocation through the document's allocator, the record and
// its argument array sharing a block (none for a record only shown); composing its texts
// another, for the six buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/message_codes.h"
#include "vesk/message_record.h"

namespace vesk {

struct Document;
struct Node;

// Every composed text is cut to this many bytes.
constexpr size_t MessageTextLimit = 2047;
constexpr size_t MessageBufferSize = MessageTextLimit + 1;

// A value handed to a message: a text or a number. At most four fill any format.
struct MessageValue {
    const char* text;  // the text, when isText
    uint32_t number;   // the number otherwise
    bool isText;
};

constexpr int MaxMessageValues = 4;

struct MessageValues {
    int count;
    MessageValue values[MaxMessageValues];
};

inline void addText(MessageValues& v, const char* text) {
    if (v.count < MaxMessageValues) v.values[v.count++] = MessageValue{text ? text : "", 0, true};
}
inline void addNumber(MessageValues& v, uint32_t number) {
    if (v.count < MaxMessageValues) v.values[v.count++] = MessageValue{nullptr, number, false};
}

struct MessageArgument {
    ArgumentType type;
    int formatStart;     // offset of the "%" in the English format
    int formatLength;    // "%" to the conversion letter, inclusive
    char directive[21];  // the directive itself, at most 20 characters
    union {
        int32_t integer;
        uint32_t unsignedValue;
        const char* text;
        double real;
    } value;
};

// Each argument takes 48 bytes on the 64-bit platforms.
static_assert(sizeof(void*) != 8 || sizeof(MessageArgument) == 48, "MessageArgument grew");

struct MessageRecord {
    Document* document;
    Node* node;                  // the node whose position is used, or nothing
    MessageCode code;
    int line;                    // 0 when there is no position
    int column;
    ReportLevel level;
    bool accepted;               // AND of the hooks' answers; true without hooks
    bool muted;                  // the code is in the document's mute list
    int argumentCount;           // 0 without conversions, -1 when the format could not be analysed
    MessageArgument* arguments;  // argumentCount entries, or nothing
    const char* key;
    const char* defaultFormat;   // English
    const char* format;          // current language
    char* defaultMessage;
    char* message;
    char* defaultPosition;
    char* position;
    const char* defaultPrefix;
    const char* prefix;
    char* defaultOutput;
    char* output;
    size_t outputLength;         // length of output, so that printing needs no scan
    MessageValues values;        // what fills the formats (the texts the caller's until freed)
    bool composed;               // the texts above are there (composeMessage)
};

// Builds the record: position, level, formats and the typed arguments analysed from the
// English format. The hooks have not run yet: accepted is true and muted false. Its texts
// are composed only when something asks for them: most messages of a large document are
// counted and never shown.
MessageRecord* buildMessage(Document* doc, Node* node, MessageCode code, int line, int column,
                            ReportLevel level, const MessageValues& values);
// The record of a message whose texts alone are read (no hook sees it: it is only shown),
// made in place, without the typed arguments and without an allocation of its own;
// releaseMessageTexts gives back what composing it took.
void initMessageForTexts(MessageRecord* record, Document* doc, Node* node, MessageCode code, int line, int column,
                         ReportLevel level, const MessageValues& values);
void releaseMessageTexts(MessageRecord* record);
// Fills both formats with the values and composes position, prefix and full texts
// (gnu-emacs and mute-id forms included); once. The accessors of the texts call it, and so
// must anything that reads the texts from the record itself.
void composeMessage(MessageRecord* record);
void freeMessage(MessageRecord* record);

// The typed arguments of a format, filled with the values in order, into at most capacity
// entries: the number of conversions ("%%" is none), or -1 when the format has one that
// cannot be told (a "*" width or precision, a flag, a length modifier, an unknown letter,
// a directive longer than 20 characters) or more conversions than capacity.
int analyseArguments(const char* format, const MessageValues& values, MessageArgument* arguments, int capacity);

// Fills a printf-style format with values, one per conversion in order, into out (size
// bytes, always terminated; cut on a character boundary). "%%" writes "%". A conversion
// whose value is missing prints as an empty text or 0; a text value under a numeric
// conversion prints as text and a number under %s prints in decimal, so no translation
// can make formatting read a wrong type. Returns the length written.
size_t fillFormat(char* out, size_t size, const char* format, const MessageValue* values, int count);

}  // namespace vesk
