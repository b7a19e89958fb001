/*
 * Checks that a file read through a sliding mapped window gives back exactly the bytes written to
 * it. Each test writes a temporary file, opens it for mapping and creates a source over it;
 * windows are sized by the platform's mapping granularity, because views can start only at
 * multiples of it. Sizes just below, at and above a window exercise the switch from one view to
 * the next, and get, unget, peek and skip are then mixed around that boundary.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/mapped_source.h"
#include "support/temp_files.h"

using namespace vesk;

namespace {

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& content) : path(test::makeTempFile("mapped", content)) {}
    // Cleaning up in the destructor removes the file even when an ASSERT leaves the test early.
    ~TempFile() { std::filesystem::remove(path); }
};

std::string patterned(size_t n) {
    std::string s(n, '\0');
    // The period of 26 does not divide a power of two, so with such a window a view mapped at the
    // wrong window offset shows up as wrong letters.
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + i % 26);
    return s;
}

// Reads a file through the mapped source with the given window, byte by byte.
std::string readAll(const std::string& path, size_t window, int* windowsSeen = nullptr) {
    platform::MappedFile file;
    EXPECT_TRUE(platform::openForMapping(path.c_str(), &file));
    ByteSource source;
    MappedSource* src = nullptr;
    EXPECT_EQ(createMappedSource(defaultAllocator(), &file, window, &source, &src), 0);
    std::string out;
    // No view can start at this offset, so the first byte read counts as a new view.
    uint64_t lastOffset = ~uint64_t(0);
    int views = 0;
    for (int c; (c = source.getByte(source.data)) != EndOfStream;) {
        out += char(c);
        if (src->viewOffset != lastOffset) {
            lastOffset = src->viewOffset;
            ++views;
        }
    }
    EXPECT_EQ(source.getByte(source.data), EndOfStream);
    EXPECT_TRUE(source.atEnd(source.data));
    if (windowsSeen) *windowsSeen = views;
    releaseMappedSource(src, true);
    return out;
}

}  // namespace

TEST(MappedSource, ReadsWindowSizedFilesCompletely) {
    size_t window = platform::mappingGranularity();
    struct Case {
        size_t size;
        // The size divided by the window, rounded up: a file of exactly one window must not cause
        // a second, empty view, while one more byte must.
        int windows;
    } cases[] = {{1, 1}, {window - 1, 1}, {window, 1}, {window + 1, 2}, {3 * window + 7, 4}};
    for (const Case& c : cases) {
        std::string content = patterned(c.size);
        TempFile file(content);
        int views = 0;
        EXPECT_EQ(readAll(file.path, window, &views), content) << "size " << c.size;
        EXPECT_EQ(views, c.windows) << "size " << c.size;
    }
}

TEST(MappedSource, EmptyFileCannotBeMapped) {
    TempFile file("");
    platform::MappedFile mapped;
    ASSERT_TRUE(platform::openForMapping(file.path.c_str(), &mapped));
    ByteSource source;
    MappedSource* src = nullptr;
    EXPECT_EQ(createMappedSource(defaultAllocator(), &mapped, 0, &source, &src), -1);
    // Creation failed, so there is no source to release and the file is closed directly.
    platform::closeMapped(&mapped);
}

TEST(MappedSource, PushbackAndPeekAcrossWindows) {
    size_t window = platform::mappingGranularity();
    std::string content = patterned(window + 3);
    TempFile file(content);
    platform::MappedFile mapped;
    ASSERT_TRUE(platform::openForMapping(file.path.c_str(), &mapped));
    ByteSource source;
    MappedSource* src = nullptr;
    ASSERT_EQ(createMappedSource(defaultAllocator(), &mapped, window, &source, &src), 0);

    // Three bytes pushed back at the start are read again from the same window.
    for (int k = 0; k < 3; ++k) source.getByte(source.data);
    // The value passed is 0, yet the file's own byte comes back: the source steps its position
    // back and stores nothing.
    for (int k = 0; k < 3; ++k) source.ungetByte(source.data, 0);
    EXPECT_EQ(source.getByte(source.data), content[0]);

    const uint8_t* bytes = nullptr;
    size_t avail = source.peek(source.data, &bytes);
    // Peek offers what is left of the current view, not of the file: one byte has been read, so
    // window - 1 remain although three more follow in the next view.
    EXPECT_EQ(avail, window - 1);
    EXPECT_EQ(bytes[0], uint8_t(content[1]));
    source.skip(source.data, avail);

    // At the start of the second window a pushed-back byte comes from the first.
    EXPECT_EQ(source.getByte(source.data), content[window]);
    // The position goes from window + 1 to window and then to window - 1, so the second call has
    // to bring back the first view.
    source.ungetByte(source.data, 0);
    source.ungetByte(source.data, 0);
    EXPECT_EQ(source.getByte(source.data), content[window - 1]);
    EXPECT_EQ(source.getByte(source.data), content[window]);
    avail = source.peek(source.data, &bytes);
    // The file has window + 3 bytes and the position is window + 1, which leaves two.
    EXPECT_EQ(avail, 2u);
    source.skip(source.data, 2);
    EXPECT_EQ(source.peek(source.data, &bytes), 0u);
    EXPECT_EQ(source.getByte(source.data), EndOfStream);
    releaseMappedSource(src, true);
}
