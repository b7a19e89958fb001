// The parts of a safe write: the names every platform uses (the target and a temporary file
// beside it, "<target>.vesk-XXXXXX", the six letters made unique by the platform), and the
// three file operations each platform supplies for the commit.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace vesk::platform {

// Fills targetPath and tempPath; false (and nothing allocated) when memory runs out.
bool allocateSafeWriteNames(const char* target, SafeWrite* write);
// Replaces the six letters at the end of tempPath by letters derived from the seed.
void fillSafeWriteSuffix(SafeWrite* write, uint64_t seed);
// Frees both names and forgets the file.
void freeSafeWriteNames(SafeWrite* write);

// Supplied by each platform: the flushed bytes of an open file reach the disk; a complete
// file takes the place of another (which may exist) in one step; a file is removed.
bool syncToDisk(FILE* file);
bool replaceFile(const char* from, const char* to);
void removeFile(const char* path);

}  // namespace vesk::platform
