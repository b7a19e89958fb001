// The eight value parsers and setOptionText.
//
// Conventions: every parser starts at doc->configChar, first skipping spaces and tabs
// (unless its comment says otherwise), keeps doc->configChar on the first character it did
// not use, stores through the storage rules of option_state.h, and reports a rejected
// value once with STRING_MISSING_MALFORMED and the option's name. Characters arrive as
// code points from the input stream and are kept as UTF-8.
#include "config/value_parsers.h"
#include "messages/document_streams.h"

#include <cstring>

#include "config/option_state.h"
#include "config/option_table.h"
#include "core/strings.h"
#include "encoding/encoding_names.h"
#include "encoding/input_stream.h"
#include "encoding/utf.h"
#include "messages/report.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// Numbers larger than this are stored as this (the largest value every reader of a
// 32-bit option slot sees as non-negative; for wrap it means "never wrap").
constexpr uint64_t IntegerLimit = 0x7FFFFFFF;

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\n' || c == '\r'; }
bool endsWord(int c) { return c == EndOfStream || isBlank(c) || isLineEnd(c); }
bool isAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A word read character by character, at most N characters.
template <size_t N>
struct Word {
    static constexpr size_t Bytes = N * 4 + 1;
    uint32_t chars[N];
    size_t count = 0;

    bool full() const { return count == N; }
    void add(int c) { chars[count++] = uint32_t(c); }
    void toText(const Document* doc, char* dest) const {
        bool bytes = configCharsAreBytes(doc);
        auto* out = reinterpret_cast<uint8_t*>(dest);
        for (size_t i = 0; i < count; ++i) out = appendConfigChar(out, chars[i], bytes);
        *out = '\0';
    }
};

// Reads up to white space, a line end or the end of input.
template <size_t N>
void readWord(Document* doc, Word<N>& word) {
    int c = doc->configChar;
    while (!endsWord(c) && !word.full()) {
        word.add(c);
        c = nextConfigChar(doc);
    }
}

int rejected(Document* doc, const OptionDef& option) {
    reportBadArgument(doc, option.name);
    return 0;
}

// Reads a pick word and finds the entry that accepts it; -1 after reporting when none does.
int readPick(Document* doc, const OptionDef& option, const PickList* list) {
    skipConfigBlanks(doc);
    Word<15> word;
    readWord(doc, word);
    char text[Word<15>::Bytes];
    word.toText(doc, text);
    int value = pickValueOfWord(list, text);
    if (value < 0) rejected(doc, option);
    return value;
}

int parseInteger(Document* doc, const OptionDef& option) {
    skipConfigBlanks(doc);
    int c = doc->configChar;
    if (!isDigit(c)) return rejected(doc, option);
    uint64_t value = 0;
    do {
        value = value * 10 + uint64_t(c - '0');
        if (value > IntegerLimit) value = IntegerLimit;
        c = nextConfigChar(doc);
    } while (isDigit(c));
    storeOptionInteger(doc, option.id, value);
    return 1;
}

int parsePick(Document* doc, const OptionDef& option) {
    int value = readPick(doc, option, option.pickList);
    if (value < 0) return 0;
    storeOptionInteger(doc, option.id, uint64_t(value));
    return 1;
}

// indent-with-tabs: indenting with tabs means one tab per level.
int parseTabsFlag(Document* doc, const OptionDef& option) {
    int value = readPick(doc, option, option.pickList);
    if (value < 0) return 0;
    storeOptionInteger(doc, option.id, uint64_t(value));
    if (value == 1) storeOptionInteger(doc, OptIndentSpaces, 1);
    return 1;
}

int parseEncoding(Document* doc, const OptionDef& option) {
    skipConfigBlanks(doc);
    Word<62> word;
    readWord(doc, word);
    char text[Word<62>::Bytes];
    word.toText(doc, text);
    int encoding = encodingByShortName(text);
    if (encoding < 0) return rejected(doc, option);
    if (option.id == OptCharEncoding)
        setEncodingPair(doc, CharEncoding(encoding));
    else
        storeOptionInteger(doc, option.id, uint64_t(encoding));
    noteOptionChoice(doc, option.id);
    return 1;
}

int parseString(Document* doc, const OptionDef& option) {
    char text[RawValueBytes];
    readRawValue(doc, text);
    storeOptionText(doc, option.id, text);
    return 1;
}

// A CSS name: a letter, a character above 160 or an escape first; then letters, digits,
// hyphens, characters above 160 or escapes. An escape is a backslash with at most four
// digits; the first non-digit after the backslash (or after its digits) ends the escape
// and is accepted whatever it is.
bool isValidCssName(const uint32_t* chars, size_t count) {
    int escapeDigits = -1;  // -1 outside an escape
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = chars[i];
        if (escapeDigits >= 0) {
            if (c >= '0' && c <= '9') {
                if (++escapeDigits > 4) return false;
            } else {
                escapeDigits = -1;
            }
            continue;
        }
        if (c == '\\') {
            escapeDigits = 0;
            continue;
        }
        bool nameStart = isAsciiLetter(c) || c > 160;
        bool ok = i == 0 ? nameStart : nameStart || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

int parseCssPrefix(Document* doc, const OptionDef& option) {
    skipConfigBlanks(doc);
    if (doc->configChar == EndOfStream) {
        storeOptionText(doc, option.id, nullptr);
        return 1;
    }
    Word<254> word;
    readWord(doc, word);
    if (word.count == 0) return 0;
    if (!isValidCssName(word.chars, word.count)) return rejected(doc, option);
    char text[Word<254>::Bytes + 1];
    word.toText(doc, text);
    // The prefix is stored with the hyphen that separates it from the class number; a
    // prefix that already ends in one (as a saved configuration writes it) keeps it.
    size_t length = strlen(text);
    if (text[length - 1] != '-') memcpy(text + length, "-", 2);
    storeOptionText(doc, option.id, text);
    return 1;
}

int parseDoctype(Document* doc, const OptionDef& option) {
    skipConfigBlanks(doc);
    int c = doc->configChar;
    if (c == EndOfStream) {
        storeOptionText(doc, OptDoctype, nullptr);
        return 1;
    }
    if (c == '"' || c == '\'' || c == '+' || c == '-') {
        char text[RawValueBytes];
        readRawValue(doc, text);
        storeOptionText(doc, OptDoctype, text);
        storeOptionInteger(doc, OptDoctypeMode, DoctypeUser);
        return 1;
    }
    int mode = readPick(doc, option, option.pickList);
    if (mode < 0) return 0;
    storeOptionInteger(doc, OptDoctypeMode, uint64_t(mode));
    return 1;
}

// What one word of a name list does besides joining the option's text.
void takeListWord(Document* doc, OptionId id, const char* word) {
    switch (id) {
        case OptMute:
            muteMessage(doc, id, word);
            break;
        default:  // the tag lists and priority-attributes
            declareOptionName(doc, id, word);
            break;
    }
}

// Words separated by spaces, tabs and commas; a line end continues the list when the next
// line begins with white space, and otherwise is handed back to the file reader with the
// character after it. Each occurrence replaces the option's text; what earlier words
// declared or muted stays. The option-change callback, if any, is called once at the end.
int parseNameList(Document* doc, const OptionDef& option) {
    OptionId id = option.id;
    OptionChangeCallback callback = doc->optionChangeCallback;
    doc->optionChangeCallback = nullptr;
    char* kept = callback ? duplicateString(doc->allocator, doc->options[id].p) : nullptr;
    storeOptionText(doc, id, nullptr);

    bool atEnd = doc->configChar == EndOfStream;
    bool taken = false;
    Buffer text;
    bufferInit(&text, doc->allocator);
    if (!atEnd) {
        Word<1022> word;
        char bytes[Word<1022>::Bytes];
        auto takeWord = [&] {
            if (word.count == 0) return;
            word.toText(doc, bytes);
            word.count = 0;
            if (text.size) bufferAppend(&text, ", ", 2);
            bufferAppend(&text, bytes, uint32_t(strlen(bytes)));
            takeListWord(doc, id, bytes);
            taken = true;
        };
        skipConfigBlanks(doc);
        int c = doc->configChar;
        while (c != EndOfStream) {
            if (isLineEnd(c)) {
                takeWord();
                int next = nextConfigChar(doc);
                if (c == '\r' && next == '\n') next = nextConfigChar(doc);
                if (isBlank(next) || isLineEnd(next)) {
                    c = next;
                    continue;
                }
                if (next != EndOfStream) {
                    ungetChar(doc->configStream, next);
                    doc->configChar = '\n';
                }
                break;
            }
            if (isBlank(c) || c == ',') {
                takeWord();
            } else {
                word.add(c);
                if (word.full()) takeWord();
            }
            c = nextConfigChar(doc);
        }
        takeWord();
    }
    storeOptionText(doc, id, text.size ? reinterpret_cast<const char*>(text.bytes) : nullptr);
    bufferFree(&text);

    doc->optionChangeCallback = callback;
    if (callback && !optionTextsEqual(kept, doc->options[id].p)) callback(doc, &option);
    if (kept) release(doc->allocator, kept);
    return atEnd || taken ? 1 : 0;
}

using ValueParser = int (*)(Document* doc, const OptionDef& option);

// Indexed by OptionParser.
constexpr ValueParser valueParsers[] = {
    nullptr,         parseInteger,   parsePick,    parseTabsFlag, parseEncoding,
    parseString,     parseCssPrefix, parseDoctype, parseNameList,
};
static_assert(sizeof valueParsers / sizeof valueParsers[0] == NameListParser + 1,
              "one parser per OptionParser value");

}  // namespace

bool configCharsAreBytes(const Document* doc) {
    if (!doc->configStream) return false;
    switch (inputEncoding(doc->configStream)) {
        case EncRaw:
        case EncIso2022:
        case EncBig5:
        case EncShiftjis:
            return true;
        default:
            return false;
    }
}

uint8_t* appendConfigChar(uint8_t* out, uint32_t c, bool bytes) {
    if (!bytes) return appendUtf8(out, c);
    if (c > 0xFF) *out++ = uint8_t(c >> 8);
    *out++ = uint8_t(c);
    return out;
}

int nextConfigChar(Document* doc) {
    doc->configChar = doc->configStream ? readChar(doc->configStream) : EndOfStream;
    return doc->configChar;
}

void skipConfigBlanks(Document* doc) {
    while (isBlank(doc->configChar)) nextConfigChar(doc);
}

void readRawValue(Document* doc, char* dest) {
    skipConfigBlanks(doc);
    int c = doc->configChar;
    int quote = 0;
    if (c == '"' || c == '\'') {
        quote = c;
        c = nextConfigChar(doc);
    }
    auto* out = reinterpret_cast<uint8_t*>(dest);
    size_t count = 0;
    bool started = false;
    bool bytes = configCharsAreBytes(doc);
    while (c != EndOfStream && !isLineEnd(c) && !(quote && c == quote) && count < RawValueChars) {
        if (isBlank(c)) {
            if (started) {
                *out++ = ' ';
                ++count;
            }
        } else {
            started = true;
            out = appendConfigChar(out, uint32_t(c), bytes);
            ++count;
        }
        c = nextConfigChar(doc);
    }
    if (quote && c == quote) nextConfigChar(doc);
    *out = '\0';
}

int parseOptionValue(Document* doc, const OptionDef& option) {
    ValueParser parser = valueParsers[option.parser];
    return parser ? parser(doc, option) : 0;
}

int parseOptionText(Document* doc, const OptionDef& option, const char* text) {
    size_t length = strlen(text);
    if (length > 0xFFFFFFF0u) length = 0xFFFFFFF0u;
    // The terminating NUL goes in too; the input stream drops it.
    Buffer buf;
    bufferInit(&buf, doc->allocator);
    bufferAttach(&buf, reinterpret_cast<uint8_t*>(const_cast<char*>(text)), uint32_t(length + 1));
    InputStream* in = newDocumentInputOverBuffer(doc, &buf, EncRaw);
    if (!in) return 0;

    InputStream* outerStream = doc->configStream;
    int outerChar = doc->configChar;
    doc->configStream = in;
    doc->configChar = readChar(in);
    int result = parseOptionValue(doc, option);
    freeInputStream(in);
    doc->configStream = outerStream;
    doc->configChar = outerChar;
    bufferDetach(&buf);
    return result;
}

int setOptionText(Document* doc, OptionId id, const char* text) {
    if (!doc) return 0;
    MessagesApartFromInput apart(doc);
    if (!isCatalogued(id)) {
        char number[16];
        boundedFormat(number, sizeof number, "%u", unsigned(id));
        reportUnknownOption(doc, number);
        return 0;
    }
    const OptionDef& option = optionDef(id);
    if (option.parser == NoParser || !text) return rejected(doc, option);
    return parseOptionText(doc, option, text);
}

}  // namespace vesk
