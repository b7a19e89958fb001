// The process-wide default allocator and its hooks.
#include <cstdio>
#include <cstdlib>

#include "vesk/core.h"

namespace vesk {

namespace {

AllocHook allocHook = nullptr;
ReallocHook reallocHook = nullptr;
FreeHook freeHook = nullptr;
PanicHook panicHook = nullptr;

[[noreturn]] void defaultPanic(Allocator*, const char* message) {
    if (panicHook) {
        panicHook(message);
    } else {
        fprintf(stderr, "Fatal error: %s\n", message);
        fflush(stderr);
    }
    // A panic hook must not return; if it does, end the process all the same.
    exit(2);
}

void* defaultAlloc(Allocator* self, size_t size) {
    void* p = allocHook ? allocHook(size) : malloc(size);
    if (!p) defaultPanic(self, "Out of memory!");
    return p;
}

void* defaultRealloc(Allocator* self, void* block, size_t size) {
    if (!block) return defaultAlloc(self, size);
    void* p = reallocHook ? reallocHook(block, size) : realloc(block, size);
    if (!p) defaultPanic(self, "Out of memory!");
    return p;
}

void defaultFree(Allocator*, void* block) {
    if (!block) return;
    if (freeHook)
        freeHook(block);
    else
        free(block);
}

const AllocatorVtable defaultVtable = {defaultAlloc, defaultRealloc, defaultFree, defaultPanic};
Allocator defaultAllocatorObject = {&defaultVtable};

}  // namespace

Allocator* defaultAllocator() { return &defaultAllocatorObject; }

int setAllocHook(AllocHook hook) {
    allocHook = hook;
    return 1;
}
int setReallocHook(ReallocHook hook) {
    reallocHook = hook;
    return 1;
}
int setFreeHook(FreeHook hook) {
    freeHook = hook;
    return 1;
}
int setPanicHook(PanicHook hook) {
    panicHook = hook;
    return 1;
}

}  // namespace vesk
