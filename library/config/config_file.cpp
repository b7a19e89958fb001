// Configuration files: reading them line by line, options given by name, the option
// callbacks for names outside the catalogue, and writing a configuration back out.
//
// A file is a series of "name: value" lines. Lines beginning with "#" or "/" are comments;
// lines beginning with white space are continuation lines that only the name-list parser
// reads. The name is everything before the ":" (not trimmed, at most 63 characters).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/option_state.h"
#include "config/option_table.h"
#include "config/value_parsers.h"
#include "core/strings.h"
#include "encoding/encoding_names.h"
#include "encoding/input_stream.h"
#include "encoding/output_stream.h"
#include "encoding/utf.h"
#include "messages/document_streams.h"
#include "messages/report.h"
#include "platform/platform.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

constexpr size_t MaxNameChars = 63;

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// A path beginning with "~/" with $HOME in place of the "~"; nothing when the path is
// used as given (no such prefix, or no HOME).
char* expandHome(Document* doc, const char* path) {
    if (path[0] != '~' || path[1] != '/') return nullptr;
    const char* home = getenv("HOME");
    if (!home) return nullptr;
    size_t homeLength = strlen(home);
    size_t restLength = strlen(path + 1);
    auto* expanded = static_cast<char*>(allocate(doc->allocator, homeLength + restLength + 1));
    memcpy(expanded, home, homeLength);
    memcpy(expanded + homeLength, path + 1, restLength + 1);
    return expanded;
}

bool offerToCallbacks(Document* doc, const char* name, const char* value) {
    if (doc->optionCallback && doc->optionCallback(name, value)) return true;
    if (doc->docOptionCallback && doc->docOptionCallback(doc, name, value)) return true;
    return false;
}

// One line that is not a comment, from its first character.
void readOptionLine(Document* doc) {
    char name[MaxNameChars * 4 + 1];
    auto* out = reinterpret_cast<uint8_t*>(name);
    size_t count = 0;
    bool bytes = configCharsAreBytes(doc);
    int c = doc->configChar;
    while (c != ':' && c != EndOfStream && !isLineEnd(c) && count < MaxNameChars) {
        out = appendConfigChar(out, uint32_t(c), bytes);
        ++count;
        c = nextConfigChar(doc);
    }
    *out = '\0';
    if (c != ':') return;  // no name on this line
    nextConfigChar(doc);

    if (const OptionDef* option = getOptionByName(name)) {
        // An option that cannot be set from text is not silently passed over.
        if (option->parser == NoParser)
            reportBadArgument(doc, option->name);
        else
            parseOptionValue(doc, *option);
        return;
    }
    if (doc->optionCallback || doc->docOptionCallback) {
        auto* value = static_cast<char*>(allocate(doc->allocator, RawValueBytes));
        readRawValue(doc, value);
        bool handled = offerToCallbacks(doc, name, value);
        release(doc->allocator, value);
        if (handled) return;
    }
    reportUnknownOption(doc, name);
}

// Over the rest of this line and its line end, and over every following line that
// begins with white space (continuation lines and blank lines).
void skipToNextOptionLine(Document* doc) {
    int c = doc->configChar;
    do {
        while (c != EndOfStream && !isLineEnd(c)) c = nextConfigChar(doc);
        if (c == EndOfStream) return;
        int end = c;
        c = nextConfigChar(doc);
        if (end == '\r' && c == '\n') c = nextConfigChar(doc);
    } while (isBlank(c) || isLineEnd(c));
}

void readConfigLines(Document* doc) {
    skipConfigBlanks(doc);
    while (doc->configChar != EndOfStream) {
        int c = doc->configChar;
        if (c != '#' && c != '/') readOptionLine(doc);
        skipToNextOptionLine(doc);
    }
}

}  // namespace

int loadConfigFileWithEncoding(Document* doc, const char* path, const char* encoding) {
    if (!doc || !path) return StatusBadArgument;
    MessagesApartFromInput apart(doc);
    char* expanded = expandHome(doc, path);
    const char* name = expanded ? expanded : path;
    int encodingId = encoding ? encodingByShortName(encoding) : -1;
    FILE* file = nullptr;
    // A directory opens as an empty stream on some systems; it is not a configuration file.
    if (encodingId >= 0 && platform::pathKind(name) != platform::PathKind::Directory)
        file = fopen(name, "r");
    InputStream* in = file ? newDocumentInputOverStdio(doc, file, CharEncoding(encodingId)) : nullptr;
    if (!in) {
        if (file) fclose(file);
        reportFileProblem(doc, FILE_CANT_OPEN_CFG, name);
        if (expanded) release(doc->allocator, expanded);
        return StatusNoConfigFile;
    }

    uint32_t messagesBefore = doc->counters.configErrors;
    InputStream* outerStream = doc->configStream;
    int outerChar = doc->configChar;
    doc->configStream = in;
    doc->configChar = readChar(in);
    readConfigLines(doc);
    freeInputStream(in);
    fclose(file);
    doc->configStream = outerStream;
    doc->configChar = outerChar;
    if (expanded) release(doc->allocator, expanded);

    applyOptionAdjustments(doc);
    return doc->counters.configErrors != messagesBefore ? 1 : 0;
}

int loadConfigFile(Document* doc, const char* path) {
    return loadConfigFileWithEncoding(doc, path, "ascii");
}

bool configFileExists(Document* doc, const char* path) {
    if (!doc || !path) return false;
    char* expanded = expandHome(doc, path);
    bool exists = platform::pathKind(expanded ? expanded : path) != platform::PathKind::Missing;
    if (expanded) release(doc->allocator, expanded);
    return exists;
}

int setOptionByName(Document* doc, const char* name, const char* value) {
    if (!doc) return 0;
    MessagesApartFromInput apart(doc);
    if (const OptionDef* option = getOptionByName(name)) return setOptionText(doc, option->id, value);
    if (name && offerToCallbacks(doc, name, value ? value : "")) return 1;
    reportUnknownOption(doc, name);
    return 0;
}

// ---- Writing a configuration ----

namespace {

void putText(OutputStream* out, const char* text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    for (; *s; ++s) {
        uint32_t c = *s;
        if (c >= 0x80) s += decodeOneUtf8(s, &c);
        putChar(out, c);
    }
}

// The value text of an option as a configuration line writes it, in buffer (room for
// 24 bytes) or as a text of its own; nothing when the option has no line to write.
// Sets *failed when a value has no label in its pick list.
const char* valueToWrite(const Document* doc, const OptionDef& option, char* buffer, bool* failed) {
    const OptionValue& value = doc->options[option.id];
    if (option.id == OptDoctype) {
        // doctype is written from its mode; auto (the default) writes no line, since an
        // empty value would not read back.
        uint64_t mode = cfg(doc, OptDoctypeMode);
        if (mode == DoctypeAuto) return nullptr;
        if (mode == DoctypeUser) return "";  // the quoted text, written by the caller
        const char* label = getPickLabel(&option, mode);
        if (!label) *failed = true;
        return label;
    }
    if (option.type == OptionString) {
        if (value.p == option.defaultText) return nullptr;
        return value.p ? value.p : "";
    }
    if (value.v == option.defaultValue) return nullptr;
    if (option.pickList) {
        const char* label = getPickLabel(&option, value.v);
        if (!label) *failed = true;
        return label;
    }
    if (option.type == OptionBoolean) return value.v ? "yes" : "no";
    boundedFormat(buffer, 24, "%llu", static_cast<unsigned long long>(value.v));
    return buffer;
}

int writeConfig(Document* doc, OutputStream* out) {
    for (const OptionDef& option : optionTable) {
        if (option.id == OptUnknown || option.parser == NoParser) continue;
        char number[24];
        bool failed = false;
        const char* value = valueToWrite(doc, option, number, &failed);
        if (failed) return StatusNoConfigFile;
        if (!value) continue;
        putText(out, option.name);
        putText(out, ": ");
        if (option.id == OptDoctype && cfg(doc, OptDoctypeMode) == DoctypeUser) {
            putChar(out, '"');
            if (cfgStr(doc, OptDoctype)) putText(out, cfgStr(doc, OptDoctype));
            putChar(out, '"');
        } else {
            putText(out, value);
        }
        putChar(out, '\n');
    }
    return StatusOk;
}

CharEncoding configOutputEncoding(const Document* doc) {
    uint64_t encoding = cfg(doc, OptOutputEncoding);
    return encoding < uint64_t(EncodingCount) ? CharEncoding(encoding) : EncUtf8;
}

NewlineStyle configNewline(const Document* doc) {
    uint64_t style = cfg(doc, OptNewline);
    return style <= NewlineCR ? NewlineStyle(style) : PlatformNewline;
}

}  // namespace

int saveConfigFile(Document* doc, const char* path) {
    if (!doc || !path) return StatusBadArgument;
    // The old file stays as it was until the new one is complete.
    platform::SafeWrite write;
    if (!platform::beginSafeWrite(path, &write)) return StatusNoConfigFile;
    OutputStream* out = newOutputStreamOverStdio(streamAllocator(doc), write.file, configOutputEncoding(doc), configNewline(doc));
    if (!out) {
        platform::abandonSafeWrite(&write);
        return StatusNoConfigFile;
    }
    int result = writeConfig(doc, out);
    freeOutputStreamKeepFile(out);
    if (result != StatusOk) {
        platform::abandonSafeWrite(&write);
        return result;
    }
    return platform::commitSafeWrite(&write) ? StatusOk : StatusNoConfigFile;
}

int saveConfigToSink(Document* doc, ByteSink* sink) {
    if (!doc || !sink) return StatusBadArgument;
    OutputStream* out = newOutputStreamOverSink(streamAllocator(doc), sink, configOutputEncoding(doc), configNewline(doc));
    if (!out) return StatusNoStream;
    int result = writeConfig(doc, out);
    freeOutputStream(out);
    return result;
}

}  // namespace vesk
