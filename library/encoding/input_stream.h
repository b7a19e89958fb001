// The input stream: decodes the bytes of a ByteSource into characters for the tokenizer
// and the configuration reader, with byte-order-mark detection, line-end normalisation,
// tab expansion, dropped control characters, vendor-character mapping, line and column
// counting and pushback that restores positions.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vesk/core.h"
#include "vesk/encodings.h"

namespace vesk {

struct Document;

enum InputSourceKind : int {
    InputFromFile = 0,    // stdio stream or mapped file
    InputFromBuffer = 1,  // a Buffer
    InputFromSource = 2,  // a caller's ByteSource
};

struct InputStream;

// Creation. All streams are allocated through the document's allocator.
InputStream* newInputStreamOverBuffer(Document* doc, Buffer* buf, CharEncoding encoding);
InputStream* newInputStreamOverStdio(Document* doc, FILE* file, CharEncoding encoding);
InputStream* newInputStreamOverSource(Document* doc, const ByteSource* source, CharEncoding encoding);
// For sources made by the library itself (the mapped file): the fields are copied; kind 0.
InputStream* newInputStreamOverOwnSource(Document* doc, const ByteSource* source, CharEncoding encoding);
void freeInputStream(InputStream* in);

// Once, before the first read: the encoding of a byte-order mark, or -1 when there is none.
int detectByteOrderMark(InputStream* in);

int readChar(InputStream* in);             // next character, or EndOfStream
void ungetChar(InputStream* in, int c);    // EndOfStream is ignored
bool inputAtEnd(InputStream* in);

int inputLine(const InputStream* in);
int inputColumn(const InputStream* in);
void setInputLine(InputStream* in, int line);
void setInputColumn(InputStream* in, int column);
CharEncoding inputEncoding(const InputStream* in);
void setInputEncoding(InputStream* in, CharEncoding encoding);
InputSourceKind inputSourceKind(const InputStream* in);
ByteSource* inputSource(InputStream* in);

}  // namespace vesk
