// The address region.
#include "core/address_region.h"

#include <cstring>

#include "platform/platform.h"

namespace vesk {

namespace {

constexpr size_t MostReserved = size_t(4) << 30;
constexpr size_t LeastReserved = size_t(64) << 20;
// Emptying keeps this much committed beyond the permanent part for the next tree.
constexpr size_t KeptCommitted = size_t(8) << 20;
// Commits are made at least this big, so that a growing tree commits seldom.
constexpr size_t CommitStep = size_t(1) << 20;

constexpr uintptr_t roundUp(uintptr_t n, uintptr_t unit) { return (n + unit - 1) & ~(unit - 1); }

}  // namespace

AddressRegion* newAddressRegion(Allocator* allocator, size_t permanentBytes) {
    auto* region = static_cast<AddressRegion*>(allocate(allocator, sizeof(AddressRegion)));
    memset(region, 0, sizeof *region);
    // A 64-bit process has addresses to spare; one limited in address space (a ulimit)
    // gets what it can.
    for (size_t size = MostReserved; size >= LeastReserved && !region->base; size /= 2) {
        region->base = static_cast<uint8_t*>(platform::reserveAddressSpace(size));
        if (region->base) region->reserved = size;
    }
    if (!region->base) panic(allocator, "Out of memory!");
    size_t first = roundUp(permanentBytes ? permanentBytes : 1, platform::pageSize());
    if (!platform::commitAddressSpace(region->base, first)) panic(allocator, "Out of memory!");
    region->committed = region->used = region->permanent = region->highWater = first;
    return region;
}

void releaseAddressRegion(Allocator* allocator, AddressRegion* region) {
    if (!region) return;
    platform::releaseAddressSpace(region->base, region->reserved);
    release(allocator, region);
}

void* takeFromRegion(AddressRegion* region, size_t bytes, size_t alignment, Allocator* allocator) {
    uintptr_t start = reinterpret_cast<uintptr_t>(region->base);
    size_t at = size_t(roundUp(start + region->used, alignment) - start);
    size_t limit = region->reserved - region->topUsed;
    if (at > limit || bytes > limit - at) panic(allocator, "Out of memory!");
    size_t end = at + bytes;
    if (end > region->committed) {
        size_t to = roundUp(end, CommitStep);
        if (to > limit) to = limit;
        if (!platform::commitAddressSpace(region->base + region->committed, to - region->committed))
            panic(allocator, "Out of memory!");
        region->committed = to;
    }
    region->used = end;
    if (end > region->highWater) region->highWater = end;
    return region->base + at;
}

void* takeFromRegionTop(AddressRegion* region, size_t bytes, Allocator* allocator) {
    size_t page = platform::pageSize();
    bytes = roundUp(bytes, page);
    size_t top = region->reserved - region->topUsed;
    // The top part stays clear of the largest committed bottom, which emptying keeps.
    if (bytes > top || top - bytes < roundUp(region->permanent + KeptCommitted, CommitStep) ||
        top - bytes < region->committed)
        panic(allocator, "Out of memory!");
    uint8_t* at = region->base + (top - bytes);
    if (!platform::commitAddressSpace(at, bytes)) panic(allocator, "Out of memory!");
    region->topUsed += bytes;
    return at;
}

void emptyAddressRegion(AddressRegion* region) {
    if (!region) return;
    size_t keep = roundUp(region->permanent + KeptCommitted, CommitStep);
    if (region->committed > keep) {
        platform::decommitAddressSpace(region->base + keep, region->committed - keep);
        region->committed = keep;
    }
    // What stays committed is handed out again: it must read as zeros no more than fresh
    // pool memory does (the pool clears what it gives), so it is left as it is.
    region->used = region->permanent;
}

}  // namespace vesk
