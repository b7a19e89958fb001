// The small-block pool in front of an allocator: blocks of every size class, reuse, growth
// into a large block, pointers it did not make, and a release while blocks are still held.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "core/block_pool.h"

namespace vesk::test {
namespace {

// A backing allocator that counts what it has handed out and not got back.
struct Counting {
    Allocator base;
    long live = 0;
    long calls = 0;
    long chunks = 0;  // requests of a page or more: the pool's chunks
};

const AllocatorVtable countingTable = {
    [](Allocator* a, size_t n) -> void* {
        auto* c = reinterpret_cast<Counting*>(a);
        ++c->live;
        ++c->calls;
        if (n >= (size_t(1) << PoolPageShift)) ++c->chunks;
        return malloc(n);
    },
    [](Allocator* a, void* p, size_t n) -> void* {
        auto* c = reinterpret_cast<Counting*>(a);
        if (!p) ++c->live;
        ++c->calls;
        return realloc(p, n);
    },
    [](Allocator* a, void* p) {
        if (p) --reinterpret_cast<Counting*>(a)->live;
        free(p);
    },
    [](Allocator*, const char*) { abort(); },
};

class BlockPoolTest : public ::testing::Test {
protected:
    Counting backing;
    BlockPool* pool = nullptr;
    Allocator* a = nullptr;
    BlockPoolTest() {
        backing.base.vtbl = &countingTable;
        pool = newBlockPool(&backing.base);
        a = &pool->base;
    }
};

TEST_F(BlockPoolTest, BlocksOfEverySizeAreDistinctAndHoldTheirBytes) {
    std::vector<std::pair<uint8_t*, size_t>> blocks;
    for (int round = 0; round < 200; ++round)
        for (size_t size = 0; size <= PoolMaxBlock + 8; ++size) {
            auto* p = static_cast<uint8_t*>(allocate(a, size));
            memset(p, int(size & 0xFF), size);
            blocks.push_back({p, size});
        }
    std::set<uint8_t*> distinct;
    for (auto [p, size] : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        distinct.insert(p);
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], uint8_t(size & 0xFF)) << size;
    }
    EXPECT_EQ(distinct.size(), blocks.size());
    for (auto [p, size] : blocks) {
        EXPECT_EQ(poolOwns(pool, p), size <= PoolMaxBlock) << size;
        release(a, p);
    }
    EXPECT_EQ(pool->live, 0u);
    // Far fewer requests to the backing allocator than blocks.
    EXPECT_LT(backing.calls, long(blocks.size() / 10));
    releaseBlockPool(pool);
    EXPECT_EQ(backing.live, 0);
}

TEST_F(BlockPoolTest, FreedBlocksAreReused) {
    void* first = allocate(a, 96);
    release(a, first);
    EXPECT_EQ(allocate(a, 90), first);  // the same class
    release(a, first);
    releaseBlockPool(pool);
    EXPECT_EQ(backing.live, 0);
}

TEST_F(BlockPoolTest, ReallocationKeepsTheContentAcrossClassesAndIntoLargeBlocks) {
    auto* p = static_cast<char*>(allocate(a, 10));
    strcpy(p, "123456789");
    EXPECT_EQ(reallocate(a, p, 16), p);  // still fits its class
    size_t size = 16;
    while (size < 4 * PoolMaxBlock) {
        size *= 2;
        p = static_cast<char*>(reallocate(a, p, size));
        EXPECT_STREQ(p, "123456789") << size;
    }
    EXPECT_FALSE(poolOwns(pool, p));
    p = static_cast<char*>(reallocate(a, p, 8));  // a large block stays the backing allocator's
    EXPECT_EQ(memcmp(p, "12345678", 8), 0);
    release(a, p);
    releaseBlockPool(pool);
    EXPECT_EQ(backing.live, 0);
}

TEST_F(BlockPoolTest, PointersFromElsewhereGoToTheBackingAllocator) {
    void* foreign = allocate(&backing.base, 32);
    EXPECT_FALSE(poolOwns(pool, foreign));
    long before = backing.live;
    release(a, foreign);
    EXPECT_EQ(backing.live, before - 1);
    release(a, nullptr);
    releaseBlockPool(pool);
    EXPECT_EQ(backing.live, 0);
}

TEST_F(BlockPoolTest, ReleaseWaitsForTheLastBlockStillHeld) {
    void* held = allocate(a, 40);
    void* large = allocate(a, 4096);
    releaseBlockPool(pool);
    EXPECT_GT(backing.live, 1);  // the pool and its chunk are still there
    memset(held, 1, 40);
    release(a, large);
    release(a, held);  // the last one: the pool goes with it
    EXPECT_EQ(backing.live, 0);
}

// Two linked pools take back each other's blocks, small and grown; emptying one forgets all
// of its blocks at once and leaves it ready for more.
TEST_F(BlockPoolTest, SiblingsFreeEachOthersBlocksAndEmptyingForgetsAll) {
    BlockPool* other = newBlockPool(&backing.base);
    linkBlockPools(pool, other);
    Allocator* b = &other->base;
    void* fromOther = allocate(b, 40);
    void* fromPool = allocate(a, 24);
    EXPECT_TRUE(poolOwns(other, fromOther));
    EXPECT_FALSE(poolOwns(pool, fromOther));
    release(a, fromOther);  // the sibling's block goes back to the sibling
    EXPECT_EQ(other->live, 0u);
    void* grown = reallocate(b, fromPool, 64);  // grown where it lives
    EXPECT_TRUE(poolOwns(pool, grown));
    release(b, grown);
    EXPECT_EQ(pool->live, 0u);

    for (int i = 0; i < 10000; ++i) allocate(b, size_t(8 + i % 200));
    void* large = allocate(b, 4096);  // not the pool's: its owner frees it
    emptyBlockPool(other);
    EXPECT_EQ(other->live, 0u);
    EXPECT_FALSE(poolOwns(other, large));
    release(a, large);
    void* again = allocate(b, 40);
    memset(again, 2, 40);
    EXPECT_TRUE(poolOwns(other, again));
    linkBlockPools(pool, nullptr);
    linkBlockPools(other, nullptr);
    emptyBlockPool(other);
    releaseBlockPool(other);
    releaseBlockPool(pool);
    EXPECT_EQ(backing.live, 0);
}

// Pages of blocks of many sizes, as a document's parse makes them.
void fill(Allocator* to, std::set<uintptr_t>* pages) {
    for (int i = 0; i < 20000; ++i) {
        void* p = allocate(to, size_t(8 + i % 120));
        memset(p, 3, 8);
        pages->insert(reinterpret_cast<uintptr_t>(p) >> PoolPageShift);
    }
}

// Emptying keeps the chunks: the same blocks again take nothing new from the backing
// allocator and lie where the first ones lay, in this pool or in another the spares move
// to; the pools give them back when they go.
TEST_F(BlockPoolTest, EmptiedChunksAreReusedHereOrWhereTheyMove) {
    std::set<uintptr_t> first, second, moved;
    fill(a, &first);
    long calls = backing.calls, live = backing.live;
    emptyBlockPool(pool);
    EXPECT_EQ(backing.live, live);
    fill(a, &second);
    EXPECT_EQ(backing.calls, calls);
    EXPECT_EQ(second, first);

    emptyBlockPool(pool);
    BlockPool* other = newBlockPool(&backing.base);
    moveSpareChunks(other, pool);
    calls = backing.calls;
    fill(&other->base, &moved);
    EXPECT_EQ(backing.calls, calls);  // the page set moved along
    EXPECT_EQ(moved, first);
    long chunks = backing.chunks;
    allocate(a, 40);  // the first pool has nothing left to reuse
    EXPECT_EQ(backing.chunks, chunks + 1);
    emptyBlockPool(pool);
    emptyBlockPool(other);
    releaseBlockPool(other);
    releaseBlockPool(pool);
    EXPECT_EQ(backing.live, 0);
}

// Pools attached to a reservoir hand their chunks on when emptied or freed, the next pool
// builds in them, and the reservoir goes once released and left by the last pool, even one
// that outlives the release because a block of it is still held.
TEST_F(BlockPoolTest, AReservoirHandsChunksFromPoolToPoolAndGoesWithTheLast) {
    ChunkReservoir* reservoir = newChunkReservoir(&backing.base);
    attachChunkReservoir(pool, reservoir);
    std::set<uintptr_t> first, second, third;
    fill(a, &first);
    emptyBlockPool(pool);

    BlockPool* next = newBlockPool(&backing.base);
    attachChunkReservoir(next, reservoir);
    long chunks = backing.chunks;
    fill(&next->base, &second);
    EXPECT_EQ(backing.chunks, chunks);
    EXPECT_EQ(second, first);
    emptyBlockPool(next);
    void* held = allocate(&next->base, 64);
    releaseBlockPool(next);  // alive until the held block goes

    fill(a, &third);  // the chunks came back, but for the one the held block keeps
    EXPECT_EQ(backing.chunks, chunks + 1);
    emptyBlockPool(pool);
    releaseBlockPool(pool);
    releaseChunkReservoir(reservoir);
    EXPECT_GT(backing.live, 0);
    release(&next->base, held);  // the last block of the last pool: everything goes
    EXPECT_EQ(backing.live, 0);
}

}  // namespace
}  // namespace vesk::test
