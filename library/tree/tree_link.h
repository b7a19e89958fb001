// A link between two records of the tree (a node's parent, siblings and children, its first
// attribute, an attribute's next): a pointer in use, a 32-bit distance in memory.
//
// Every record a link may point at lives in the tree's region (core/address_region.h), 4 GiB
// at most, and is aligned to 4 bytes at least, so the distance from the link to the target,
// counted in 4-byte words, fits 32 bits. A link holds that distance, 0 for none (a link
// never points at itself). Where there is no region (builds
// under AddressSanitizer, whose blocks are the sanitizer's own, and 32-bit builds, whose
// pointers are small already), a link is a plain pointer.
//
// A link reads as a pointer (conversion, ->) and is set from one (assignment). It cannot be
// copied into a variable: `auto next = node->next` would copy a distance away from where it
// was measured, so it does not compile; name the pointer type instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/block_pool.h"

namespace vesk {

#if VESK_POOLING && UINTPTR_MAX > 0xFFFFFFFFu
#define VESK_COMPACT_TREE 1
#else
#define VESK_COMPACT_TREE 0
#endif

// Marks a table of the library that tree records refer to, so that code reaching it from
// a position-independent build finds it directly instead of through the symbol table.
#if defined(__GNUC__) && !defined(_WIN32)
#define VESK_LIBRARY_TABLE __attribute__((visibility("hidden")))
#else
#define VESK_LIBRARY_TABLE
#endif

// Ends the program: a link was set to a record outside the tree's region (a defect).
[[noreturn]] void treeLinkOutOfRange();

template <class T>
class TreeLink {
public:
    TreeLink() = default;
    TreeLink(const TreeLink&) = delete;
    TreeLink& operator=(const TreeLink& other) {
        set(other.get());
        return *this;
    }
    TreeLink& operator=(T* target) {
        set(target);
        return *this;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

#if VESK_COMPACT_TREE
    T* get() const {
        return distance ? reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + intptr_t(distance) * 4) : nullptr;
    }
    void set(T* target) {
        if (!target) {
            distance = 0;
            return;
        }
        intptr_t bytes = reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this);
        auto words = int32_t(bytes >> 2);
        // One test for all three faults: misaligned, too far, or pointing at itself.
        if (intptr_t(words) * 4 != bytes || !words) treeLinkOutOfRange();
        distance = words;
    }

private:
    int32_t distance;
#else
    T* get() const { return pointer; }
    void set(T* target) { pointer = target; }

private:
    T* pointer;
#endif
};

}  // namespace vesk
