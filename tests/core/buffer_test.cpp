/*
 * Pins down how the byte buffer grows, reads, clears and borrows memory, and how stdio sources and
 * buffer sinks behave behind their callback structs. Buffers are driven through free functions
 * that take the buffer first; one test hands in a counting allocator so that the requests a buffer
 * makes can be observed. Sources and sinks are exercised through their function pointers, with the
 * struct's own data pointer as first argument.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/byte_io.h"
#include "vesk/core.h"

using namespace vesk;

namespace {

// An allocator that counts what passes through it, to see what the buffer asks for.
struct CountingAllocator {
    // Has to stay the first member: the callbacks below get an Allocator* and cast it back to
    // CountingAllocator, which works because both then share one address.
    Allocator base;
    int allocs = 0;
    int reallocs = 0;
    size_t lastSize = 0;
};

void* countAlloc(Allocator* a, size_t size) {
    auto* c = reinterpret_cast<CountingAllocator*>(a);
    c->allocs++;
    c->lastSize = size;
    return malloc(size);
}
void* countRealloc(Allocator* a, void* block, size_t size) {
    auto* c = reinterpret_cast<CountingAllocator*>(a);
    c->reallocs++;
    c->lastSize = size;
    return realloc(block, size);
}
void countFree(Allocator*, void* block) { free(block); }
[[noreturn]] void countPanic(Allocator*, const char*) { abort(); }
// Initialised by position, so the order here must match the order of the function pointers in
// AllocatorVtable.
const AllocatorVtable countingVtable = {countAlloc, countRealloc, countFree, countPanic};

}  // namespace

TEST(Buffer, GrowthFollowsTheDoublingRule) {
    // Capacity starts at the chunk, or at 256 when the chunk is 0, and doubles until it is larger
    // than what is needed, which leaves room for one more byte. So 255 fits in 256 but 256 goes to
    // 512, and 5000 with chunk 1000 passes through 2000 and 4000 to 8000.
    struct Case {
        uint32_t needed, chunk, expected;
    } cases[] = {
        {0, 0, 256}, {255, 0, 256}, {256, 0, 512}, {1000, 0, 1024}, {0, 100, 100}, {100, 100, 200}, {5000, 1000, 8000},
    };
    for (const Case& c : cases) {
        Buffer buf;
        bufferInit(&buf, nullptr);
        bufferEnsure(&buf, c.needed, c.chunk);
        EXPECT_EQ(buf.allocated, c.expected) << "needed " << c.needed << " chunk " << c.chunk;
        for (uint32_t i = 0; i < buf.allocated; ++i) ASSERT_EQ(buf.bytes[i], 0);
        bufferFree(&buf);
    }
}

TEST(Buffer, GrowsFromCurrentSizeAndZeroesNewBytes) {
    Buffer buf;
    bufferInit(&buf, nullptr);
    bufferAppend(&buf, "abc", 3);
    EXPECT_EQ(buf.allocated, 256u);
    EXPECT_EQ(buf.bytes[3], 0);
    // 3 + 253 = 256, so the fill ends exactly at the present capacity.
    memset(buf.bytes + 3, 'x', 253);  // dirty the spare bytes; growth must zero only new ones
    bufferEnsure(&buf, 600, 0);
    // Doubling goes on from 256: 512 is still too small for 600, so the result is 1024.
    EXPECT_EQ(buf.allocated, 1024u);
    for (uint32_t i = 256; i < 1024; ++i) ASSERT_EQ(buf.bytes[i], 0);
    bufferFree(&buf);
    EXPECT_EQ(buf.bytes, nullptr);
    EXPECT_EQ(buf.allocated, 0u);
}

TEST(Buffer, EmptyAppendAllocatesNothing) {
    CountingAllocator counting;
    counting.base.vtbl = &countingVtable;
    Buffer buf;
    bufferInit(&buf, &counting.base);
    // A null block with a length and a block of length zero both count as nothing to append, so
    // neither may reach the allocator.
    bufferAppend(&buf, nullptr, 5);
    bufferAppend(&buf, "abc", 0);
    // The two counters are added because the first block may be requested through either callback.
    EXPECT_EQ(counting.allocs + counting.reallocs, 0);
    EXPECT_EQ(buf.size, 0u);
    bufferPutByte(&buf, 'z');
    EXPECT_EQ(counting.reallocs + counting.allocs, 1);
    EXPECT_EQ(counting.lastSize, 256u);
    bufferFree(&buf);
}

TEST(Buffer, ReadsAsAByteSource) {
    Buffer buf;
    bufferInit(&buf, nullptr);
    bufferUngetByte(&buf, 'q');  // at position 0: nothing happens
    EXPECT_EQ(buf.next, 0u);
    bufferAppend(&buf, "ab", 2);
    EXPECT_EQ(bufferGetByte(&buf), 'a');
    bufferUngetByte(&buf, 'z');  // the value is not stored: 'a' is read again
    EXPECT_EQ(bufferGetByte(&buf), 'a');
    EXPECT_EQ(bufferGetByte(&buf), 'b');
    EXPECT_TRUE(bufferAtEnd(&buf));
    EXPECT_EQ(bufferGetByte(&buf), EndOfStream);
    EXPECT_EQ(bufferGetByte(&buf), EndOfStream);
    bufferClear(&buf);
    EXPECT_EQ(buf.size, 0u);
    EXPECT_EQ(buf.next, 0u);
    // The block is read after the clear, so clearing must keep the memory and zero at least the
    // first byte, which makes the content an empty string.
    EXPECT_EQ(buf.bytes[0], 0);
    bufferFree(&buf);
}

TEST(Buffer, AttachUsesCallerMemory) {
    uint8_t memory[4] = {'w', 'x', 'y', 'z'};
    Buffer buf;
    bufferInit(&buf, nullptr);
    bufferAttach(&buf, memory, 4);
    EXPECT_EQ(buf.size, 4u);
    EXPECT_EQ(buf.allocated, 4u);
    EXPECT_EQ(bufferGetByte(&buf), 'w');
    // The memory is on the stack, so the buffer has to let go of it with detach; bufferFree is for
    // blocks that came from the allocator.
    bufferDetach(&buf);
    EXPECT_EQ(buf.bytes, nullptr);
    EXPECT_NE(buf.allocator, nullptr);
}

TEST(ByteSources, StdioPushbackIsLastInFirstOut) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fputs("xyz", f);
    // C requires a repositioning call between writing and reading the same stream; this one also
    // goes back to the first byte.
    rewind(f);
    ByteSource source;
    StdioSource* src = newStdioSource(defaultAllocator(), f, &source);
    EXPECT_EQ(source.getByte(source.data), 'x');
    // ungetc guarantees a single byte of pushback, so three in a row cannot rely on it portably.
    // The pushed values differ from the file's, which shows that they are really stored, unlike
    // with a buffer.
    source.ungetByte(source.data, '1');
    source.ungetByte(source.data, '2');
    source.ungetByte(source.data, '3');
    EXPECT_FALSE(source.atEnd(source.data));
    EXPECT_EQ(source.getByte(source.data), '3');
    EXPECT_EQ(source.getByte(source.data), '2');
    EXPECT_EQ(source.getByte(source.data), '1');
    EXPECT_EQ(source.getByte(source.data), 'y');
    EXPECT_EQ(source.getByte(source.data), 'z');
    EXPECT_EQ(source.getByte(source.data), EndOfStream);
    EXPECT_TRUE(source.atEnd(source.data));
    freeStdioSource(src, true);
}

TEST(ByteSources, InitialisersRefuseMissingParts) {
    ByteSource source{};
    int data = 0;
    // The source was zeroed above, so a data pointer that is still null proves that a refused call
    // wrote nothing to it.
    EXPECT_EQ(initByteSource(&source, &data, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(source.data, nullptr);
    ByteSink sink{};
    EXPECT_EQ(initByteSink(&sink, &data, nullptr), 0);
    EXPECT_EQ(sink.data, nullptr);
}

TEST(ByteSinks, BufferSinkTakesBlocksAndBytes) {
    Buffer buf;
    bufferInit(&buf, nullptr);
    ByteSink sink;
    makeBufferSink(&sink, &buf);
    sinkWrite(&sink, reinterpret_cast<const uint8_t*>("hello"), 5);
    sink.putByte(sink.data, '!');
    ASSERT_EQ(buf.size, 6u);
    // Reading the bytes as a C string relies on the zero that the buffer keeps after its content.
    EXPECT_STREQ(reinterpret_cast<char*>(buf.bytes), "hello!");
    bufferFree(&buf);
}
