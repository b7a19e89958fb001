/*
 * Checks that allocation, release and panic go through replaceable hooks, and that running out of
 * memory ends the process with status 2. The hooks outlive a single call, so the test that runs in
 * this process puts them back, while the others set theirs inside a death test's child process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "vesk/core.h"

using namespace vesk;

namespace {

int hookCalls = 0;
void* failingAlloc(size_t) { return nullptr; }
void* countingAlloc(size_t size) {
    hookCalls++;
    return malloc(size);
}
void countingFree(void* block) {
    hookCalls++;
    free(block);
}
// Status 7 differs from the default panic's 2, so the exit code shows which handler ran.
[[noreturn]] void panicToExit(const char* message) {
    fprintf(stderr, "hooked: %s\n", message);
    exit(7);
}

}  // namespace

TEST(Allocator, HooksReplaceTheCLibrary) {
    EXPECT_EQ(setAllocHook(countingAlloc), 1);
    EXPECT_EQ(setFreeHook(countingFree), 1);
    Allocator* a = defaultAllocator();
    void* p = allocate(a, 16);
    release(a, p);
    release(a, nullptr);  // an absent block is ignored and never reaches the hook
    EXPECT_EQ(hookCalls, 2);
    setAllocHook(nullptr);
    setFreeHook(nullptr);
}

TEST(AllocatorDeathTest, ExhaustionPanicsWithStatusTwo) {
    EXPECT_EXIT(
        {
            setAllocHook(failingAlloc);
            allocate(defaultAllocator(), 10);
        },
        testing::ExitedWithCode(2), "Fatal error: Out of memory!");
}

TEST(AllocatorDeathTest, PanicHookIsUsedWhenSet) {
    EXPECT_EXIT(
        {
            setPanicHook(panicToExit);
            panic(defaultAllocator(), "broken");
        },
        testing::ExitedWithCode(7), "hooked: broken");
}

// Only the allocation hook is made to fail, so the panic shows that a null block is routed through
// it.
TEST(AllocatorDeathTest, ReallocOfNothingActsAsAlloc) {
    EXPECT_EXIT(
        {
            setAllocHook(failingAlloc);
            reallocate(defaultAllocator(), nullptr, 10);
        },
        testing::ExitedWithCode(2), "Out of memory!");
}
