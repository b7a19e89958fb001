// A pool of small blocks in front of an allocator: the document's allocator as the rest of
// the library sees it. A parse makes millions of small records (nodes, attributes, element
// names, attribute values) and frees most of them together; taking each from the general
// heap costs more than tokenizing the text they describe, and the heap's per-block overhead
// doubles the size of the smallest ones.
//
// Blocks of up to PoolMaxBlock bytes come from 16 KiB pages, each page holding blocks of one
// size class (multiples of 8 bytes), with a free list per class. Pages are carved from
// chunks taken from the backing allocator and go back to it only when the pool is freed.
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
// Under AddressSanitizer the document does not use the pool (see poolingEnabled), so that
// every block is the sanitizer's own and a use after free is caught.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/core.h"

namespace vesk {

constexpr size_t PoolMaxBlock = 256;
constexpr unsigned PoolClasses = PoolMaxBlock / 8 + 1;  // class n holds blocks of 8n bytes; 0 unused

struct BlockPool {
    Allocator base;                    // first, so that the pool is an Allocator
    Allocator* backing;                // where chunks and large blocks come from
    void* freeList[PoolClasses];       // freed blocks of each class, linked through their first word
    uint8_t* next[PoolClasses];        // next unused block in the class's newest page
    uint8_t* limit[PoolClasses];       // end of that page's usable blocks
    uint8_t* freePage;                 // next page not yet given to a class, in the newest chunk
    uint8_t* freePageEnd;
    void* chunks;                      // raw chunks from the backing allocator, linked through their first word
    uintptr_t* pageKeys;               // open-addressed set of the page numbers of every page given out
    uint32_t pageSlots;                // size of the set, a power of two
    uint32_t pageCount;                // pages in it
    size_t live;                       // blocks of the pool given out and not yet freed
    bool released;                     // the owner is done with it: it goes when live reaches 0
};

// A new pool over a backing allocator, allocated from it; takes no chunk yet.
BlockPool* newBlockPool(Allocator* backing);
// The owner is done with the pool. It gives every chunk back to the backing allocator and
// frees itself now, or, when blocks are still held, once the last of them is freed. Blocks
// the pool passed through to the backing allocator are not its concern: their owners free
// them.
void releaseBlockPool(BlockPool* pool);
// True when the pointer lies in a page of the pool.
bool poolOwns(const BlockPool* pool, const void* block);

// Whether documents put the pool in front of their allocator in this build.
bool poolingEnabled();

}  // namespace vesk
