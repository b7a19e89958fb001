// Reporting: dispatch of a message code to its formatter, the record built from it, the
// hooks, muting, counting, the display gates and printing; the end-of-document count
// summary, the end-of-run footnotes chosen by the advice flags and the general information.
//
// Conventions in this file: a formatter reads the caller's further arguments (a copy of
// the va_list, so that a follow-up code can read them again) into a Composition: the
// position, the level and the message's own arguments. A formatter that finds a required
// argument missing returns false and nothing is reported or counted.
#include "messages/report.h"


#include <cstdarg>
#include <cstring>

#include "encoding/encoding_names.h"
#include "encoding/input_stream.h"
#include "encoding/output_stream.h"
#include "localisation/language.h"
#include "messages/json_lines.h"
#include "messages/message_catalogue.h"
#include "messages/message_record.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "tree/versions.h"
#include "vesk/document.h"
#include "vesk/encodings.h"
#include "vesk/options.h"

namespace vesk {

namespace {

constexpr size_t AttributeDescSize = 64;
constexpr size_t GeneralDescSize = 256;

// What a formatter produces.
struct Composition {
    Node* positionNode = nullptr;  // the node whose position is used
    int line = 0;
    int column = 0;
    ReportLevel level = InfoLevel;
    MessageValues values{};
    char desc[GeneralDescSize];
    char edesc[GeneralDescSize];
    char number[32];
};

const char* textOf(MessageCode code) {
    const char* text = getString(code);
    return text ? text : "";
}

// The short description of a node used inside messages, cut to fit size bytes.
const char* describeNode(Node* node, char* out, size_t size) {
    out[0] = '\0';
    if (!node) return out;
    MessageValue name{node->element ? node->element : "", 0, true};
    switch (node->kind) {
        case StartTagNode:
        case StartEndTagNode: fillFormat(out, size, "<%s>", &name, 1); break;
        case EndTagNode: fillFormat(out, size, "</%s>", &name, 1); break;
        case DocTypeNode: fillFormat(out, size, "<!DOCTYPE>", nullptr, 0); break;
        case TextNode: fillFormat(out, size, textOf(STRING_PLAIN_TEXT), nullptr, 0); break;
        case XmlDeclNode: fillFormat(out, size, textOf(STRING_XML_DECLARATION), nullptr, 0); break;
        default: fillFormat(out, size, "%s", &name, 1); break;
    }
    return out;
}

const char* elementName(const Node* node) { return node && node->element ? node->element : ""; }

// The version the document is being written as, else the one its doctype declares.
const char* versionName(Document* doc) {
    const char* name = nullptr;
    if (Lexer* lexer = doc->lexer) name = nameForVersion(lexer->versionEmitted ? lexer->versionEmitted : lexer->doctypeVersion);
    return name ? name : textOf(STRING_HTML_PROPRIETARY);
}

void positionAt(Composition& c, Node* node) {
    c.positionNode = node;
    c.line = node ? node->line : 0;
    c.column = node ? node->column : 0;
}

void positionAtLexer(Composition& c, Document* doc) {
    c.positionNode = nullptr;
    c.line = doc->lexer ? doc->lexer->line : 0;
    c.column = doc->lexer ? doc->lexer->column : 0;
}

// A message that would take its position from a node but is reported without one is
// placed where the lexer stands: the tokenizer reports many of its findings that way,
// after recording the position it means (the first bad "--" of a comment, for example).
void positionAtNodeOrLexer(Composition& c, Document* doc, Node* node) {
    if (node)
        positionAt(c, node);
    else
        positionAtLexer(c, doc);
}

void findPosition(Composition& c, Document* doc, const DispatchRow& row, Node* element, Node* node) {
    switch (row.position) {
        case FromNode: positionAtNodeOrLexer(c, doc, node); break;
        case FromElementOrNode: positionAtNodeOrLexer(c, doc, element ? element : node); break;
        case FromElement: positionAtNodeOrLexer(c, doc, element); break;
        case FromInput:
            if (doc->lexer && doc->input) {
                doc->lexer->line = inputLine(doc->input);
                doc->lexer->column = inputColumn(doc->input);
            }
            positionAtLexer(c, doc);
            break;
        case FromLexer: positionAtLexer(c, doc); break;
        case FromNone: positionAt(c, nullptr); break;
    }
}

const char* customTagWord(const Document* doc) {
    switch (cfg(doc, OptCustomTags)) {
        case CustomTagsBlocklevel: return textOf(VESKCUSTOMBLOCKLEVEL_STRING);
        case CustomTagsEmpty: return textOf(VESKCUSTOMEMPTY_STRING);
        case CustomTagsInline: return textOf(VESKCUSTOMINLINE_STRING);
        default: return textOf(VESKCUSTOMPRE_STRING);
    }
}

bool formatAttribute(Composition& c, Document* doc, const DispatchRow& row, Node* node, va_list args) {
    const char* desc = describeNode(node, c.desc, AttributeDescSize);
    MessageValues& v = c.values;
    // The attribute is read only by the messages that print its name or value, so a
    // caller reporting a description-only message need not pass one.
    if (row.shape == ShapeDesc) {
        addText(v, desc);
        return true;
    }
    const Attribute* attr = va_arg(args, const Attribute*);
    const char* name = attr && attr->name ? attr->name : "NULL";
    const char* value = attr && attr->value ? attr->value : "NULL";
    switch (row.shape) {
        case ShapeName: addText(v, name); break;
        case ShapeDescName: addText(v, desc); addText(v, name); break;
        case ShapeDescValue: addText(v, desc); addText(v, value); break;
        case ShapeDescNameValue: addText(v, desc); addText(v, name); addText(v, value); break;
        case ShapeDescValueName: addText(v, desc); addText(v, value); addText(v, name); break;
        case ShapeDescNameVersion: addText(v, desc); addText(v, name); addText(v, versionName(doc)); break;
        default: return false;
    }
    return true;
}

bool formatCharacter(Composition& c, Document* doc, const DispatchRow& row, va_list args) {
    uint32_t code = va_arg(args, unsigned);
    bool discarded = va_arg(args, int) != 0;
    const char* action = textOf(discarded ? STRING_DISCARDING : STRING_REPLACING);
    MessageValues& v = c.values;
    switch (row.shape) {
        case ShapeEncodingNames: {
            int inputId = doc->input ? int(inputEncoding(doc->input)) : int(cfg(doc, OptInputEncoding));
            addText(v, encodingMessageName(inputId));
            addText(v, encodingMessageName(int(code)));
            break;
        }
        case ShapeActionDecimal: {
            MessageValue n{nullptr, code, false};
            fillFormat(c.number, sizeof c.number, "%u", &n, 1);
            addText(v, action);
            addText(v, c.number);
            break;
        }
        case ShapeActionHex: {
            MessageValue n{nullptr, code, false};
            fillFormat(c.number, sizeof c.number, "U+%04X", &n, 1);
            addText(v, action);
            addText(v, c.number);
            break;
        }
        case ShapeActionEncodingByte: {
            MessageValue n{nullptr, code, false};
            fillFormat(c.number, sizeof c.number, "0x%02X", &n, 1);
            const char* charset = doc->input ? inputConversionName(doc->input) : nullptr;
            addText(v, action);
            addText(v, charset ? charset : "unknown");
            addText(v, c.number);
            break;
        }
        default: return false;
    }
    doc->advice.charAdvice |= row.charAdvice;
    return true;
}

bool formatGeneral(Composition& c, Document* doc, const DispatchRow& row, Node* element, Node* node, va_list args) {
    MessageValues& v = c.values;
    auto desc = [&] { return describeNode(node, c.desc, GeneralDescSize); };
    auto edesc = [&] { return describeNode(element, c.edesc, GeneralDescSize); };
    switch (row.shape) {
        case ShapeNoArguments: break;
        case ShapeDesc: addText(v, desc()); break;
        case ShapeElementDesc: addText(v, edesc()); break;
        case ShapeElementDescDesc: addText(v, edesc()); addText(v, desc()); break;
        case ShapeTextOrNull: {
            const char* text = va_arg(args, const char*);
            addText(v, text ? text : "NULL");
            break;
        }
        case ShapeRequiredText: {
            const char* text = va_arg(args, const char*);
            if (!text) return false;
            addText(v, text);
            break;
        }
        case ShapeTwoTexts:
        case ShapeThreeTexts:
            for (int i = row.shape == ShapeTwoTexts ? 2 : 3; i > 0; --i) {
                const char* text = va_arg(args, const char*);
                addText(v, text ? text : "NULL");
            }
            break;
        case ShapeTwoCodes: {
            uint32_t first = va_arg(args, unsigned);
            uint32_t second = va_arg(args, unsigned);
            addNumber(v, first);
            addNumber(v, second);
            break;
        }
        case ShapeNodeName:
            if (!node) return false;
            addText(v, elementName(node));
            break;
        case ShapeNodeNameTwice:
            if (!node) return false;
            addText(v, elementName(node));
            addText(v, elementName(node));
            break;
        case ShapeNodeNameElementName:
            if (!node || !element) return false;
            addText(v, elementName(node));
            addText(v, elementName(element));
            break;
        case ShapeDescElementName:
            if (!element) return false;
            addText(v, desc());
            addText(v, elementName(element));
            break;
        case ShapeElementName:
            if (!element) return false;
            addText(v, elementName(element));
            break;
        case ShapeElementNameDesc:
            if (!element) return false;
            addText(v, elementName(element));
            addText(v, desc());
            break;
        case ShapeCustomTag: addText(v, edesc()); addText(v, customTagWord(doc)); break;
        case ShapeDescVersion: addText(v, desc()); addText(v, versionName(doc)); break;
        case ShapeDescRequiredText: {
            const char* text = va_arg(args, const char*);
            if (!text) return false;
            addText(v, desc());
            addText(v, text);
            break;
        }
        default: return false;
    }
    return true;
}

bool runFormatter(Composition& c, Document* doc, const DispatchRow& row, Node* element, Node* node, va_list args) {
    c.level = ReportLevel(row.level);
    findPosition(c, doc, row, element, node);
    switch (row.formatter) {
        case FormatAccess:
            doc->advice.accessAdvice |= 0x80000000u;
            return true;
        case FormatAttribute: return formatAttribute(c, doc, row, node, args);
        case FormatCharacter: return formatCharacter(c, doc, row, args);
        case FormatGeneral: return formatGeneral(c, doc, row, element, node, args);
        case FormatDiscard:
            doc->carriedReads |= ReadFormAdvice;
            c.level = doc->advice.formAdvice ? ErrorLevel : WarningLevel;
            addText(c.values, describeNode(node, c.desc, GeneralDescSize));
            return true;
    }
    return false;
}

// ---- hooks ----

bool callArgFilterWith(ReportArgFilter filter, Document* doc, ReportLevel level, unsigned line, unsigned column,
                       const char* key, ...) {
    va_list args;
    va_start(args, key);
    bool accept = filter(doc, level, line, column, key, args);
    va_end(args);
    return accept;
}

// Hands the message's own arguments to the argument filter as a real va_list, each
// value with its own type: texts as const char*, numbers as unsigned.
template <typename... Values>
bool callArgFilter(ReportArgFilter filter, const MessageRecord* r, const MessageValues& values, int next,
                   Values... passed) {
    if constexpr (sizeof...(Values) < MaxMessageValues) {
        if (next < values.count) {
            const MessageValue& v = values.values[next];
            if (v.isText) return callArgFilter(filter, r, values, next + 1, passed..., v.text);
            return callArgFilter(filter, r, values, next + 1, passed..., unsigned(v.number));
        }
    }
    return callArgFilterWith(filter, r->document, r->level, unsigned(r->line), unsigned(r->column), r->key,
                             passed...);
}

bool isMuted(const Document* doc, uint32_t code) {
    if (const uint32_t* list = doc->muteList)
        for (; *list; ++list)
            if (*list == code) return true;
    return false;
}

void countMessage(Document* doc, ReportLevel level) {
    MessageCounters& n = doc->counters;
    switch (level) {
        case InfoLevel: ++n.infos; break;
        case WarningLevel: ++n.warnings; break;
        case ConfigLevel: ++n.configErrors; break;
        case AccessLevel: ++n.accessWarnings; break;
        case ErrorLevel: ++n.errors; break;
        case DocumentLevel: ++n.documentMessages; break;
        default: break;
    }
}

bool hiddenWhenQuiet(uint32_t code, ReportLevel level) {
    switch (code) {
        case STRING_CONTENT_LOOKS:
        case STRING_DOCTYPE_GIVEN:
        case STRING_NO_SYSID: return true;
        case STRING_NEEDS_INTERVENTION:
        case STRING_WOULD_CHANGE: return false;  // what the run was for
        default: break;
    }
    return level == InfoLevel || level == ConfigLevel || level >= SummaryLevel;
}

bool isDocumentSummary(uint32_t code) {
    return code == STRING_NO_ERRORS || code == STRING_ERROR_COUNT || code == STRING_NOT_ALL_SHOWN;
}

// The json form: report messages and the result of a check as message objects, the count
// summary as a summary object; the other dialogue texts are prose for people and are left out.
void writeJsonForm(Document* doc, MessageRecord* r) {
    composeMessage(r);
    bool message = r->level <= PanicLevel || r->code == STRING_WOULD_CHANGE;
    if (!message && !isDocumentSummary(r->code)) return;
    Buffer line;
    bufferInit(&line, doc->allocator);
    if (message)
        composeJsonMessage(&line, doc->inputName, r->line, r->column, r->level, r->code, r->key, r->message);
    else
        composeJsonSummary(&line, doc->inputName, doc->counters.errors, doc->counters.warnings,
                           doc->counters.infos - doc->infosAtRead);
    putMessage(doc->messageStream, reinterpret_cast<const char*>(line.bytes), line.size, true);
    bufferFree(&line);
}

// Whether a counted message is shown: accepted by the hooks, not muted, and let through
// by the gates of the options (errorsBefore: the errors counted before this one).
bool passesGates(const Document* doc, uint32_t code, ReportLevel level, bool accepted, bool muted,
                 uint32_t errorsBefore) {
    if (!accepted || muted) return false;
    if (level <= PanicLevel && !(uint64_t(errorsBefore) < cfg(doc, OptShowErrors))) return false;
    if (cfgBool(doc, OptQuiet) && hiddenWhenQuiet(code, level)) return false;
    if (!cfgBool(doc, OptShowInfo) && (level == InfoLevel || level == InformationLevel)) return false;
    if (!cfgBool(doc, OptShowWarnings) && level == WarningLevel) return false;
    return true;
}

void writeShown(Document* doc, MessageRecord* r) {
    if (cfg(doc, OptMessageFormat) == MessageFormatJson) {
        writeJsonForm(doc, r);
        return;
    }
    composeMessage(r);
    putMessage(doc->messageStream, r->output, r->outputLength, true);
}

// Counts a message, decides whether it is shown and prints it. Its record, with every text
// composed, is built only for someone who will read it: the hooks, which see every message
// at a report level (the message callback every message), or the message stream when the
// message is shown, which reads only the texts of a record made in place. Most messages of
// a large document are neither.
void emit(Document* doc, Node* node, MessageCode code, int line, int column, ReportLevel level,
          const MessageValues& values) {
    bool reportLevel = level <= PanicLevel;
    // Shown or not, counted or not, a message now depends on counters and positions of
    // an input before this document's own.
    if (doc->countersCarried) doc->carriedReads |= ReadBeforeOwnInput;

    bool hooks = doc->messageCallback || (reportLevel && (doc->reportFilter || doc->reportArgFilter));
    if (!hooks) {
        bool muted = isMuted(doc, code);
        uint32_t errorsBefore = doc->counters.errors;
        countMessage(doc, level);
        if (!passesGates(doc, code, level, true, muted, errorsBefore) || !doc->messageStream) return;
        MessageRecord shown;
        initMessageForTexts(&shown, doc, node, code, line, column, level, values);
        writeShown(doc, &shown);
        releaseMessageTexts(&shown);
        return;
    }

    MessageRecord* r = buildMessage(doc, node, code, line, column, level, values);
    // The mute mark is set before the hooks run, so that a message callback can see it.
    r->muted = isMuted(doc, r->code);
    if (reportLevel) {
        if (doc->reportFilter) {
            composeMessage(r);
            r->accepted = doc->reportFilter(doc, level, unsigned(r->line), unsigned(r->column), r->message) && r->accepted;
        }
        if (doc->reportArgFilter) r->accepted = callArgFilter(doc->reportArgFilter, r, values, 0) && r->accepted;
    }
    if (doc->messageCallback) r->accepted = doc->messageCallback(r) && r->accepted;

    uint32_t errorsBefore = doc->counters.errors;
    countMessage(doc, level);

    if (passesGates(doc, r->code, level, r->accepted, r->muted, errorsBefore) && doc->messageStream) writeShown(doc, r);
    freeMessage(r);
}

void dispatch(Document* doc, Node* element, Node* node, MessageCode code, va_list args) {
    // A follow-up row repeats the dispatch for its code with the same arguments; the chain
    // is bounded so that a table mistake cannot loop.
    for (int step = 0; code && step < 4; ++step) {
        const DispatchRow* row = findDispatchRow(code);
        if (!row) return;
        Composition c;
        va_list copy;
        va_copy(copy, args);
        bool produced = runFormatter(c, doc, *row, element, node, copy);
        va_end(copy);
        if (produced) emit(doc, c.positionNode, code, c.line, c.column, c.level, c.values);
        code = MessageCode(row->followUp);
    }
}

}  // namespace

void report(Document* doc, Node* element, Node* node, unsigned code, ...) {
    if (!doc) return;
    va_list args;
    va_start(args, code);
    dispatch(doc, element, node, MessageCode(code), args);
    va_end(args);
}

void reportDialogue(Document* doc, unsigned code, ...) {
    if (!doc) return;
    uint32_t level = dialogueLevel(code);
    if (!level) return;
    MessageValues values{};
    switch (code) {
        case TEXT_SGML_CHARS:
        case TEXT_VENDOR_CHARS:
        case STRING_WOULD_CHANGE: {
            va_list args;
            va_start(args, code);
            const char* text = va_arg(args, const char*);  // the encoding name, or the input's
            va_end(args);
            addText(values, text ? text : "NULL");
            break;
        }
        case STRING_ERROR_COUNT:
        case STRING_NOT_ALL_SHOWN: {
            uint32_t warnings = doc->counters.warnings;
            uint32_t errors = doc->counters.errors;
            addNumber(values, warnings);
            addText(values, getPluralString(STRING_ERROR_COUNT_WARNING, warnings));
            addNumber(values, errors);
            addText(values, getPluralString(STRING_ERROR_COUNT_ERROR, errors));
            break;
        }
        default: break;
    }
    emit(doc, nullptr, MessageCode(code), 0, 0, ReportLevel(level), values);
}

// ---- convenience forms ----

void reportNode(Document* doc, Node* node, MessageCode code) { report(doc, nullptr, node, code); }

void reportAttribute(Document* doc, Node* node, Attribute* attr, MessageCode code) {
    report(doc, nullptr, node, code, attr);
}

void reportBadArgument(Document* doc, const char* option) {
    report(doc, nullptr, nullptr, STRING_MISSING_MALFORMED, option);
}

void reportUnknownOption(Document* doc, const char* text) {
    report(doc, nullptr, nullptr, STRING_UNKNOWN_OPTION, text);
}

void reportFileProblem(Document* doc, MessageCode code, const char* path) { report(doc, nullptr, nullptr, code, path); }

void reportEncodingError(Document* doc, MessageCode code, uint32_t c, bool discarded) {
    report(doc, nullptr, nullptr, code, unsigned(c), int(discarded));
}

void reportMissingAttribute(Document* doc, Node* node, const char* name) {
    report(doc, nullptr, node, MISSING_ATTRIBUTE, name);
}

// ---- muting ----

void muteMessage(Document* doc, OptionId option, const char* key) {
    if (!doc) return;
    int code = codeOfKey(key);
    // The report messages: the original range, and those added after the catalogue (which
    // have a dispatch row of a report level, unlike the texts added with them).
    const DispatchRow* row = code > int(VESKSTRINGS_LAST) ? findDispatchRow(uint32_t(code)) : nullptr;
    bool reportMessage = (code >= int(ADDED_MISSING_CHARSET) && code <= int(XML_ID_SYNTAX)) ||
                         (row && row->level != AccessLevel);
    if (!reportMessage) {
        const char* name = getOptionName(getOptionById(option));
        report(doc, nullptr, nullptr, STRING_ARGUMENT_BAD, name ? name : "", key ? key : "");
        return;
    }
    // A key muted again is acknowledged but not added twice: every report scans this list,
    // so it must stay as short as the report range however often a key is repeated.
    if (isMuted(doc, uint32_t(code))) {
        report(doc, nullptr, nullptr, STRING_MUTING_TYPE, key);
        return;
    }
    // Room for the new code and the terminating zero; the list starts at 10 and doubles.
    if (doc->muteCount + 2 > doc->muteCapacity) {
        uint32_t capacity = doc->muteCapacity ? doc->muteCapacity * 2 : 10;
        doc->muteList = static_cast<uint32_t*>(reallocate(doc->allocator, doc->muteList, capacity * sizeof(uint32_t)));
        doc->muteCapacity = capacity;
    }
    doc->muteList[doc->muteCount++] = uint32_t(code);
    doc->muteList[doc->muteCount] = 0;
    report(doc, nullptr, nullptr, STRING_MUTING_TYPE, key);
}

bool hasMutedMessages(const Document* doc) { return doc && doc->muteList && doc->muteList[0]; }

const char* nextMutedKey(const Document* doc, uint32_t* cursor) {
    if (!cursor) return nullptr;
    if (!doc || *cursor == 0 || *cursor > doc->muteCount) {
        *cursor = 0;
        return nullptr;
    }
    const char* key = keyOfCode(doc->muteList[*cursor - 1]);
    *cursor = *cursor < doc->muteCount ? *cursor + 1 : 0;
    return key;
}

// ---- summaries ----

void reportErrorCount(Document* doc) {
    if (!doc) return;
    uint32_t warnings = doc->counters.warnings;
    uint32_t errors = doc->counters.errors;
    if (warnings == 0 && errors == 0) {
        reportDialogue(doc, STRING_NO_ERRORS);
    } else if (uint64_t(errors) <= cfg(doc, OptShowErrors) && cfgBool(doc, OptShowWarnings)) {
        reportDialogue(doc, STRING_ERROR_COUNT);
    } else {
        reportDialogue(doc, STRING_NOT_ALL_SHOWN);
    }
}

namespace {

// The encoding named in the character footnotes.
const char* footnoteEncodingName(const Document* doc) {
    switch (cfg(doc, OptCharEncoding)) {
        case EncWin1252: return "Windows-1252";
        case EncMac: return "MacRoman";
        case EncIbm858: return "ibm858";
        case EncLatin0: return "latin0";
        default: {
            const char* text = getString(STRING_SPECIFIED);
            return text ? text : "";
        }
    }
}

}  // namespace

void reportFootnotes(Document* doc) {
    if (!doc) return;
    AdviceFlags& advice = doc->advice;

    // A noframes element cancels the frames advice.
    constexpr uint32_t FramesSeen = 0x10, NoFramesSeen = 0x20;
    uint32_t frames = advice.accessAdvice & (FramesSeen | NoFramesSeen);
    if (frames && frames != FramesSeen) advice.accessAdvice &= ~(FramesSeen | NoFramesSeen);

    uint32_t chars = advice.charAdvice;
    if (chars & 0x1) reportDialogue(doc, TEXT_VENDOR_CHARS, footnoteEncodingName(doc));
    if (chars & (0x2 | 0x40)) reportDialogue(doc, TEXT_SGML_CHARS, footnoteEncodingName(doc));
    if (chars & 0x4) reportDialogue(doc, TEXT_INVALID_UTF8);
    if (chars & 0x8) reportDialogue(doc, TEXT_INVALID_UTF16);
    if (chars & 0x20) reportDialogue(doc, TEXT_INVALID_URI);

    if (advice.formAdvice & 0x1) reportDialogue(doc, TEXT_BAD_FORM);
    if (advice.formAdvice & 0x2) reportDialogue(doc, TEXT_BAD_MAIN);

    if (uint32_t access = advice.accessAdvice) {
        uint64_t level = cfg(doc, OptAccessibilityCheck);
        if (level == 0) {
            if (access & 0x4) reportDialogue(doc, TEXT_M_SUMMARY);
            if (access & 0x1) reportDialogue(doc, TEXT_M_IMAGE_ALT);
            if (access & 0x8) reportDialogue(doc, TEXT_M_IMAGE_MAP);
            if (access & 0x2) reportDialogue(doc, TEXT_M_LINK_ALT);
            if ((access & (FramesSeen | NoFramesSeen)) == FramesSeen) reportDialogue(doc, TEXT_USING_FRAMES);
        }
        reportDialogue(doc, level > 0 ? TEXT_ACCESS_ADVICE2 : TEXT_ACCESS_ADVICE1);
    }

    uint32_t layout = advice.layoutAdvice;
    if (layout & 0x2) reportDialogue(doc, TEXT_USING_LAYER);
    if (layout & 0x1) reportDialogue(doc, TEXT_USING_SPACER);
    if (layout & 0x8) reportDialogue(doc, TEXT_USING_FONT);
    if (layout & 0x4) reportDialogue(doc, TEXT_USING_NOBR);
    if (layout & 0x10) reportDialogue(doc, TEXT_USING_BODY);

    if (advice.footnoteAdvice & 0x1) reportDialogue(doc, FOOTNOTE_TRIM_EMPTY_ELEMENT);
}

void reportGeneralInfo(Document* doc) {
    if (!doc) return;
    reportDialogue(doc, TEXT_GENERAL_INFO);
    reportDialogue(doc, TEXT_GENERAL_INFO_PLEA);
}

}  // namespace vesk
