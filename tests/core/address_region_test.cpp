// The address region: blocks aligned in memory whatever the reservation's start, the
// permanent part kept by emptying, and a pool cutting its pages from a region.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/address_region.h"
#include "core/block_pool.h"

namespace vesk::test {
namespace {

TEST(AddressRegion, TakesAlignedCommittedBlocksAndKeepsThePermanentPart) {
    AddressRegion* region = newAddressRegion(defaultAllocator(), 100);
    ASSERT_NE(region, nullptr);
    memset(region->base, 'p', 100);
    // An odd amount first, so that the next block's alignment is the region's doing.
    auto* odd = static_cast<uint8_t*>(takeFromRegion(region, 24, 8, defaultAllocator()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd) % 8, 0u);
    EXPECT_GE(odd, region->base + 100);
    for (size_t alignment : {size_t(16384), size_t(1) << 20}) {
        auto* block = static_cast<uint8_t*>(takeFromRegion(region, 3 * alignment, alignment, defaultAllocator()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        memset(block, 'x', 3 * alignment);  // committed: writable to its end
        EXPECT_TRUE(regionHolds(region, block + 3 * alignment - 1));
    }
    emptyAddressRegion(region);
    EXPECT_EQ(region->used, region->permanent);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(region->base), 100), std::string(100, 'p'));
    EXPECT_EQ(takeFromRegion(region, 8, 8, defaultAllocator()), odd);
    releaseAddressRegion(defaultAllocator(), region);
}

TEST(AddressRegion, PoolPagesComeFromTheRegionAndGoWithIt) {
    AddressRegion* region = newAddressRegion(defaultAllocator(), 1);
    BlockPool* pool = newRegionBlockPool(defaultAllocator(), region);
    for (int round = 0; round < 2; ++round) {
        std::vector<void*> blocks;
        for (int i = 0; i < 20000; ++i) {
            void* block = allocate(&pool->base, size_t(8 + (i % 32) * 8));
            EXPECT_TRUE(regionHolds(region, block));
            EXPECT_TRUE(poolOwns(pool, block));
            blocks.push_back(block);
        }
        for (void* block : blocks) release(&pool->base, block);
        // A block past the largest class goes to the backing allocator, outside the region.
        void* large = allocate(&pool->base, PoolMaxBlock + 1);
        EXPECT_FALSE(regionHolds(region, large));
        release(&pool->base, large);
        emptyBlockPool(pool);
        EXPECT_EQ(region->used, region->permanent);
    }
    releaseBlockPool(pool);
    releaseAddressRegion(defaultAllocator(), region);
}

}  // namespace
}  // namespace vesk::test
