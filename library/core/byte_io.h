// The standard byte sources and sinks: over a Buffer and over a stdio stream.
#pragma once

#include <cstdio>

#include "vesk/core.h"

namespace vesk {

// A source over a Buffer, reading from its read position (next) to its size.
void makeBufferSource(ByteSource* source, Buffer* buf);

// A source over a stdio stream with a pushback stack (last in, first out), allocated
// through the given allocator. Release with freeStdioSource.
struct StdioSource {
    FILE* file;
    Allocator* allocator;
    Buffer pushback;
};
StdioSource* newStdioSource(Allocator* allocator, FILE* file, ByteSource* source);
void freeStdioSource(StdioSource* src, bool closeFile);

// Sinks writing through fwrite (in blocks) and appending to a Buffer.
void makeStdioSink(ByteSink* sink, FILE* file);
void makeBufferSink(ByteSink* sink, Buffer* buf);

}  // namespace vesk
