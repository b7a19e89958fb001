// Document life: creation, release, callbacks, message destinations and counters.
#include <cstdio>
#include <cstring>

#include "config/option_state.h"
#include "dictionaries/dictionary_state.h"
#include "document/batch_recording.h"
#include "document/document_creation.h"
#include "encoding/output_stream.h"
#include "lexer/lexer.h"
#include "localisation/language.h"
#include "messages/document_streams.h"
#include "messages/json_lines.h"
#include "messages/report.h"
#include "platform/platform.h"
#include "printer/printer.h"
#include "tree/document_record.h"
#include "vesk/encodings.h"
#include "vesk/messages.h"
#include "vesk/options.h"

namespace vesk {

// Creates and releases document records, directs their messages and turns their counters into a
// status. Creation zeroes a record, gives it a pool and default state, then adds the language and
// standard error; release flushes the messages, frees what the record owns and gives back the
// record after that. The destination setters build a new stream first and then swap it in,
// flushing the old one and freeing it unless it is the process-wide one. While a recording is
// installed they change nothing and mark the item for its turn.
Document* createDocument() { return createDocumentWithAllocator(defaultAllocator()); }

Document* newDocumentRecord(Allocator* allocator, BlockPool* pool, TreeSite* site) {
    auto* doc = static_cast<Document*>(allocate(allocator, sizeof(Document)));
    memset(static_cast<void*>(doc), 0, sizeof *doc);
    // Small blocks (nodes, attributes, names, values) come from the document's pool, which
    // takes its memory from the caller's allocator in large chunks.
    if (!pool && poolingEnabled()) pool = newBlockPool(allocator);
    doc->pool = pool;
    doc->allocator = doc->pool ? &doc->pool->base : allocator;
    // The tree has a pool of its own, which goes whole when the tree does.
    initDocumentTree(doc, allocator, site);
    linkBlockPools(doc->pool, doc->treePool);
    bufferInit(&doc->keptInput, doc->allocator);
    doc->declarations = &dictionaryDeclarations;
    initTagDictionary(doc);
    initAttributes(doc);
    initOptionValues(doc);
    initPrinter(doc);
    return doc;
}

Document* createDocumentWithAllocator(Allocator* allocator) {
    if (!allocator) allocator = defaultAllocator();
    Document* doc = newDocumentRecord(allocator, nullptr);
    selectLanguageFromEnvironment();  // unless a language was chosen explicitly before
    doc->messageStream = standardErrorStream();
    return doc;
}

namespace {

// The message stream is the document's own unless it is the process-wide one.
void freeMessageStream(Document* doc) {
    if (doc->messageStream && doc->messageStream != standardErrorStream()) freeOutputStream(doc->messageStream);
    doc->messageStream = nullptr;
}

}  // namespace

void releaseDocument(Document* doc) { releaseBlockPool(releaseDocumentKeepingPool(doc)); }

BlockPool* releaseDocumentKeepingPool(Document* doc) {
    if (!doc) return nullptr;
    stopRecording(doc);
    if (doc->messageStream) flushOutputStream(doc->messageStream);
    freeMessageStream(doc);
    freePrinter(doc);
    // The lexer first: the tokens it still holds belong to the tree's pool.
    freeLexer(doc, doc->lexer);
    doc->lexer = nullptr;
    releaseTree(doc);
    release(doc->allocator, doc->givenDoctype);
    doc->givenDoctype = nullptr;
    release(doc->allocator, doc->inputName);
    doc->inputName = nullptr;
    bufferFree(&doc->keptInput);
    doc->optionChangeCallback = nullptr;
    resetAllOptions(doc);
    takeOptionSnapshot(doc);
    freeOptionValues(doc);
    freeAttributeState(doc);
    release(doc->allocator, doc->muteList);
    doc->muteList = nullptr;
    freeTagDictionary(doc);
    release(doc->allocator, doc->spareMessageTexts);
    doc->spareMessageTexts = nullptr;
    Allocator* allocator = doc->pool ? doc->pool->backing : doc->allocator;
    linkBlockPools(doc->pool, nullptr);
    linkBlockPools(doc->treePool, nullptr);
    freeDocumentTree(doc, allocator);  // empty since releaseTree
    BlockPool* pool = doc->pool;
    release(allocator, doc);
    // A pool with no block left in use is as good as a new one, with its memory at hand.
    if (pool && pool->live != 0) {
        releaseBlockPool(pool);
        return nullptr;
    }
    return pool;
}

// Errors outrank warnings: 2 errors and 5 warnings give StatusErrors, and 1 accessibility warning
// alone gives StatusWarnings. The call also notes in carriedReads, even through a const document,
// that the answer may rest on counts from before the document's own input.
int documentStatus(const Document* doc) {
    if (!doc) return StatusBadArgument;
    if (doc->countersCarried) doc->carriedReads |= ReadBeforeOwnInput;
    if (doc->counters.errors) return StatusErrors;
    if (doc->counters.warnings) return StatusWarnings;
    // The accessibility counter is never reset: this is where earlier inputs show.
    doc->carriedReads |= ReadAccessCount;
    return doc->counters.accessWarnings ? StatusWarnings : StatusOk;
}

void setAppData(Document* doc, void* data) {
    if (doc) doc->appData = data;
}
void* getAppData(const Document* doc) { return doc ? doc->appData : nullptr; }

const char* platformName() { return platform::name(); }
const char* libraryVersion() { return "5.6.0"; }
const char* libraryReleaseDate() { return "2017/11/25"; }
void switchConsoleToUtf8() { platform::switchConsoleToUtf8(); }
void bufferStandardError() {
    static bool buffered = false;
    if (buffered || platform::isTerminal(stderr)) return;
    buffered = true;
    // A buffer of our own: given none, the C library may keep its own size (a page) and
    // write every 4 KiB of messages at once.
    static char buffer[size_t(64) << 10];
    setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    // Each message still reaches the stream of standard error whole; only the stream's own
    // flush at every line end, which would write each line at once, is left out.
    setOutputLineFlush(standardErrorStream(), false);
}

int setMessageCallback(Document* doc, MessageCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->messageCallback = callback;
    return 0;
}
int setReportFilter(Document* doc, ReportFilter filter) {
    if (!doc) return StatusBadArgument;
    doc->reportFilter = filter;
    return 0;
}
int setReportArgFilter(Document* doc, ReportArgFilter filter) {
    if (!doc) return StatusBadArgument;
    doc->reportArgFilter = filter;
    return 0;
}
int setOptionCallback(Document* doc, OptionCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->optionCallback = callback;
    return 0;
}
int setDocOptionCallback(Document* doc, DocOptionCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->docOptionCallback = callback;
    return 0;
}
// Parsing and repairAndTransform set this callback to null while they work and then put the saved
// one back, so a callback set during either is lost.
int setOptionChangeCallback(Document* doc, OptionChangeCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->optionChangeCallback = callback;
    return 0;
}
int setPrintProgressCallback(Document* doc, PrintProgressCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->printProgressCallback = callback;
    return 0;
}

namespace {

CharEncoding currentOutputEncoding(const Document* doc) { return CharEncoding(cfg(doc, OptOutputEncoding)); }
NewlineStyle currentNewline(const Document* doc) { return NewlineStyle(cfg(doc, OptNewline)); }

// Takes over the stream: a later replacement or the release frees it. The flush comes first so
// that pending messages still reach the old destination; standard error is flushed but not freed.
void replaceMessageStream(Document* doc, OutputStream* stream) {
    if (doc->messageStream) flushOutputStream(doc->messageStream);
    freeMessageStream(doc);
    doc->messageStream = stream;
}

}  // namespace

FILE* openMessageFile(Document* doc, const char* path) {
    if (!doc || !path) return nullptr;
    if (doc->recording) {  // a destination is changed in the item's turn only
        mustRunInTurn(doc);
        return nullptr;
    }
    MessagesApartFromInput apart(doc);
    // Opening empties an existing file. Binary mode leaves line ends to the stream's own newline
    // style. On failure the old message stream stays in place.
    FILE* file = fopen(path, "wb");
    if (!file) {
        reportFileProblem(doc, FILE_CANT_OPEN, path);
        return nullptr;
    }
    replaceMessageStream(doc, newOutputStreamOverStdio(streamAllocator(doc), file, currentOutputEncoding(doc), currentNewline(doc)));
    return file;
}

int setMessageBuffer(Document* doc, Buffer* buf) {
    if (!doc || !buf) return StatusBadArgument;
    // Tested after the arguments, so a bad call does not force a second run. The failure returned
    // here is provisional: the item is processed again at its turn.
    if (doc->recording) {
        mustRunInTurn(doc);
        return StatusNoStream;
    }
    OutputStream* stream = newOutputStreamOverBuffer(streamAllocator(doc), buf, currentOutputEncoding(doc), currentNewline(doc));
    if (!stream) return StatusNoStream;
    replaceMessageStream(doc, stream);
    return 0;
}

int setMessageSink(Document* doc, ByteSink* sink) {
    if (!doc || !sink) return StatusBadArgument;
    if (doc->recording) {
        mustRunInTurn(doc);
        return StatusNoStream;
    }
    OutputStream* stream = newOutputStreamOverSink(streamAllocator(doc), sink, currentOutputEncoding(doc), currentNewline(doc));
    if (!stream) return StatusNoStream;
    replaceMessageStream(doc, stream);
    return 0;
}

// Writes to the stream given, not to the document's message stream, and leaves the counters alone.
// Without a document the text goes out plain, since there is no format option to read.
void writeFrontEndMessage(Document* doc, FILE* stream, ReportLevel level, unsigned code, const char* text) {
    if (!stream || !text) return;
    if (!doc || cfg(doc, OptMessageFormat) != MessageFormatJson) {
        fprintf(stream, "%s\n", text);
        return;
    }
    Buffer line;
    bufferInit(&line, doc->allocator);
    composeJsonMessage(&line, nullptr, 0, 0, level, code, keyOfCode(code), text);
    bufferPutByte(&line, '\n');
    fwrite(line.bytes, 1, line.size, stream);
    bufferFree(&line);
}

// The -1 marks a null document and keeps it apart from a count of 0.
int documentErrorCount(const Document* doc) { return doc ? int(doc->counters.errors) : -1; }
int documentWarningCount(const Document* doc) { return doc ? int(doc->counters.warnings) : -1; }
int documentAccessWarningCount(const Document* doc) { return doc ? int(doc->counters.accessWarnings) : -1; }
int documentConfigErrorCount(const Document* doc) { return doc ? int(doc->counters.configErrors) : -1; }

}  // namespace vesk
