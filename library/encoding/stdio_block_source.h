// A byte source over a stdio stream that reads in blocks, so the input stream can decode
// straight from memory (peek/skip) instead of calling fgetc per byte.
//
// It reads ahead: bytes past the ones delivered have already left the stdio stream. It
// suits streams that are read to their end by one reader (standard input, configuration
// files); nothing else should read the same FILE while the source lives.
#pragma once

#include <cstdio>

#include "vesk/core.h"

namespace vesk {

struct StdioBlockSource;

// Fills *source; nothing (and *source untouched) when file is missing.
StdioBlockSource* newStdioBlockSource(Allocator* allocator, FILE* file, ByteSource* source);
// Frees the record; the stdio stream is closed only when asked to.
void freeStdioBlockSource(StdioBlockSource* src, bool closeFile);

}  // namespace vesk
