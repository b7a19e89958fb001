// The process-wide default allocator and its hooks.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "vesk/core.h"

namespace vesk {

namespace {

// Read once per call, so that a hook set while documents run on other threads is either
// used whole or not at all.
std::atomic<AllocHook> allocHook{nullptr};
std::atomic<ReallocHook> reallocHook{nullptr};
std::atomic<FreeHook> freeHook{nullptr};
std::atomic<PanicHook> panicHook{nullptr};

[[noreturn]] void defaultPanic(Allocator*, const char* message) {
    if (PanicHook hook = panicHook.load(std::memory_order_acquire)) {
        hook(message);
    } else {
        fprintf(stderr, "Fatal error: %s\n", message);
        fflush(stderr);
    }
    // A panic hook must not return; if it does, end the process all the same.
    exit(2);
}

void* defaultAlloc(Allocator* self, size_t size) {
    AllocHook hook = allocHook.load(std::memory_order_acquire);
    void* p = hook ? hook(size) : malloc(size);
    if (!p) defaultPanic(self, "Out of memory!");
    return p;
}

void* defaultRealloc(Allocator* self, void* block, size_t size) {
    if (!block) return defaultAlloc(self, size);
    ReallocHook hook = reallocHook.load(std::memory_order_acquire);
    void* p = hook ? hook(block, size) : realloc(block, size);
    if (!p) defaultPanic(self, "Out of memory!");
    return p;
}

void defaultFree(Allocator*, void* block) {
    if (!block) return;
    if (FreeHook hook = freeHook.load(std::memory_order_acquire))
        hook(block);
    else
        free(block);
}

const AllocatorVtable defaultVtable = {defaultAlloc, defaultRealloc, defaultFree, defaultPanic};
Allocator defaultAllocatorObject = {&defaultVtable};

}  // namespace

Allocator* defaultAllocator() { return &defaultAllocatorObject; }

int setAllocHook(AllocHook hook) {
    allocHook.store(hook, std::memory_order_release);
    return 1;
}
int setReallocHook(ReallocHook hook) {
    reallocHook.store(hook, std::memory_order_release);
    return 1;
}
int setFreeHook(FreeHook hook) {
    freeHook.store(hook, std::memory_order_release);
    return 1;
}
int setPanicHook(PanicHook hook) {
    panicHook.store(hook, std::memory_order_release);
    return 1;
}

}  // namespace vesk
