// Block-reading stdio source.
#include "encoding/stdio_block_source.h"

#include <cstring>

namespace vesk {

namespace {

constexpr size_t BlockSize = 64 * 1024;
constexpr size_t Headroom = 16;  // room in front of a block for bytes pushed back

}  // namespace

struct StdioBlockSource {
    FILE* file;
    Allocator* allocator;
    uint8_t* storage;  // capacity bytes
    size_t capacity;
    size_t pos;        // next byte to deliver
    size_t limit;      // one past the last byte held
    bool ended;        // the stream reported its end (or an error)
};

namespace {

// Refills when every held byte has been delivered; false at the end of the stream.
bool refill(StdioBlockSource* s) {
    if (s->pos < s->limit) return true;
    if (s->ended) return false;
    size_t n = fread(s->storage + Headroom, 1, BlockSize, s->file);
    s->pos = Headroom;
    s->limit = Headroom + n;
    if (n < BlockSize) s->ended = true;  // short read: end of file or error
    return n > 0;
}

int getByte(void* d) {
    auto* s = static_cast<StdioBlockSource*>(d);
    if (!refill(s)) return EndOfStream;
    return s->storage[s->pos++];
}

void ungetByte(void* d, uint8_t b) {
    auto* s = static_cast<StdioBlockSource*>(d);
    if (s->pos == 0) {
        // No room in front: move what is held up by a fresh headroom.
        size_t held = s->limit - s->pos;
        if (s->limit + Headroom > s->capacity) {
            s->capacity = s->capacity * 2;
            s->storage = static_cast<uint8_t*>(reallocate(s->allocator, s->storage, s->capacity));
        }
        memmove(s->storage + Headroom, s->storage, held);
        s->pos = Headroom;
        s->limit = Headroom + held;
    }
    s->storage[--s->pos] = b;
}

bool atEnd(void* d) {
    auto* s = static_cast<StdioBlockSource*>(d);
    return s->pos >= s->limit && s->ended;
}

size_t peek(void* d, const uint8_t** bytes) {
    auto* s = static_cast<StdioBlockSource*>(d);
    if (!refill(s)) return 0;
    *bytes = s->storage + s->pos;
    return s->limit - s->pos;
}

void skip(void* d, size_t n) {
    auto* s = static_cast<StdioBlockSource*>(d);
    size_t held = s->limit - s->pos;
    s->pos += n < held ? n : held;
}

}  // namespace

StdioBlockSource* newStdioBlockSource(Allocator* allocator, FILE* file, ByteSource* source) {
    if (!file) return nullptr;
    auto* s = static_cast<StdioBlockSource*>(allocate(allocator, sizeof(StdioBlockSource)));
    s->file = file;
    s->allocator = allocator;
    s->capacity = Headroom + BlockSize;
    s->storage = static_cast<uint8_t*>(allocate(allocator, s->capacity));
    s->pos = s->limit = Headroom;
    s->ended = false;
    source->data = s;
    source->getByte = getByte;
    source->ungetByte = ungetByte;
    source->atEnd = atEnd;
    source->peek = peek;
    source->skip = skip;
    return s;
}

void freeStdioBlockSource(StdioBlockSource* s, bool closeFile) {
    if (!s) return;
    if (closeFile && s->file) fclose(s->file);
    release(s->allocator, s->storage);
    release(s->allocator, s);
}

}  // namespace vesk
