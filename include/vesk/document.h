// The document: the object a caller of the library holds, and the operations that read,
// repair, diagnose and write it.
//
// Results are status codes: 0 no problems, 1 warnings, 2 errors; -1 a configuration file
// was not opened, -2 a named file was not opened, -12 a stream was not created or the
// caller's memory was too small, -22 a missing document or argument.
#pragma once

#include "vesk/export.h"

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
VESK_API Document* createDocument();
VESK_API Document* createDocumentWithAllocator(Allocator* allocator);
VESK_API void releaseDocument(Document* doc);
VESK_API int documentStatus(const Document* doc);
VESK_API void setAppData(Document* doc, void* data);
VESK_API void* getAppData(const Document* doc);
VESK_API const char* platformName();        // "Linux" on Linux, "Windows" on Windows
VESK_API const char* libraryVersion();      // "5.6.0"
VESK_API const char* libraryReleaseDate();  // "2017/11/25"
// Switches the console output code page to UTF-8 for the rest of the run and restores it at
// exit, where the platform has a console code page; does nothing elsewhere.
VESK_API void switchConsoleToUtf8();
// Writes standard error in large blocks instead of line by line when it is a file or a pipe,
// not a terminal: a document with many messages then costs a few system calls instead of one
// per message. The process's writes to standard error through stdio keep their order, and
// writing a document to standard output first delivers what is waiting. Call it before
// anything is written to standard error; the command does.
VESK_API void bufferStandardError();

// Reading; each replaces the previous tree and lexer.
VESK_API int readFromFile(Document* doc, const char* path);
VESK_API int readFromStdin(Document* doc);
VESK_API int readFromString(Document* doc, const char* text);
VESK_API int readFromBuffer(Document* doc, Buffer* buf);
VESK_API int readFromSource(Document* doc, ByteSource* source);

// The pipeline.
VESK_API int repairAndTransform(Document* doc);
VESK_API int reportDiagnostics(Document* doc);
VESK_API int reportMarkupVersion(Document* doc);

// Writing; each encodes with the current output-encoding and newline. With check-formatted
// set, writeToFile and writeToStdout write nothing: they compare the output with the bytes
// of the input and report STRING_WOULD_CHANGE when they differ (documentWouldChange).
VESK_API int writeToFile(Document* doc, const char* path);
VESK_API int writeToStdout(Document* doc);
VESK_API int writeToBuffer(Document* doc, Buffer* buf);
VESK_API int writeToSink(Document* doc, ByteSink* sink);
VESK_API int writeToMemory(Document* doc, char* bytes, uint32_t* size);
VESK_API int writeNode(Document* doc, Buffer* buf, Node* node);
// After a write step in check-formatted mode, or a write-back of a file over itself:
// whether the output differed from the input (or the input could not be read again); false
// before, and again after the next read.
VESK_API bool documentWouldChange(const Document* doc);

// Messages and counters.
VESK_API int setMessageCallback(Document* doc, MessageCallback callback);
VESK_API int setReportFilter(Document* doc, ReportFilter filter);
VESK_API int setReportArgFilter(Document* doc, ReportArgFilter filter);
VESK_API int setOptionCallback(Document* doc, OptionCallback callback);
VESK_API int setDocOptionCallback(Document* doc, DocOptionCallback callback);
VESK_API int setOptionChangeCallback(Document* doc, OptionChangeCallback callback);
VESK_API int setPrintProgressCallback(Document* doc, PrintProgressCallback callback);
VESK_API FILE* openMessageFile(Document* doc, const char* path);
VESK_API int setMessageBuffer(Document* doc, Buffer* buf);
VESK_API int setMessageSink(Document* doc, ByteSink* sink);
VESK_API int documentErrorCount(const Document* doc);
VESK_API int documentWarningCount(const Document* doc);
VESK_API int documentAccessWarningCount(const Document* doc);
VESK_API int documentConfigErrorCount(const Document* doc);
VESK_API void reportFootnotes(Document* doc);
VESK_API void reportGeneralInfo(Document* doc);
// Writes one of the front end's own messages (a console text, already filled in) on a stdio
// stream in the document's message form: the text and a line end, or with message-format
// json the object of a message of no input at line and column 0.
VESK_API void writeFrontEndMessage(Document* doc, FILE* stream, ReportLevel level, unsigned code, const char* text);

// Tree access is in vesk/tree.h.

}  // namespace vesk
