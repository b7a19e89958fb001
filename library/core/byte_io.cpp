// Byte sources and sinks over buffers and stdio streams.
#include "core/byte_io.h"

namespace vesk {

// On a missing argument the source is left untouched and 0 is returned.
int initByteSource(ByteSource* source, void* data, int (*getByte)(void*),
                   void (*ungetByte)(void*, uint8_t), bool (*atEnd)(void*)) {
    if (!source || !data || !getByte || !ungetByte || !atEnd) return 0;
    source->data = data;
    source->getByte = getByte;
    source->ungetByte = ungetByte;
    source->atEnd = atEnd;
    // The block calls are optional. A null peek or skip means the source can only be read byte by
    // byte, so a reader must test them before use.
    source->peek = nullptr;
    source->skip = nullptr;
    return 1;
}

int initByteSink(ByteSink* sink, void* data, void (*putByte)(void*, uint8_t)) {
    if (!sink || !data || !putByte) return 0;
    sink->data = data;
    sink->putByte = putByte;
    // With no block call, sinkWrite falls back to one putByte per byte.
    sink->putBytes = nullptr;
    return 1;
}

void sinkWrite(ByteSink* sink, const uint8_t* bytes, size_t length) {
    if (length == 0) return;
    if (sink->putBytes) {
        sink->putBytes(sink->data, bytes, length);
        return;
    }
    for (size_t i = 0; i < length; ++i) sink->putByte(sink->data, bytes[i]);
}

namespace {

int bufGet(void* d) { return bufferGetByte(static_cast<Buffer*>(d)); }
void bufUnget(void* d, uint8_t b) { bufferUngetByte(static_cast<Buffer*>(d), b); }
bool bufAtEnd(void* d) { return bufferAtEnd(static_cast<Buffer*>(d)); }
// Lends the unread bytes without consuming them; bufSkip then consumes. The pointer goes stale
// once the buffer grows, because growing may move the bytes.
size_t bufPeek(void* d, const uint8_t** bytes) {
    auto* buf = static_cast<Buffer*>(d);
    if (buf->next >= buf->size) return 0;
    *bytes = buf->bytes + buf->next;
    return buf->size - buf->next;
}
// No bounds check here: n must not exceed the count bufPeek last returned, or next passes size.
void bufSkip(void* d, size_t n) { static_cast<Buffer*>(d)->next += uint32_t(n); }

int stdioGet(void* d) {
    auto* src = static_cast<StdioSource*>(d);
    // Pushed-back bytes come before the file and leave in reverse order: after ungetting 'a' and
    // then 'b', the reads give 'b', 'a', then the file goes on.
    if (src->pushback.size > 0) return src->pushback.bytes[--src->pushback.size];
    int c = fgetc(src->file);
    return c == EOF ? EndOfStream : c;
}
// Uses an own stack because stdio's ungetc guarantees only one byte of pushback.
void stdioUnget(void* d, uint8_t b) { bufferPutByte(&static_cast<StdioSource*>(d)->pushback, b); }
bool stdioAtEnd(void* d) {
    auto* src = static_cast<StdioSource*>(d);
    if (src->pushback.size > 0) return false;
    // feof turns true only after a read has hit the end, so just after the last byte this is still
    // false and the next stdioGet returns EndOfStream. A read error also counts as the end.
    return feof(src->file) || ferror(src->file);
}

void stdioPut(void* d, uint8_t b) { fputc(b, static_cast<FILE*>(d)); }
void stdioPutBytes(void* d, const uint8_t* bytes, size_t n) { fwrite(bytes, 1, n, static_cast<FILE*>(d)); }

void bufPut(void* d, uint8_t b) { bufferPutByte(static_cast<Buffer*>(d), b); }
void bufPutBytes(void* d, const uint8_t* bytes, size_t n) {
    auto* buf = static_cast<Buffer*>(d);
    while (n > 0) {  // append takes 32-bit lengths
        // Pieces of at most 1 GiB keep the cast lossless: 2.5 GiB goes out as 1, 1 and 0.5 GiB,
        // while casting a length of exactly 4 GiB would give 0.
        uint32_t part = n > 0x40000000u ? 0x40000000u : uint32_t(n);
        bufferAppend(buf, bytes, part);
        bytes += part;
        n -= part;
    }
}

}  // namespace

// The source keeps no position of its own: it moves the buffer's next, so direct reads of the
// buffer and reads through the source advance each other. The buffer must outlive the source.
void makeBufferSource(ByteSource* source, Buffer* buf) {
    source->data = buf;
    source->getByte = bufGet;
    source->ungetByte = bufUnget;
    source->atEnd = bufAtEnd;
    source->peek = bufPeek;
    source->skip = bufSkip;
}

StdioSource* newStdioSource(Allocator* allocator, FILE* file, ByteSource* source) {
    // Without a file nothing is allocated and source is not filled, so the caller must check the
    // result before reading.
    if (!file) return nullptr;
    auto* src = static_cast<StdioSource*>(allocate(allocator, sizeof(StdioSource)));
    src->file = file;
    src->allocator = allocator;
    bufferInit(&src->pushback, allocator);
    source->data = src;
    source->getByte = stdioGet;
    source->ungetByte = stdioUnget;
    source->atEnd = stdioAtEnd;
    source->peek = nullptr;
    source->skip = nullptr;
    return src;
}

void freeStdioSource(StdioSource* src, bool closeFile) {
    if (!src) return;
    bufferFree(&src->pushback);
    if (closeFile && src->file) fclose(src->file);
    // The record goes last, since its file and allocator fields are needed until here. The
    // ByteSource filled from it must not be used afterwards.
    release(src->allocator, src);
}

// The sink only borrows the stream. Closing it stays with the caller, after the last write.
void makeStdioSink(ByteSink* sink, FILE* file) {
    sink->data = file;
    sink->putByte = stdioPut;
    sink->putBytes = stdioPutBytes;
}

void makeBufferSink(ByteSink* sink, Buffer* buf) {
    sink->data = buf;
    sink->putByte = bufPut;
    sink->putBytes = bufPutBytes;
}

}  // namespace vesk
