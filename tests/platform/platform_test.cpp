// The platform layer's promises that the rest of the system builds on: a safe write never
// leaves a half-written target or a stray temporary file, windows of files hold the files'
// bytes, a block written through a stream keeps its place, and (where the platform has one)
// the console code page is UTF-8 for the run and what it was after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "support/temp_files.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Names in the folder that a safe write of the target would use for its temporary file.
int strayTemporaries(const fs::path& target) {
    int stray = 0;
    std::string prefix = target.filename().string() + ".vesk-";
    for (auto& entry : fs::directory_iterator(target.parent_path()))
        stray += entry.path().filename().string().rfind(prefix, 0) == 0;
    return stray;
}

struct SafeWriteTest : testing::Test {
    fs::path folder = test::makeTempFolder("safe-write");
    void TearDown() override { fs::remove_all(folder); }
};

}  // namespace

// Windows of files: two open at once on one thread hold their own bytes, and a file cut
// short after it was opened reads as zeros past its new end instead of faulting.
struct FileTest : testing::Test {
    fs::path folder = test::makeTempFolder("files");
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(FileTest, TwoAtOnceHoldTheirOwnBytesAndACutFileReadsAsZeros) {
    size_t length = 3 * platform::mappingGranularity();
    std::string a(length, 'a'), b(length, 'b');
    fs::path pathA = folder / "a.html", pathB = folder / "b.html";
    std::ofstream(pathA, std::ios::binary) << a;
    std::ofstream(pathB, std::ios::binary) << b;
    platform::MappedFile fileA, fileB;
    ASSERT_TRUE(platform::openForMapping(pathA.string().c_str(), &fileA));
    ASSERT_TRUE(platform::openForMapping(pathB.string().c_str(), &fileB));
    for (int round = 0; round < 2; ++round) {
        const uint8_t* viewA = platform::mapWindow(&fileA, 0, length);
        const uint8_t* viewB = platform::mapWindow(&fileB, 0, length);
        ASSERT_TRUE(viewA && viewB);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(viewA), length), a);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(viewB), length), b);
        platform::unmapWindow(viewA, length);
        platform::unmapWindow(viewB, length);
    }
#ifndef _WIN32
    // Windows refuses to cut a file that a handle holds open for mapping, so there a file
    // cannot shrink under a reader.
    fs::resize_file(pathB, 100);
    const uint8_t* view = platform::mapWindow(&fileB, 0, length);
    ASSERT_TRUE(view);
    std::string expected = b.substr(0, 100) + std::string(length - 100, '\0');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), length), expected);
    platform::unmapWindow(view, length);
#endif
    platform::closeMapped(&fileA);
    platform::closeMapped(&fileB);
}

// A block written through a stream comes after what the stream held and before what it is
// given next.
TEST_F(FileTest, AWriteThroughKeepsItsPlaceAmongTheStreamsBytes) {
    fs::path path = folder / "out.txt";
    FILE* file = fopen(path.string().c_str(), "wb");
    ASSERT_TRUE(file);
    std::string block(40000, 'b');
    fputs("head", file);
    EXPECT_TRUE(platform::writeThrough(file, block.data(), block.size()));
    fputs("tail", file);
    fclose(file);
    EXPECT_EQ(contentOf(path), "head" + block + "tail");
}

TEST_F(SafeWriteTest, TheTargetChangesOnlyWhenTheWriteIsCommitted) {
    fs::path target = folder / "page.html";
    std::ofstream(target, std::ios::binary) << "old content";

    platform::SafeWrite write;
    ASSERT_TRUE(platform::beginSafeWrite(target.string().c_str(), &write));
    fputs("new", write.file);
    fflush(write.file);
    EXPECT_EQ(contentOf(target), "old content");  // still whole while the new one is written
    EXPECT_EQ(strayTemporaries(target), 1);
    fputs(" content\r\n", write.file);
    EXPECT_TRUE(platform::commitSafeWrite(&write));
    EXPECT_EQ(contentOf(target), "new content\r\n");  // every byte as written
    EXPECT_EQ(strayTemporaries(target), 0);

    ASSERT_TRUE(platform::beginSafeWrite(target.string().c_str(), &write));
    fputs("abandoned", write.file);
    platform::abandonSafeWrite(&write);
    EXPECT_EQ(contentOf(target), "new content\r\n");
    EXPECT_EQ(strayTemporaries(target), 0);
}

TEST_F(SafeWriteTest, ANewFileAndAMissingFolder) {
    fs::path fresh = folder / "fresh.html";
    platform::SafeWrite write;
    ASSERT_TRUE(platform::beginSafeWrite(fresh.string().c_str(), &write));
    fputs("x", write.file);
    EXPECT_TRUE(platform::commitSafeWrite(&write));
    EXPECT_EQ(contentOf(fresh), "x");

    fs::path nowhere = folder / "missing" / "page.html";
    EXPECT_FALSE(platform::beginSafeWrite(nowhere.string().c_str(), &write));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

TEST_F(SafeWriteTest, PathKinds) {
    fs::path file = folder / "file.html";
    std::ofstream(file) << "x";
    EXPECT_EQ(platform::pathKind(file.string().c_str()), platform::PathKind::RegularFile);
    EXPECT_EQ(platform::pathKind(folder.string().c_str()), platform::PathKind::Directory);
    EXPECT_EQ(platform::pathKind((folder / "absent").string().c_str()), platform::PathKind::Missing);
#ifdef _WIN32
    EXPECT_EQ(platform::pathKind("NUL"), platform::PathKind::Other);
#else
    EXPECT_EQ(platform::pathKind("/dev/null"), platform::PathKind::Other);
#endif
}

#ifdef _WIN32
// The code page belongs to the console, which a child shares with its parent: the child
// switches it, and once the child has ended the parent finds its own code page again.
TEST(ConsoleCodePage, UnicodeForTheRunAndRestoredAtExit) {
    if (getenv("VESK_CONSOLE_CHILD")) {
        platform::switchConsoleToUtf8();
        EXPECT_EQ(GetConsoleOutputCP(), 65001u);
        return;  // the exit handlers run when the test program ends
    }
    UINT original = GetConsoleOutputCP();
    if (original == 0) GTEST_SKIP() << "no console: run under a terminal to check the code page";
    ASSERT_TRUE(SetConsoleOutputCP(437));

    char program[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
    std::string command = std::string("\"") + program + "\" --gtest_filter=ConsoleCodePage.*";
    test::setEnvironment("VESK_CONSOLE_CHILD", "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
    test::setEnvironment("VESK_CONSOLE_CHILD", nullptr);
    ASSERT_TRUE(started);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(GetConsoleOutputCP(), 437u);
    SetConsoleOutputCP(original);
}
#endif
