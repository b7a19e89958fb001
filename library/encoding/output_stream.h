// The output stream: the single path by which characters leave the system. Encodes each
// character in the output encoding, applies the newline style and hands bytes to a sink
// in blocks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vesk/core.h"
#include "vesk/encodings.h"

namespace vesk {

struct Document;

enum OutputSinkKind : int {
    OutputToStdio = 0,
    OutputToBuffer = 1,
    OutputToSink = 2,
};

struct OutputStream;

// Creation through the document's allocator (or the default allocator when doc is null).
OutputStream* newOutputStreamOverStdio(Document* doc, FILE* file, CharEncoding encoding, NewlineStyle nl);
OutputStream* newOutputStreamOverBuffer(Document* doc, Buffer* buf, CharEncoding encoding, NewlineStyle nl);
OutputStream* newOutputStreamOverSink(Document* doc, const ByteSink* sink, CharEncoding encoding, NewlineStyle nl);
// Flushes pending bytes and frees the stream; for a stdio stream also closes the file,
// except for the process-wide standard-error stream, which is never released or closed.
void freeOutputStream(OutputStream* out);
// Flushes pending bytes and frees the stream without closing its file.
void freeOutputStreamKeepFile(OutputStream* out);

// The process-wide stream over standard error (ascii; newline LF on Linux, CRLF on Windows).
OutputStream* standardErrorStream();

void putChar(OutputStream* out, uint32_t c);
void putByteOrderMark(OutputStream* out);
// Message output: the bytes are written unchanged except that each LF goes through
// putChar, so messages get the stream's line ends but no re-encoding.
void putMessageText(OutputStream* out, const char* text, size_t length);
// Hands pending bytes to the sink (and fflush for stdio streams).
void flushOutputStream(OutputStream* out);

CharEncoding outputEncoding(const OutputStream* out);
NewlineStyle outputNewline(const OutputStream* out);
OutputSinkKind outputSinkKind(const OutputStream* out);
FILE* outputFile(const OutputStream* out);  // the stdio stream of kind 0, else nothing

}  // namespace vesk
