// A region: one range of address space that a structure grows into from its start and
// empties whole. The document tree lives in one, so that any two of its records lie close
// enough together for a link between them to be a 32-bit distance (tree/tree_link.h).
//
// The region is reserved at once (addresses only) and committed as it is taken, in
// chunks. Its first bytes are kept apart as the permanent part, which emptying leaves as
// it is. Emptying keeps a few megabytes committed for the next tree, so that a program
// reading many small documents does not fault in fresh pages for each one, and gives the
// rest of the memory back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/core.h"

namespace vesk {

struct AddressRegion {
    uint8_t* base;        // start of the reservation
    size_t reserved;      // bytes reserved
    size_t committed;     // bytes from base that are usable
    size_t used;          // bytes from base handed out
    size_t permanent;     // bytes from base that emptying keeps (the permanent part)
    size_t highWater;     // the most bytes used since the region was made
    size_t topUsed;       // bytes handed out from the end down (the lasting part), which
                          // emptying keeps too
};

// A region with a permanent part of at least `permanentBytes`, its record taken from the
// allocator. Reserves as much address space as the system grants, up to 4 GiB and not less
// than 64 MiB; when even that is refused, the allocator's panic ends the program.
AddressRegion* newAddressRegion(Allocator* allocator, size_t permanentBytes);
void releaseAddressRegion(Allocator* allocator, AddressRegion* region);

// `bytes` more of the region (a multiple of `alignment`, a power of two, from an address
// aligned to it), committed; the panic of `allocator` when the region is full.
void* takeFromRegion(AddressRegion* region, size_t bytes, size_t alignment, Allocator* allocator);

// `bytes` more from the end of the region down, for records that last as long as the region
// does; committed, and aligned to the page size.
void* takeFromRegionTop(AddressRegion* region, size_t bytes, Allocator* allocator);

// Forgets everything taken after the permanent part (but what was taken from the top).
void emptyAddressRegion(AddressRegion* region);

// Whether the block lies in the region.
inline bool regionHolds(const AddressRegion* region, const void* block) {
    auto p = reinterpret_cast<const uint8_t*>(block);
    return region && p >= region->base && p < region->base + region->used;
}

}  // namespace vesk
