// The growable byte buffer.
#include <cstring>

#include "vesk/core.h"

namespace vesk {

// Overwrites every field without releasing anything, so a buffer that still holds bytes must go
// through bufferFree or bufferDetach instead.
void bufferInit(Buffer* buf, Allocator* allocator) {
    memset(buf, 0, sizeof *buf);
    buf->allocator = allocator ? allocator : defaultAllocator();
}

void bufferInitWithSize(Buffer* buf, Allocator* allocator, uint32_t size) {
    bufferInit(buf, allocator);
    bufferEnsure(buf, size, 0);
    buf->next = 0;
}

// Reserves one byte beyond needed, and new space is zeroed, so appended data is followed by a zero
// byte. Capacity doubles from its present value, or from chunk or 256 when empty: needed 300 gives
// required 301, and 256 doubles to 512.
void bufferEnsure(Buffer* buf, uint32_t needed, uint32_t chunk) {
    if (!buf->allocator) buf->allocator = defaultAllocator();
    uint64_t required = uint64_t(needed) + 1;
    if (buf->allocated >= required) return;
    uint64_t size = buf->allocated ? buf->allocated : (chunk ? chunk : 256);
    while (size < required) size *= 2;
    // The fields are 32-bit: a buffer never grows past 4 GiB - 1 bytes.
    if (size > 0xFFFFFFFFu) {
        // Doubling may overshoot 32 bits although the request fits, and then the capacity is
        // capped. Only a needed of 0xFFFFFFFF, whose extra byte cannot be counted, panics.
        if (required > 0xFFFFFFFFu) panic(buf->allocator, "Out of memory!");
        size = 0xFFFFFFFFu;
    }
    auto* bytes = static_cast<uint8_t*>(reallocate(buf->allocator, buf->bytes, size_t(size)));
    memset(bytes + buf->allocated, 0, size_t(size - buf->allocated));
    buf->bytes = bytes;
    buf->allocated = uint32_t(size);
}

// Takes over bytes without copying. They must come from the buffer's allocator, because later
// growth and bufferFree pass them to it. Bytes held before are not released.
void bufferAttach(Buffer* buf, uint8_t* bytes, uint32_t size) {
    if (!buf->allocator) buf->allocator = defaultAllocator();
    buf->bytes = bytes;
    buf->size = size;
    buf->allocated = size;
    buf->next = 0;
}

// Forgets the bytes without releasing them, so the caller must have taken the pointer first and
// now owns it.
void bufferDetach(Buffer* buf) { bufferInit(buf, buf->allocator); }

void bufferAppend(Buffer* buf, const void* bytes, uint32_t length) {
    if (!bytes || length == 0) return;
    // The sum is made in 64 bits so that it cannot wrap, and the limit leaves room for the extra
    // byte of bufferEnsure.
    if (uint64_t(buf->size) + length >= 0xFFFFFFFFu)
        panic(buf->allocator ? buf->allocator : defaultAllocator(), "Out of memory!");
    bufferEnsure(buf, buf->size + length, 0);
    memcpy(buf->bytes + buf->size, bytes, length);
    buf->size += length;
}

void bufferPutByte(Buffer* buf, uint8_t byte) {
    if (buf->size >= 0xFFFFFFFEu) panic(buf->allocator ? buf->allocator : defaultAllocator(), "Out of memory!");
    bufferEnsure(buf, buf->size + 1, 0);
    buf->bytes[buf->size++] = byte;
}

void bufferClear(Buffer* buf) {
    if (buf->bytes) {
        // Wipes the whole capacity, not just size, so that bytes after later, shorter content are
        // zero again. The memory is kept for reuse.
        memset(buf->bytes, 0, buf->allocated);
        buf->size = 0;
    }
    buf->next = 0;
}

void bufferFree(Buffer* buf) {
    Allocator* a = buf->allocator ? buf->allocator : defaultAllocator();
    release(a, buf->bytes);
    bufferInit(buf, a);
}

int bufferGetByte(Buffer* buf) {
    if (buf->next >= buf->size) return EndOfStream;
    return buf->bytes[buf->next++];
}

// Only moves the read position back. The byte argument is ignored, so the next read delivers what
// the buffer holds there.
void bufferUngetByte(Buffer* buf, uint8_t) {
    if (buf->next > 0) buf->next--;
}

bool bufferAtEnd(const Buffer* buf) { return buf->next >= buf->size; }

}  // namespace vesk
