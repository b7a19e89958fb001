// The document: the object a caller of the library holds, and the operations that read,
// repair, diagnose and write it.
//
// Results are status codes: 0 no problems, 1 warnings, 2 errors; -1 a configuration file
// was not opened, -2 a named file was not opened, -12 a stream was not created or the
// caller's memory was too small, -22 a missing document or argument.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "vesk/core.h"
#include "vesk/message_codes.h"

namespace vesk {

struct Document;
struct Node;
struct OptionDef;
struct MessageRecord;

enum Status : int {
    StatusOk = 0,
    StatusWarnings = 1,
    StatusErrors = 2,
    StatusNoConfigFile = -1,
    StatusNoFile = -2,
    StatusNoStream = -12,
    StatusBadArgument = -22,
};

// Callbacks. Each setter stores one callback of its kind; a new one replaces the old.
using ReportFilter = bool (*)(Document* doc, ReportLevel level, unsigned line, unsigned column,
                              const char* message);
using ReportArgFilter = bool (*)(Document* doc, ReportLevel level, unsigned line, unsigned column,
                                 const char* key, va_list args);
using MessageCallback = bool (*)(MessageRecord* record);
using OptionCallback = bool (*)(const char* option, const char* value);
using DocOptionCallback = bool (*)(Document* doc, const char* option, const char* value);
using OptionChangeCallback = void (*)(Document* doc, const OptionDef* option);
using PrintProgressCallback = void (*)(Document* doc, unsigned sourceLine, unsigned sourceColumn,
                                       unsigned outputLine);

// Document life.
Document* createDocument();
Document* createDocumentWithAllocator(Allocator* allocator);
void releaseDocument(Document* doc);
int documentStatus(const Document* doc);
void setAppData(Document* doc, void* data);
void* getAppData(const Document* doc);
const char* platformName();        // "Linux" on Linux, "Windows" on Windows
const char* libraryVersion();      // "5.6.0"
const char* libraryReleaseDate();  // "2017/11/25"
// Switches the console output code page to UTF-8 for the rest of the run and restores it at
// exit, where the platform has a console code page; does nothing elsewhere.
void switchConsoleToUtf8();

// Reading; each replaces the previous tree and lexer.
int readFromFile(Document* doc, const char* path);
int readFromStdin(Document* doc);
int readFromString(Document* doc, const char* text);
int readFromBuffer(Document* doc, Buffer* buf);
int readFromSource(Document* doc, ByteSource* source);

// The pipeline.
int repairAndTransform(Document* doc);
int reportDiagnostics(Document* doc);
int reportMarkupVersion(Document* doc);

// Writing; each encodes with the current output-encoding and newline. With check-formatted
// set, writeToFile and writeToStdout write nothing: they compare the output with the bytes
// of the input and report STRING_WOULD_CHANGE when they differ (documentWouldChange).
int writeToFile(Document* doc, const char* path);
int writeToStdout(Document* doc);
int writeToBuffer(Document* doc, Buffer* buf);
int writeToSink(Document* doc, ByteSink* sink);
int writeToMemory(Document* doc, char* bytes, uint32_t* size);
int writeNode(Document* doc, Buffer* buf, Node* node);
// After a write step in check-formatted mode: whether the output differed from the input
// (or the input could not be read again); false before, and again after the next read.
bool documentWouldChange(const Document* doc);

// Messages and counters.
int setMessageCallback(Document* doc, MessageCallback callback);
int setReportFilter(Document* doc, ReportFilter filter);
int setReportArgFilter(Document* doc, ReportArgFilter filter);
int setOptionCallback(Document* doc, OptionCallback callback);
int setDocOptionCallback(Document* doc, DocOptionCallback callback);
int setOptionChangeCallback(Document* doc, OptionChangeCallback callback);
int setPrintProgressCallback(Document* doc, PrintProgressCallback callback);
FILE* openMessageFile(Document* doc, const char* path);
int setMessageBuffer(Document* doc, Buffer* buf);
int setMessageSink(Document* doc, ByteSink* sink);
int documentErrorCount(const Document* doc);
int documentWarningCount(const Document* doc);
int documentAccessWarningCount(const Document* doc);
int documentConfigErrorCount(const Document* doc);
void reportFootnotes(Document* doc);
void reportGeneralInfo(Document* doc);
// Writes one of the front end's own messages (a console text, already filled in) on a stdio
// stream in the document's message form: the text and a line end, or with message-format
// json the object of a message of no input at line and column 0.
void writeFrontEndMessage(Document* doc, FILE* stream, ReportLevel level, unsigned code, const char* text);

// Tree access.
Node* documentRoot(Document* doc);

}  // namespace vesk
