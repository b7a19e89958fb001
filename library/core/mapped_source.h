// A byte source over a file mapped into memory one window at a time, so that memory use
// does not grow with the file size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "vesk/core.h"

namespace vesk {

struct MappedSource {
    Allocator* allocator;        // owns this record
    uint64_t fileSize;           // size of the file in bytes
    uint64_t viewOffset;         // offset in the file of the window mapped now
    platform::MappedFile file;   // the open file (and mapping, where the platform has one)
    const uint8_t* viewStart;    // the mapped window, or nothing
    const uint8_t* cursor;       // the next byte to deliver
    const uint8_t* viewEnd;      // one past the window
    size_t windowSize;           // window length, a multiple of the mapping granularity
};

// The window size used when none is given: large enough that mapping costs nothing next to
// decoding, small enough to stay a modest, fixed amount of address space. Measured over a
// 200 MB file touched once per cache line: 64 KiB windows 2.4 GB/s, 256 KiB 3.5 GB/s,
// 1 MiB 4.8 GB/s, 4 MiB and 16 MiB no faster.
constexpr size_t DefaultMappedWindow = size_t(1) << 20;

// Creates the source over an open file and fills the ByteSource; 0 on success, -1 on failure
// (an empty file cannot be mapped). On failure the record is freed and the file stays open.
int createMappedSource(Allocator* allocator, platform::MappedFile* file, size_t windowSize,
                       ByteSource* source, MappedSource** result);
// Unmaps the window, closes the file when asked to, and frees the record.
void releaseMappedSource(MappedSource* src, bool closeFile);

// Sets the window size used by readFromFile (rounded up to the mapping granularity); 0
// restores the default. For tests and benchmarks.
void setMappedWindowSize(size_t size);
size_t mappedWindowSize();

}  // namespace vesk
