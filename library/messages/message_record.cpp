// Building, composing and freeing message records, and the accessors of the library
// interface.
#include "messages/message_record.h"

#include <cstdio>
#include <cstring>

#include "localisation/language.h"
#include "messages/message_catalogue.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// Builds message records and turns them into text when a text is first asked for. buildMessage
// allocates a record and its typed arguments as one block, and initMessageForTexts fills in the
// fields. The text accessors go through composed, which has composeMessage fill six buffers from
// the record's formats and values. Those buffers come from the document, which keeps one spare
// block between messages, so a record has to be freed while its document still exists. Formats are
// filled one conversion at a time by fillFormat, which pairs conversions with values by position
// and bounds what it writes.
constexpr size_t DirectiveLimit = 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The letters that end a conversion fillFormat fills: d i o u x X c e E f F g G s.
bool isConversionLetter(char c) {
    switch (c) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 's': return true;
        default: return false;
    }
}

// Walks one conversion starting at the "%" at format[start]; on success stores the
// argument type and the directive length. Follows the analysis rules exactly: widths and
// precisions of digits only, no "*", no flags, no length modifiers.
bool analyseDirective(const char* format, size_t start, ArgumentType* type, size_t* length) {
    size_t i = start + 1;
    // A "*" would take its width from a further argument, which would break the pairing of one
    // value with one conversion.
    if (format[i] == '*') return false;
    while (isDigit(format[i])) ++i;
    if (format[i] == '.') {
        ++i;
        if (format[i] == '*') return false;
        while (isDigit(format[i])) ++i;
    }
    // For "%5.2f" at start 0, i has reached 4 here, so the type is real and the length 4 - 0 + 1 =
    // 5.
    switch (format[i]) {
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': *type = ArgumentReal; break;
        case 'd': case 'i': *type = ArgumentInteger; break;
        case 'c': case 'o': case 'u': case 'x': case 'X': *type = ArgumentUnsigned; break;
        case 's': *type = ArgumentString; break;
        default: return false;
    }
    *length = i - start + 1;
    // The caller copies the directive into a fixed array, so a conversion of more than 20
    // characters counts as unreadable.
    return *length <= DirectiveLimit;
}

// The number of conversions of a format: every "%" not starting a "%%" pair.
int countConversions(const char* format) {
    // buildMessage sizes the argument array with this count, so it must not fall below what
    // analyseArguments stores. Both skip "%%" in the same way: "100%% of %s" counts one.
    int count = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++count;
    }
    return count;
}

// Appends into a bounded text; remembers whether anything was cut.
struct TextWriter {
    char* out;
    size_t size;  // of out, terminator included
    // Bytes written so far, without the terminator. It stays at or below size - 1, which requires
    // a size of at least 1: with 0 the room computed below would wrap to a huge number.
    size_t length = 0;
    bool cut = false;

    void append(const char* text, size_t n) {
        // The pieces of a message are short: a loop beats the call.
        if (n <= 16) return appendShort(text, n);
        size_t room = size - 1 - length;
        if (n > room) {
            n = room;
            cut = true;
        }
        memcpy(out + length, text, n);
        length += n;
        out[length] = '\0';
    }
    void append(const char* text) { append(text, strlen(text)); }
    // A piece known to be short, such as the digits of a number.
    void appendShort(const char* text, size_t n) {
        // One byte is held back for the terminator. With size 10 and length 7 the room is 2, so a
        // piece of 5 bytes stores 2 and sets cut.
        size_t room = size - 1 - length;
        if (n > room) {
            n = room;
            cut = true;
        }
        char* to = out + length;
        for (size_t i = 0; i < n; ++i) to[i] = text[i];
        length += n;
        out[length] = '\0';
    }

    // Formats one value with a single-conversion directive straight into the free space.
    template <typename T>
    void format(const char* directive, T value) {
        // Unlike in append, the room here includes the terminator, because snprintf counts it in
        // the size it is given.
        size_t room = size - length;
        int n = snprintf(out + length, room, directive, value);
        // On an error snprintf may have left partial output; ending the text at the old length
        // drops it.
        if (n < 0) {
            out[length] = '\0';
            return;
        }
        // snprintf returns the length the whole text would have had. With a room of 4 and the
        // value "12345" it returns 5 but stores "123", so the text now ends at size - 1.
        if (size_t(n) >= room) {
            length = size - 1;
            cut = true;
        } else {
            length += size_t(n);
        }
    }

    // A cut may have split a UTF-8 sequence: drop its incomplete tail.
    size_t finish() {
        if (cut && length > 0) {
            // Steps back over continuation bytes to the lead byte of the last character. If a text
            // of length 5 ends in E2 82, start becomes 3 and need is 3; 3 + 3 exceeds 5, so the
            // length drops to 3. A last character that is complete stays.
            size_t start = length - 1;
            while (start > 0 && (uint8_t(out[start]) & 0xC0) == 0x80) --start;
            uint8_t lead = uint8_t(out[start]);
            size_t need = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (start + need > length) {
                length = start;
                out[length] = '\0';
            }
        }
        return length;
    }
};

// Writes a number in decimal (as a signed 32-bit number when asked); returns its length.
size_t formatDecimal(char* out, uint32_t number, bool asSigned) {
    char reversed[12];
    size_t n = 0;
    bool negative = asSigned && int32_t(number) < 0;
    // Subtracting in unsigned arithmetic gives the magnitude without signed overflow, even for
    // -2147483648, whose positive counterpart does not fit an int32_t.
    uint32_t rest = negative ? 0u - number : number;
    // The loop body runs once even for 0, which gives "0". Digits come out lowest first: -42
    // collects "24", and the copy below turns it into "-42". No terminator is written, and out
    // needs room for 11 characters.
    do {
        reversed[n++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    size_t length = 0;
    if (negative) out[length++] = '-';
    while (n) out[length++] = reversed[--n];
    return length;
}

}  // namespace

// Describes each conversion of the format in arguments and pairs it with the value at the same
// position. Returns the number of entries, 0 for no format, or -1 when a conversion cannot be read
// or capacity is used up; entries written before a failure stay in the array.
int analyseArguments(const char* format, const MessageValues& values, MessageArgument* arguments, int capacity) {
    if (!format) return 0;
    int n = 0;
    for (size_t i = 0; format[i]; ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        if (n >= capacity) return -1;
        MessageArgument& a = arguments[n];
        // Zeroing the whole entry makes a missing or mismatched value read as 0 or as a null text.
        memset(static_cast<void*>(&a), 0, sizeof a);
        a.type = ArgumentUnknown;
        size_t length = 0;
        ArgumentType type;
        if (!analyseDirective(format, i, &type, &length)) return -1;
        a.type = type;
        a.formatStart = int(i);
        a.formatLength = int(length);
        memcpy(a.directive, format + i, length);
        a.directive[length] = '\0';
        // A value of the other kind than its conversion stays 0: a callback reading a
        // text must never be handed a number's bits as an address.
        if (n < values.count) {
            const MessageValue& v = values.values[n];
            if (type == ArgumentString) {
                // This stores the pointer and not the characters, so the text must live as long as
                // the argument is read.
                if (v.isText) a.value.text = v.text;
            } else if (!v.isText) {
                if (type == ArgumentReal)
                    a.value.real = double(v.number);
                else
                    a.value.unsignedValue = v.number;
            }
        }
        ++n;
        // The loop adds the last step itself: after "%s" at index 0, i becomes 1 and then 2, the
        // first character behind the conversion.
        i += length - 1;
    }
    return n;
}

// Writes the format with its values into out, cut to size - 1 bytes, and returns the length. Each
// pass of the loop copies a run of plain text and then handles one "%". A null format gives an
// empty text; a null out or a size of 0 writes nothing.
size_t fillFormat(char* out, size_t size, const char* format, const MessageValue* values, int count) {
    if (!out || size == 0) return 0;
    TextWriter w{out, size};
    out[0] = '\0';
    if (!format) return 0;
    int next = 0;
    const char* p = format;
    while (*p) {
        const char* run = p;
        while (*p && *p != '%') ++p;
        if (p > run) w.append(run, size_t(p - run));
        if (!*p) break;
        // A pair gives one percent sign and must be caught before a value is taken, or the values
        // after it would shift by one.
        if (p[1] == '%') {
            w.append("%", 1);
            p += 2;
            continue;
        }
        // Flags, width, precision and a conversion letter; anything else is copied as written.
        const char* q = p + 1;
        while (*q == '-' || *q == '+' || *q == ' ' || *q == '#' || *q == '0') ++q;
        while (isDigit(*q)) ++q;
        if (*q == '.') {
            ++q;
            while (isDigit(*q)) ++q;
        }
        char letter = *q;
        size_t length = size_t(q - p) + 1;
        // Only the "%" is copied here and the scan resumes right behind it, so "%lu" comes out as
        // written and uses up no value. A "%" at the end of the format takes this path too, since
        // the terminator is no conversion letter.
        if (!isConversionLetter(letter) || length > DirectiveLimit) {
            w.append("%", 1);
            ++p;
            continue;
        }
        char directive[DirectiveLimit + 1];
        memcpy(directive, p, length);
        directive[length] = '\0';
        p = q + 1;

        // A conversion without a value prints as an empty text for "%s" and as 0 for the others,
        // so a translated format with too many conversions reads nothing beyond the values.
        MessageValue value = next < count ? values[next] : MessageValue{letter == 's' ? "" : nullptr, 0, letter == 's'};
        ++next;
        if (length == 2 && !value.isText && (letter == 's' || letter == 'u' || letter == 'd' || letter == 'i')) {
            // A bare decimal conversion, the common case: no need for the C library.
            char digits[12];
            // The letter decides the sign: 4294967295 prints as -1 for "%d" and as 4294967295 for
            // "%u" or "%s".
            w.appendShort(digits, formatDecimal(digits, value.number, letter == 'd' || letter == 'i'));
            continue;
        }
        if (value.isText) {
            if (length == 2) {  // a bare "%s": the text as it is
                w.append(value.text);
                continue;
            }
            if (letter == 's') {
                // Width and precision are left to the C library: "%.3s" with "title" gives "tit".
                w.format(directive, value.text);
            } else {
                // A text under a numeric conversion is copied plainly, without its width, because
                // passing a pointer where snprintf expects a number is undefined behaviour.
                w.append(value.text);
            }
            continue;
        }
        // Each case casts the number to the type its conversion reads from the variable arguments;
        // a mismatch would be undefined behaviour.
        switch (letter) {
            case 's': {
                char number[16];
                // A "%s" with a width needs a string, so the number becomes text first: "%5s" with
                // 42 gives three spaces and "42".
                snprintf(number, sizeof number, "%u", value.number);
                w.format(directive, static_cast<const char*>(number));
                break;
            }
            case 'd': case 'i': w.format(directive, int(value.number)); break;
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
                w.format(directive, double(value.number));
                break;
            default: w.format(directive, unsigned(value.number)); break;
        }
    }
    return w.finish();
}

void initMessageForTexts(MessageRecord* record, Document* doc, Node* node, MessageCode code, int line, int column,
                         ReportLevel level, const MessageValues& values) {
    const char* defaultFormat = getDefaultString(code);
    const char* format = getString(code);
    // The zeros matter later: composed must be false for the texts to be made, and a null
    // defaultMessage tells releaseMessageTexts that there is no block to give back.
    memset(static_cast<void*>(record), 0, sizeof *record);
    record->document = doc;
    record->node = node;
    record->code = code;
    record->line = line;
    record->column = column;
    record->level = level;
    record->accepted = true;
    record->key = keyOfCode(code);
    // Missing formats become empty strings, so the composing code can read both without a null
    // check.
    record->defaultFormat = defaultFormat ? defaultFormat : "";
    record->format = format ? format : "";
    record->values = values;
}

MessageRecord* buildMessage(Document* doc, Node* node, MessageCode code, int line, int column,
                            ReportLevel level, const MessageValues& values) {
    const char* defaultFormat = getDefaultString(code);
    // The typed arguments follow the English format, so a callback sees the same order and types
    // whatever language is selected.
    int conversions = countConversions(defaultFormat ? defaultFormat : "");
    size_t argumentBytes = size_t(conversions) * sizeof(MessageArgument);
    // Rounds the record's size up so that the arguments behind it are aligned. With an alignment
    // of 8, a record of 100 bytes would take (100 + 7) / 8 * 8 = 104.
    size_t recordBytes = (sizeof(MessageRecord) + alignof(MessageArgument) - 1) / alignof(MessageArgument) *
                         alignof(MessageArgument);
    size_t total = recordBytes + argumentBytes;
    auto* block = static_cast<char*>(allocate(doc->allocator, total));
    auto* record = reinterpret_cast<MessageRecord*>(block);
    // This has to come before the arguments are analysed: it clears the record, and it sets the
    // default format that the analysis reads.
    initMessageForTexts(record, doc, node, code, line, column, level, values);

    // The typed arguments, from the English format.
    if (conversions > 0) {
        auto* arguments = reinterpret_cast<MessageArgument*>(block + recordBytes);
        record->argumentCount = analyseArguments(record->defaultFormat, values, arguments, conversions);
        // A failed analysis leaves a count of -1 and no array. The argument accessors treat such a
        // count like 0, while the texts can still be composed.
        record->arguments = record->argumentCount > 0 ? arguments : nullptr;
    }
    return record;
}

void composeMessage(MessageRecord* record) {
    // Composing once is enough, and a second run would take another block and lose the first one.
    if (record->composed) return;
    record->composed = true;
    Document* doc = record->document;
    const MessageValues& values = record->values;
    const char* defaultFormat = record->defaultFormat;
    const char* format = record->format;
    const int line = record->line, column = record->column;
    const ReportLevel level = record->level;

    // One message is composed at a time, nearly always: the last one's buffers serve again.
    char* buffers = doc->spareMessageTexts;
    // Taking the block away from the document makes it this record's own; another record composed
    // before this one is released gets a new block.
    doc->spareMessageTexts = nullptr;
    if (!buffers) buffers = static_cast<char*>(allocate(doc->allocator, 6 * MessageBufferSize));
    // The default message sits at the start of the block, so its address is also the one that
    // releaseMessageTexts hands back. Changing this order would release a wrong address.
    record->defaultMessage = buffers;
    record->message = buffers + MessageBufferSize;
    record->defaultPosition = buffers + 2 * MessageBufferSize;
    record->position = buffers + 3 * MessageBufferSize;
    record->defaultOutput = buffers + 4 * MessageBufferSize;
    record->output = buffers + 5 * MessageBufferSize;

    // In English the two texts are one: fill it once.
    size_t messageLength = fillFormat(record->defaultMessage, MessageBufferSize, defaultFormat, values.values, values.count);
    // Comparing pointers is enough: equal texts at different addresses merely cost a second fill.
    // The added 1 copies the terminator.
    if (format == defaultFormat)
        memcpy(record->message, record->defaultMessage, messageLength + 1);
    else
        fillFormat(record->message, MessageBufferSize, format, values.values, values.count);

    // Positions.
    const char* emacsFile = cfgStr(doc, OptGnuEmacsFile);
    if (cfgBool(doc, OptGnuEmacs) && emacsFile) {
        MessageValue v[3] = {{emacsFile, 0, true}, {nullptr, uint32_t(line), false}, {nullptr, uint32_t(column), false}};
        fillFormat(record->defaultPosition, MessageBufferSize, "%s:%d:%d: ", v, 3);
        memcpy(record->position, record->defaultPosition, strlen(record->defaultPosition) + 1);
    } else {
        MessageValue v[2] = {{nullptr, uint32_t(line), false}, {nullptr, uint32_t(column), false}};
        const char* defaultPositionFormat = getDefaultString(LINE_COLUMN_STRING);
        const char* positionFormat = getString(LINE_COLUMN_STRING);
        size_t positionLength = fillFormat(record->defaultPosition, MessageBufferSize, defaultPositionFormat, v, 2);
        if (positionFormat == defaultPositionFormat)
            memcpy(record->position, record->defaultPosition, positionLength + 1);
        else
            fillFormat(record->position, MessageBufferSize, positionFormat, v, 2);
    }

    // The level itself is looked up as a string code, so the prefixes are found in the language
    // tables under the values of the levels.
    const char* defaultPrefix = getDefaultString(level);
    const char* prefix = getString(level);
    record->defaultPrefix = defaultPrefix ? defaultPrefix : "";
    record->prefix = prefix ? prefix : "";

    // The full texts.
    bool dialogue = level >= SummaryLevel;
    // Lines and columns count from 1, so a 0 in either drops the position. Levels from
    // SummaryLevel upwards get the bare message, which relies on the order of the level values.
    bool withPosition = !dialogue && line >= 1 && column >= 1;
    bool withKey = !dialogue && cfgBool(doc, OptMuteId);
    // Joins position, prefix, message and the key in parentheses. The parts may each fit their
    // buffers and still be too long together, so the result is bounded and finished again.
    auto compose = [&](char* out, const char* position, const char* levelPrefix, const char* message) {
        TextWriter w{out, MessageBufferSize};
        out[0] = '\0';
        if (!dialogue) {
            if (withPosition) w.append(position);
            w.append(levelPrefix);
        }
        w.append(message);
        if (withKey) {
            w.append(" (", 2);
            w.append(record->key);
            w.append(")", 1);
        }
        return w.finish();
    };
    size_t defaultLength = compose(record->defaultOutput, record->defaultPosition, record->defaultPrefix, record->defaultMessage);
    // The default output serves for both only when message, prefix and position all agree. The
    // positions lie in separate buffers, so their characters have to be compared, not their
    // addresses.
    if (format == defaultFormat && prefix == defaultPrefix && strcmp(record->position, record->defaultPosition) == 0) {
        memcpy(record->output, record->defaultOutput, defaultLength + 1);
        record->outputLength = defaultLength;
    } else {
        record->outputLength = compose(record->output, record->position, record->prefix, record->message);
    }
}

void releaseMessageTexts(MessageRecord* record) {
    Document* doc = record->document;
    if (char* texts = record->defaultMessage) {  // the texts' block, when composed
        // The document keeps at most one spare block; with one already there, this block goes back
        // to the allocator.
        if (doc->spareMessageTexts)
            release(doc->allocator, texts);
        else
            doc->spareMessageTexts = texts;
    }
    // Clearing the pointer keeps a later freeMessage from handing the same block back twice.
    record->defaultMessage = nullptr;
}

void freeMessage(MessageRecord* record) {
    if (!record) return;
    releaseMessageTexts(record);
    // The arguments lie in the record's own block and go with it. The texts must be given back
    // first, because their address is read from the record.
    release(record->document->allocator, record);
}

namespace {

// The texts are composed when first asked for: composing them is part of reading them.
const MessageRecord* composed(const MessageRecord* r) {
    // The first text read through a const record writes to the record and to its document's spare
    // block, so threads sharing a document must not do this at the same time.
    if (r && !r->composed) composeMessage(const_cast<MessageRecord*>(r));
    return r;
}

}  // namespace

// ---- accessors ----

Document* messageDocument(const MessageRecord* r) { return r ? r->document : nullptr; }
MessageCode messageCode(const MessageRecord* r) { return r ? r->code : MessageCode(0); }
const char* messageKey(const MessageRecord* r) { return r ? r->key : nullptr; }
int messageLine(const MessageRecord* r) { return r ? r->line : 0; }
int messageColumn(const MessageRecord* r) { return r ? r->column : 0; }
ReportLevel messageLevel(const MessageRecord* r) { return r ? r->level : ReportLevel(0); }
bool messageIsMuted(const MessageRecord* r) { return r && r->muted; }
// The formats are set with the record, so reading them composes nothing, unlike the text accessors
// below.
const char* messageFormat(const MessageRecord* r) { return r ? r->format : nullptr; }
const char* messageDefaultFormat(const MessageRecord* r) { return r ? r->defaultFormat : nullptr; }
const char* messageText(const MessageRecord* r) { return r ? composed(r)->message : nullptr; }
const char* messageDefaultText(const MessageRecord* r) { return r ? composed(r)->defaultMessage : nullptr; }
const char* messagePosition(const MessageRecord* r) { return r ? composed(r)->position : nullptr; }
const char* messageDefaultPosition(const MessageRecord* r) { return r ? composed(r)->defaultPosition : nullptr; }
const char* messagePrefix(const MessageRecord* r) { return r ? composed(r)->prefix : nullptr; }
const char* messageDefaultPrefix(const MessageRecord* r) { return r ? composed(r)->defaultPrefix : nullptr; }
const char* messageOutput(const MessageRecord* r) { return r ? composed(r)->output : nullptr; }
const char* messageDefaultOutput(const MessageRecord* r) { return r ? composed(r)->defaultOutput : nullptr; }

int firstMessageArgument(const MessageRecord* r) { return r && r->argumentCount > 0 ? 1 : 0; }

int nextMessageArgument(const MessageRecord* r, int* cursor) {
    // A handle is an argument's number counted from 1. With two arguments, successive calls return
    // 1, 2 and 0, the cursor going from 1 to 2 to 0. A cursor out of range is reset to 0.
    if (!r || !cursor || *cursor <= 0 || *cursor > r->argumentCount) {
        if (cursor) *cursor = 0;
        return 0;
    }
    int handle = *cursor;
    *cursor = handle < r->argumentCount ? handle + 1 : 0;
    return handle;
}

namespace {

const MessageArgument* argumentAt(const MessageRecord* r, int handle) {
    // The array is missing when the format has no conversions or could not be analysed, so it is
    // checked along with the range.
    if (!r || handle < 1 || handle > r->argumentCount || !r->arguments) return nullptr;
    return &r->arguments[handle - 1];
}

}  // namespace

ArgumentType argumentType(const MessageRecord* r, int handle) {
    const MessageArgument* a = argumentAt(r, handle);
    return a ? a->type : ArgumentUnknown;
}

const char* argumentFormat(const MessageRecord* r, int handle) {
    const MessageArgument* a = argumentAt(r, handle);
    return a ? a->directive : nullptr;
}

// A number's bits are never read as a text pointer: only text arguments have a text.
const char* argumentString(const MessageRecord* r, int handle) {
    const MessageArgument* a = argumentAt(r, handle);
    return a && a->type == ArgumentString ? a->value.text : nullptr;
}

uint32_t argumentUnsigned(const MessageRecord* r, int handle) {
    const MessageArgument* a = argumentAt(r, handle);
    if (!a || a->type == ArgumentString) return 0;
    uint32_t v;
    // Copies the first four bytes of the value. For a real argument these are part of the double's
    // representation and not a converted number, so callers should look at argumentType first.
    memcpy(&v, &a->value, sizeof v);
    return v;
}

int32_t argumentInteger(const MessageRecord* r, int handle) {
    const MessageArgument* a = argumentAt(r, handle);
    if (!a || a->type == ArgumentString) return 0;
    int32_t v;
    // The same bytes read as signed: a stored 4294967295 comes back as -1.
    memcpy(&v, &a->value, sizeof v);
    return v;
}

double argumentReal(const MessageRecord* r, int handle) {
    const MessageArgument* a = argumentAt(r, handle);
    if (!a || a->type == ArgumentString) return 0;
    if (a->type == ArgumentReal) return a->value.real;
    double v;
    // An integer argument is not converted here: its bytes are taken as a double, so 42 does not
    // come back as 42.0.
    memcpy(&v, &a->value, sizeof v);
    return v;
}

}  // namespace vesk
