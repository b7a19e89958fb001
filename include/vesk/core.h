// Memory, buffers and byte-level input and output: the parts of the core that callers
// of the library can supply or use themselves.
#pragma once

#include "vesk/export.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace vesk {

struct Allocator;

// The four operations of an allocator, in this order. Each receives the allocator itself.
// alloc and realloc never return nothing: on exhaustion they call panic, which does not return.
struct AllocatorVtable {
    void* (*alloc)(Allocator* self, size_t size);
    void* (*realloc)(Allocator* self, void* block, size_t size);
    void (*free)(Allocator* self, void* block);
    void (*panic)(Allocator* self, const char* message);  // must not return
};

// A caller can supply its own allocator by embedding this as the first member of its own
// record and pointing vtbl at its table.
struct Allocator {
    const AllocatorVtable* vtbl;
};

// The process-wide default allocator (malloc, realloc, free and the panic that prints
// "Fatal error: %s\n" and exits with status 2), routed through the hooks below when set.
VESK_API Allocator* defaultAllocator();

using AllocHook = void* (*)(size_t size);
using ReallocHook = void* (*)(void* block, size_t size);
using FreeHook = void (*)(void* block);
using PanicHook = void (*)(const char* message);  // must not return

// Each setter stores its hook, replacing an earlier one, and returns 1.
VESK_API int setAllocHook(AllocHook hook);
VESK_API int setReallocHook(ReallocHook hook);
VESK_API int setFreeHook(FreeHook hook);
VESK_API int setPanicHook(PanicHook hook);

// Convenience calls through an allocator.
inline void* allocate(Allocator* a, size_t size) { return a->vtbl->alloc(a, size); }
inline void* reallocate(Allocator* a, void* block, size_t size) { return a->vtbl->realloc(a, block, size); }
// Freeing nothing is a no-op that does not touch the allocator.
inline void release(Allocator* a, void* block) {
    if (block) a->vtbl->free(a, block);
}
[[noreturn]] inline void panic(Allocator* a, const char* message) {
    a->vtbl->panic(a, message);
    abort();  // a panic operation must not return; if a caller's does, stop here
}

// The value every byte source and character stream returns at the end of its input.
constexpr int EndOfStream = -1;

// A growable byte array. After any growth allocated > size and the bytes past size that
// were never written are zero, so text in a buffer is always NUL-terminated.
struct Buffer {
    Allocator* allocator;  // where the bytes come from
    uint8_t* bytes;        // the storage, or nothing
    uint32_t size;         // bytes in use
    uint32_t allocated;    // bytes of storage
    uint32_t next;         // read position when the buffer is used as a byte source
};

VESK_API void bufferInit(Buffer* buf, Allocator* allocator);
VESK_API void bufferInitWithSize(Buffer* buf, Allocator* allocator, uint32_t size);
VESK_API void bufferEnsure(Buffer* buf, uint32_t needed, uint32_t chunk);
VESK_API void bufferAttach(Buffer* buf, uint8_t* bytes, uint32_t size);
VESK_API void bufferDetach(Buffer* buf);
VESK_API void bufferAppend(Buffer* buf, const void* bytes, uint32_t length);
VESK_API void bufferPutByte(Buffer* buf, uint8_t byte);
VESK_API void bufferClear(Buffer* buf);
VESK_API void bufferFree(Buffer* buf);
VESK_API int bufferGetByte(Buffer* buf);
VESK_API void bufferUngetByte(Buffer* buf, uint8_t byte);
VESK_API bool bufferAtEnd(const Buffer* buf);

// Caller-implementable input of bytes. getByte returns 0-255 or EndOfStream.
//
// peek and skip are an optional fast path for sources that hold their bytes in memory
// (buffers, mapped files): peek returns the number of bytes available at the read position
// without consuming them and points *bytes at them (0 at the end or when the source cannot
// tell); skip consumes n of them. Sources that leave them empty are read byte by byte.
struct ByteSource {
    void* data;
    int (*getByte)(void* data);
    void (*ungetByte)(void* data, uint8_t byte);
    bool (*atEnd)(void* data);
    size_t (*peek)(void* data, const uint8_t** bytes);
    void (*skip)(void* data, size_t n);
};

// Fills the four fields and returns 1; returns 0 and changes nothing if any is missing.
VESK_API int initByteSource(ByteSource* source, void* data, int (*getByte)(void*),
                   void (*ungetByte)(void*, uint8_t), bool (*atEnd)(void*));

// Caller-implementable output of bytes. putBytes is an optional block write; sinks that
// leave it empty receive their bytes one putByte call at a time.
struct ByteSink {
    void* data;
    void (*putByte)(void* data, uint8_t byte);
    void (*putBytes)(void* data, const uint8_t* bytes, size_t length);
};

// Fills both fields and returns 1, or returns 0 if either is missing.
VESK_API int initByteSink(ByteSink* sink, void* data, void (*putByte)(void*, uint8_t));

// Writes a block through a sink, using its block write when it has one.
VESK_API void sinkWrite(ByteSink* sink, const uint8_t* bytes, size_t length);

}  // namespace vesk
