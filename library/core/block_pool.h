// A pool of small blocks in front of an allocator: the document's allocator as the rest of
// the library sees it. A parse makes millions of small records (nodes, attributes, element
// names, attribute values) and frees most of them together; taking each from the general
// heap costs more than tokenizing the text they describe, and the heap's per-block overhead
// doubles the size of the smallest ones.
//
// Blocks of up to PoolMaxBlock bytes come from 16 KiB pages, each page holding blocks of one
// size class (multiples of 8 bytes), with a free list per class. Pages are carved from
// chunks taken from the backing allocator and go back to it only when the pool is freed.
// Emptying the pool keeps its chunks as spares, which its next pages are cut from before any
// new chunk is asked for: a pool that holds one tree after another touches memory it has
// touched before instead of fresh pages, and the spares can move on to another pool (the
// next tree of a thread). Pools that come and go by the hundred on several threads at once
// (a batch) can share a chunk reservoir instead, which takes their chunks back when they are
// emptied or freed and hands them to the next pools that need chunks.
// Small blocks are aligned to 8 bytes, all that any record of the library needs (none holds a
// type of wider alignment). Larger blocks, and any block the pool did not make, go to the
// backing allocator unchanged: the pool knows its own blocks by the page they lie in (a hash
// set of page numbers), not by a header, so a block carries no overhead and a foreign
// pointer is never misread.
//
// The pool counts its blocks in use. Releasing it while some are still held (a caller may
// keep a buffer made with the document's allocator past the document's release) leaves it
// alive until the last of them is freed; then it gives its chunks back and frees itself.
//
// Pools can be linked as siblings (linkBlockPools): the document's tree has a pool of its
// own, dropped whole when the tree goes, while every other part may still free a tree
// block through the document's main pool, and the other way round.
//
// Under AddressSanitizer the document does not use the pool (see poolingEnabled), so that
// every block is the sanitizer's own and a use after free is caught.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/core.h"

// Whether documents put pools in front of their allocator in this build: all builds but
// those under AddressSanitizer, where every block is the sanitizer's own so that a use
// after free is caught.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_POOLING 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_POOLING 0
#endif
#endif
#ifndef VESK_POOLING
#define VESK_POOLING 1
#endif

namespace vesk {

struct AddressRegion;

constexpr size_t PoolMaxBlock = 256;
constexpr unsigned PoolClasses = PoolMaxBlock / 8 + 1;  // class n holds blocks of 8n bytes; 0 unused

struct ChunkReservoir;

struct BlockPool {
    Allocator base;                    // first, so that the pool is an Allocator
    Allocator* backing;                // where chunks and large blocks come from
    void* freeList[PoolClasses];       // freed blocks of each class, linked through their first word
    uint8_t* next[PoolClasses];        // next unused block in the class's newest page
    uint8_t* limit[PoolClasses];       // end of that page's usable blocks
    uint8_t* freePage;                 // next page not yet given to a class, in the newest chunk
    uint8_t* freePageEnd;
    void* chunks;                      // raw chunks from the backing allocator, linked through their first word
    void* spareChunks;                 // chunks emptied, not yet cut into pages again: the order to reuse them in
    uintptr_t* pageKeys;               // open-addressed set of the page numbers of every page given out
    uint32_t pageSlots;                // size of the set, a power of two
    uint32_t pageCount;                // pages in it
    size_t live;                       // blocks of the pool given out and not yet freed
    bool released;                     // the owner is done with it: it goes when live reaches 0
    BlockPool* sibling;                // another pool in front of the same backing allocator
                                       // whose blocks may be freed through this one, or nothing
    unsigned regionChunks;             // chunks taken from the region since it was emptied
    bool fromRegionTop;                // chunks come from the region's top, which emptying the
                                       // pool leaves alone
    AddressRegion* region;             // where chunks come from instead of backing, or nothing;
                                       // emptying the pool empties it
    ChunkReservoir* reservoir;         // where its chunks come from and go back to, or nothing
};

// A new pool over a backing allocator, allocated from it; takes no chunk yet.
BlockPool* newBlockPool(Allocator* backing);
// The owner is done with the pool. It gives every chunk back to the backing allocator and
// frees itself now, or, when blocks are still held, once the last of them is freed. Blocks
// the pool passed through to the backing allocator are not its concern: their owners free
// them.
void releaseBlockPool(BlockPool* pool);
// True when the pointer lies in a page of the pool. Inline: releasing a tree asks it for
// every block the tree holds.
inline bool poolOwns(const BlockPool* pool, const void* block);
// Forgets every block at once, live or not; the pool stays usable, its chunks kept as spares
// for its next pages (or given to its reservoir). For a pool whose blocks all belong to one
// structure that is dropped whole.
void emptyBlockPool(BlockPool* pool);
// A pool whose chunks are taken from the region (which it does not own) instead of the
// backing allocator; large blocks still come from the backing allocator.
BlockPool* newRegionBlockPool(Allocator* backing, AddressRegion* region);
// A pool whose chunks are taken from the top of the region, for records that outlive the
// region's bottom part; emptying such a pool gives nothing back.
BlockPool* newRegionTopBlockPool(Allocator* backing, AddressRegion* region);
// Hands the spare chunks of one pool to another over the same backing allocator (after its
// own), and the room of an empty pool's page set when the other has none.
void moveSpareChunks(BlockPool* to, BlockPool* from);

// A reservoir of chunks over a backing allocator, for pools on any thread: a pool attached
// to it takes its next chunk from it, of the size the pool would ask the backing allocator
// for, and gives every chunk back to it when emptied or freed. The reservoir goes, with its
// chunks, once released and left by the last pool attached to it.
ChunkReservoir* newChunkReservoir(Allocator* backing);
void releaseChunkReservoir(ChunkReservoir* reservoir);
// Attaches a pool over the same backing allocator.
void attachChunkReservoir(BlockPool* pool, ChunkReservoir* reservoir);
// Two pools whose blocks may each be freed (or grown) through the other: a block that is not
// a pool's own is first looked for in its sibling. Unlink them (nothing) before either goes.
void linkBlockPools(BlockPool* a, BlockPool* b);

// Whether documents put the pool in front of their allocator in this build (VESK_POOLING).
inline constexpr bool poolingEnabled() { return VESK_POOLING != 0; }

// ---- inline lookups ----

constexpr unsigned PoolPageShift = 14;  // 16 KiB pages
constexpr unsigned PoolClassBits = 6;   // the low bits of a page-set entry: the class of its blocks
static_assert(PoolClasses <= (1u << PoolClassBits));

// Where a page number's entry is looked for first in a page set of `slots` entries.
inline uint32_t poolPageSlot(uintptr_t page, uint32_t slots) {
    return uint32_t((uint64_t(page) * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

// The class of a block the pool made, or 0 for any other block.
inline unsigned poolClassOf(const BlockPool* pool, const void* block) {
    if (!pool->pageSlots) return 0;
    uintptr_t page = reinterpret_cast<uintptr_t>(block) >> PoolPageShift;
    uint32_t mask = pool->pageSlots - 1;
    for (uint32_t i = poolPageSlot(page, pool->pageSlots);; i = (i + 1) & mask) {
        uintptr_t key = pool->pageKeys[i];
        if (!key) return 0;
        if ((key >> PoolClassBits) == page) return unsigned(key & ((1u << PoolClassBits) - 1));
    }
}

inline bool poolOwns(const BlockPool* pool, const void* block) { return block && poolClassOf(pool, block) != 0; }

// Allocation from the pool without the call through the allocator's table, for the records
// made by the million (nodes, attributes): what allocate(&pool->base, size) does.
void* poolAllocateSlow(BlockPool* pool, size_t size);
inline void* poolAllocate(BlockPool* pool, size_t size) {
    if (size - 1 < PoolMaxBlock) {
        unsigned cls = unsigned((size + 7) >> 3);
        if (void* block = pool->freeList[cls]) {
            ++pool->live;
            pool->freeList[cls] = *static_cast<void**>(block);
            return block;
        }
        if (pool->next[cls] < pool->limit[cls]) {
            ++pool->live;
            void* block = pool->next[cls];
            pool->next[cls] += size_t(cls) * 8;
            return block;
        }
    }
    return poolAllocateSlow(pool, size);
}

}  // namespace vesk
