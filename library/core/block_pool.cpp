// The small-block pool.
#include "core/block_pool.h"

#include <cstring>
#include <mutex>
#include <new>

#include "core/address_region.h"
#include "platform/platform.h"

namespace vesk {

namespace {

constexpr unsigned PageShift = PoolPageShift;
constexpr size_t PageBytes = size_t(1) << PageShift;  // 16 KiB
constexpr unsigned MaxChunkPages = 64;                // 1 MiB
constexpr unsigned LargeChunkPages = 512;             // 8 MiB, once a document has shown it is big
constexpr unsigned ChunksBeforeLarge = 8;

inline BlockPool* poolOf(Allocator* a) { return reinterpret_cast<BlockPool*>(a); }

inline uintptr_t pageOf(const void* p) { return reinterpret_cast<uintptr_t>(p) >> PageShift; }

inline uint32_t slotOf(uintptr_t page, uint32_t slots) { return poolPageSlot(page, slots); }

// Entries of the page set: the page number above, the class of its blocks in the low bits.
constexpr unsigned ClassBits = PoolClassBits;

void insertPage(BlockPool* pool, uintptr_t page, unsigned cls);

void growPageSet(BlockPool* pool) {
    uintptr_t* old = pool->pageKeys;
    uint32_t oldSlots = pool->pageSlots;
    pool->pageSlots = oldSlots ? oldSlots * 2 : 256;
    pool->pageKeys = static_cast<uintptr_t*>(allocate(pool->backing, pool->pageSlots * sizeof(uintptr_t)));
    memset(pool->pageKeys, 0, pool->pageSlots * sizeof(uintptr_t));
    // insertPage counts each entry again. The doubled table is at most a quarter full meanwhile,
    // so this cannot recurse into another growth.
    pool->pageCount = 0;
    for (uint32_t i = 0; i < oldSlots; ++i)
        if (old[i]) insertPage(pool, old[i] >> ClassBits, unsigned(old[i] & ((1u << ClassBits) - 1)));
    release(pool->backing, old);
}

void insertPage(BlockPool* pool, uintptr_t page, unsigned cls) {
    // Keeps the set at most half full: 256 slots hold 128 pages and the 129th doubles them. The
    // empty slots are what end the probing here and in classOf.
    if (2 * (pool->pageCount + 1) > pool->pageSlots) growPageSet(pool);
    uint32_t mask = pool->pageSlots - 1;
    uint32_t i = slotOf(page, pool->pageSlots);
    while (pool->pageKeys[i]) i = (i + 1) & mask;
    // Never 0, the mark of an empty slot, because classes start at 1.
    pool->pageKeys[i] = (page << ClassBits) | cls;
    ++pool->pageCount;
}

inline unsigned classOf(const BlockPool* pool, const void* block) { return poolClassOf(pool, block); }

// Each chunk starts with two words: the next chunk of its list and its size in bytes.
struct ChunkHeader {
    void* next;
    size_t bytes;
};
inline ChunkHeader* headerOf(void* chunk) { return static_cast<ChunkHeader*>(chunk); }

// The sizes of chunk there are, in pages (one more page of each chunk goes to alignment).
constexpr unsigned ChunkSizes[] = {8, 16, 32, MaxChunkPages, LargeChunkPages};
constexpr unsigned ChunkSizeCount = sizeof ChunkSizes / sizeof ChunkSizes[0];

inline unsigned chunkSizeIndex(size_t bytes) {
    unsigned i = 0;
    while (i + 1 < ChunkSizeCount && (ChunkSizes[i] + 1) * PageBytes < bytes) ++i;
    return i;
}

}  // namespace

struct ChunkReservoir {
    std::mutex lock;
    Allocator* backing;
    void* spare[ChunkSizeCount];  // chunks of each size, linked through their first word
    unsigned pools;               // attached and not yet freed
    bool released;
};

namespace {

void releaseChunkList(Allocator* backing, void* chunk) {
    while (chunk) {
        void* next = headerOf(chunk)->next;
        release(backing, chunk);
        chunk = next;
    }
}

void destroyReservoir(ChunkReservoir* r) {
    for (void* list : r->spare) releaseChunkList(r->backing, list);
    Allocator* backing = r->backing;
    r->~ChunkReservoir();
    release(backing, r);
}

// Gives a list of chunks to the reservoir; with leaving, the pool giving them is gone.
void giveToReservoir(ChunkReservoir* r, void* chunks, bool leaving) {
    bool destroy;
    {
        std::lock_guard<std::mutex> guard(r->lock);
        while (chunks) {
            void* next = headerOf(chunks)->next;
            unsigned i = chunkSizeIndex(headerOf(chunks)->bytes);
            headerOf(chunks)->next = r->spare[i];
            r->spare[i] = chunks;
            chunks = next;
        }
        if (leaving) --r->pools;
        destroy = r->released && r->pools == 0;
    }
    if (destroy) destroyReservoir(r);
}

void* takeFromReservoir(ChunkReservoir* r, unsigned pages) {
    std::lock_guard<std::mutex> guard(r->lock);
    void*& list = r->spare[chunkSizeIndex((pages + 1) * PageBytes)];
    void* chunk = list;
    if (chunk) list = headerOf(chunk)->next;
    return chunk;
}

// The next chunk: a spare when there is one, else one of the reservoir's, else a fresh one
// from the backing allocator. Its pages, aligned to the page size, become the pool's free
// pages. Chunks grow from 8 pages to 64, so that a small document takes little.
void addChunk(BlockPool* pool) {
    if (pool->region) {
        // A region's chunks lie end to end, already aligned: no page is lost to alignment,
        // and emptying the region keeps the memory of its first ones for the next tree.
        unsigned chunkCount = pool->regionChunks++;
        unsigned pages = chunkCount >= ChunksBeforeLarge ? LargeChunkPages
                         : chunkCount >= 3                ? MaxChunkPages
                                                          : 8u << chunkCount;
        size_t bytes = pages * PageBytes;
        auto* raw = static_cast<uint8_t*>(pool->fromRegionTop ? takeFromRegionTop(pool->region, bytes + PageBytes, pool->backing)
                                                              : takeFromRegion(pool->region, bytes, PageBytes, pool->backing));
        if (pool->fromRegionTop)  // the top is aligned to the system's pages only
            raw = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + PageBytes - 1) & ~uintptr_t(PageBytes - 1));
        if (pages == LargeChunkPages) platform::adviseLargePages(raw, bytes);
        pool->freePage = raw;
        pool->freePageEnd = raw + bytes;
        return;
    }
    uint8_t* raw = nullptr;
    size_t bytes = 0;
    if (void* spare = pool->spareChunks) {
        pool->spareChunks = headerOf(spare)->next;
        raw = static_cast<uint8_t*>(spare);
        bytes = headerOf(spare)->bytes;
    } else {
        unsigned chunkCount = 0;
        for (void* c = pool->chunks; c && chunkCount < ChunksBeforeLarge; c = headerOf(c)->next) ++chunkCount;
        unsigned pages = chunkCount >= ChunksBeforeLarge ? LargeChunkPages
                         : chunkCount >= 3                ? MaxChunkPages
                                                          : 8u << chunkCount;
        if (pool->reservoir) raw = static_cast<uint8_t*>(takeFromReservoir(pool->reservoir, pages));
        if (raw) {
            bytes = headerOf(raw)->bytes;
        } else {
            bytes = (pages + 1) * PageBytes;
            raw = static_cast<uint8_t*>(allocate(pool->backing, bytes));
            // The pool fills its chunks page after page, so a large chunk of the process's own
            // heap is worth backing with large pages; memory of a caller's allocator is left alone.
            if (pages == LargeChunkPages && pool->backing == defaultAllocator()) platform::adviseLargePages(raw, bytes);
            headerOf(raw)->bytes = bytes;
        }
    }
    headerOf(raw)->next = pool->chunks;
    pool->chunks = raw;
    uintptr_t first = (reinterpret_cast<uintptr_t>(raw) + sizeof(ChunkHeader) + PageBytes - 1) & ~uintptr_t(PageBytes - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(raw) + bytes) & ~uintptr_t(PageBytes - 1);
    pool->freePage = reinterpret_cast<uint8_t*>(first);
    pool->freePageEnd = reinterpret_cast<uint8_t*>(end);
}

// Gives the class a new page to cut blocks from.
void newPage(BlockPool* pool, unsigned cls) {
    // A new chunk overwrites freePage, so it is fetched only when no whole page is left in the old
    // one.
    if (size_t(pool->freePageEnd - pool->freePage) < PageBytes) addChunk(pool);
    uint8_t* page = pool->freePage;
    pool->freePage += PageBytes;
    insertPage(pool, pageOf(page), cls);
    size_t block = size_t(cls) * 8;
    pool->next[cls] = page;
    // Whole blocks only: class 3 fits 682 blocks of 24 bytes, and the last 16 bytes of the page
    // stay unused.
    pool->limit[cls] = page + (PageBytes / block) * block;
}

void* poolAlloc(Allocator* self, size_t size) {
    BlockPool* pool = poolOf(self);
    if (size > PoolMaxBlock) return allocate(pool->backing, size);
    // Rounds up to 8 bytes, so 20 becomes class 3; a size of 0 still gets a block of its own.
    unsigned cls = size ? unsigned((size + 7) >> 3) : 1;
    ++pool->live;
    if (void* block = pool->freeList[cls]) {
        pool->freeList[cls] = *static_cast<void**>(block);
        return block;
    }
    // Both pointers start null, so the first request of a class lands here too.
    if (pool->next[cls] >= pool->limit[cls]) newPage(pool, cls);
    void* block = pool->next[cls];
    pool->next[cls] += size_t(cls) * 8;
    return block;
}

}  // namespace

void* poolAllocateSlow(BlockPool* pool, size_t size) { return poolAlloc(&pool->base, size); }

namespace {

// The chunks in use, newest first, put before the spares not reached again, oldest first:
// the next pages come from the chunks in the order they were first cut.
void* allChunksInOrder(BlockPool* pool) {
    void* spares = pool->spareChunks;
    for (void* chunk = pool->chunks; chunk;) {
        void* next = headerOf(chunk)->next;
        headerOf(chunk)->next = spares;
        spares = chunk;
        chunk = next;
    }
    pool->chunks = pool->spareChunks = nullptr;
    return spares;
}

void destroyPool(BlockPool* pool) {
    if (pool->reservoir) {
        giveToReservoir(pool->reservoir, allChunksInOrder(pool), true);
    } else {
        releaseChunkList(pool->backing, pool->chunks);
        releaseChunkList(pool->backing, pool->spareChunks);
    }
    release(pool->backing, pool->pageKeys);
    release(pool->backing, pool);
}

void poolFree(Allocator* self, void* block);
void* poolRealloc(Allocator* self, void* block, size_t size);

void poolFree(Allocator* self, void* block) {
    if (!block) return;
    BlockPool* pool = poolOf(self);
    unsigned cls = classOf(pool, block);
    if (!cls) {
        if (pool->sibling && classOf(pool->sibling, block)) return poolFree(&pool->sibling->base, block);
        release(pool->backing, block);
        return;
    }
    *static_cast<void**>(block) = pool->freeList[cls];
    pool->freeList[cls] = block;
    if (--pool->live == 0 && pool->released) destroyPool(pool);
}

void* poolRealloc(Allocator* self, void* block, size_t size) {
    if (!block) return poolAlloc(self, size);
    BlockPool* pool = poolOf(self);
    unsigned cls = classOf(pool, block);
    if (!cls) {
        if (pool->sibling && classOf(pool->sibling, block)) return poolRealloc(&pool->sibling->base, block, size);
        return reallocate(pool->backing, block, size);
    }
    size_t have = size_t(cls) * 8;
    if (size <= have) return block;
    void* grown = poolAlloc(self, size);
    memcpy(grown, block, have);
    poolFree(self, block);
    return grown;
}

void poolPanic(Allocator* self, const char* message) { panic(poolOf(self)->backing, message); }

const AllocatorVtable poolVtable = {poolAlloc, poolRealloc, poolFree, poolPanic};

}  // namespace

BlockPool* newBlockPool(Allocator* backing) {
    if (!backing) backing = defaultAllocator();
    auto* pool = static_cast<BlockPool*>(allocate(backing, sizeof(BlockPool)));
    // Zero is the valid empty state of the lists, page pointers and page set.
    memset(static_cast<void*>(pool), 0, sizeof *pool);
    pool->base.vtbl = &poolVtable;
    pool->backing = backing;
    return pool;
}

void releaseBlockPool(BlockPool* pool) {
    if (!pool) return;
    if (pool->live == 0)
        destroyPool(pool);
    else
        pool->released = true;
}

void emptyBlockPool(BlockPool* pool) {
    if (!pool) return;
    if (pool->region && !pool->fromRegionTop) emptyAddressRegion(pool->region);
    void* spares = allChunksInOrder(pool);
    if (pool->reservoir) {
        giveToReservoir(pool->reservoir, spares, false);
        spares = nullptr;
    }
    uintptr_t* pageKeys = pool->pageKeys;
    uint32_t pageSlots = pool->pageSlots;
    if (pageKeys) memset(pageKeys, 0, pageSlots * sizeof(uintptr_t));
    Allocator base = pool->base;
    Allocator* backing = pool->backing;
    BlockPool* sibling = pool->sibling;
    ChunkReservoir* reservoir = pool->reservoir;
    AddressRegion* region = pool->region;
    bool fromRegionTop = pool->fromRegionTop;
    unsigned regionChunks = fromRegionTop ? pool->regionChunks : 0;
    memset(static_cast<void*>(pool), 0, sizeof *pool);
    pool->base = base;
    pool->backing = backing;
    pool->sibling = sibling;
    pool->reservoir = reservoir;
    pool->region = region;
    pool->fromRegionTop = fromRegionTop;
    pool->regionChunks = regionChunks;
    pool->spareChunks = spares;
    pool->pageKeys = pageKeys;
    pool->pageSlots = pageSlots;
}

BlockPool* newRegionBlockPool(Allocator* backing, AddressRegion* region) {
    BlockPool* pool = newBlockPool(backing);
    pool->region = region;
    return pool;
}

BlockPool* newRegionTopBlockPool(Allocator* backing, AddressRegion* region) {
    BlockPool* pool = newRegionBlockPool(backing, region);
    pool->fromRegionTop = true;
    return pool;
}

void moveSpareChunks(BlockPool* to, BlockPool* from) {
    if (!to || !from || to == from) return;
    void** tail = &to->spareChunks;
    while (*tail) tail = &headerOf(*tail)->next;
    *tail = from->spareChunks;
    from->spareChunks = nullptr;
    if (!to->pageKeys && from->pageKeys && from->pageCount == 0) {
        to->pageKeys = from->pageKeys;
        to->pageSlots = from->pageSlots;
        from->pageKeys = nullptr;
        from->pageSlots = 0;
    }
}

ChunkReservoir* newChunkReservoir(Allocator* backing) {
    if (!backing) backing = defaultAllocator();
    void* block = allocate(backing, sizeof(ChunkReservoir));
    auto* r = new (block) ChunkReservoir();
    r->backing = backing;
    return r;
}

void releaseChunkReservoir(ChunkReservoir* r) {
    if (!r) return;
    bool destroy;
    {
        std::lock_guard<std::mutex> guard(r->lock);
        r->released = true;
        destroy = r->pools == 0;
    }
    if (destroy) destroyReservoir(r);
}

void attachChunkReservoir(BlockPool* pool, ChunkReservoir* r) {
    if (!pool || !r || pool->reservoir) return;
    std::lock_guard<std::mutex> guard(r->lock);
    ++r->pools;
    pool->reservoir = r;
}

void linkBlockPools(BlockPool* a, BlockPool* b) {
    if (a) a->sibling = b;
    if (b) b->sibling = a;
}

}  // namespace vesk
