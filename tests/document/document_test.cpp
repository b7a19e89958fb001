#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/mapped_source.h"
#include "tree/document_record.h"
#include "vesk/vesk.h"

using namespace vesk;

namespace {

std::string tempPath(const char* tag) {
    char name[64];
    snprintf(name, sizeof name, "/tmp/vesk-doc-%s-XXXXXX", tag);
    int fd = mkstemp(name);
    close(fd);
    return name;
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The document written for a text by a fresh document with the default options.
std::string render(const std::string& text) {
    Document* doc = createDocument();
    Buffer messages, out;
    bufferInit(&messages, nullptr);
    bufferInit(&out, nullptr);
    setMessageBuffer(doc, &messages);
    readFromString(doc, text.c_str());
    writeToBuffer(doc, &out);
    std::string s(reinterpret_cast<char*>(out.bytes), out.size);
    releaseDocument(doc);
    bufferFree(&out);
    bufferFree(&messages);
    return s;
}

struct DocFixture : testing::Test {
    Document* doc = nullptr;
    Buffer messages;
    void SetUp() override {
        doc = createDocument();
        bufferInit(&messages, nullptr);
        setMessageBuffer(doc, &messages);
    }
    void TearDown() override {
        releaseDocument(doc);
        bufferFree(&messages);
    }
    std::string written() {
        Buffer out;
        bufferInit(&out, nullptr);
        writeToBuffer(doc, &out);
        std::string s(reinterpret_cast<char*>(out.bytes), out.size);
        bufferFree(&out);
        return s;
    }
};

}  // namespace

TEST_F(DocFixture, MissingArgumentsAreRefused) {
    EXPECT_EQ(readFromString(nullptr, "x"), StatusBadArgument);
    EXPECT_EQ(readFromString(doc, nullptr), StatusBadArgument);
    EXPECT_EQ(readFromBuffer(doc, nullptr), StatusBadArgument);
    EXPECT_EQ(readFromSource(doc, nullptr), StatusBadArgument);
    EXPECT_EQ(repairAndTransform(nullptr), StatusBadArgument);
    EXPECT_EQ(reportDiagnostics(nullptr), StatusBadArgument);
    EXPECT_EQ(writeToBuffer(doc, nullptr), StatusBadArgument);
    EXPECT_EQ(writeToSink(nullptr, nullptr), StatusBadArgument);
    EXPECT_EQ(writeNode(doc, nullptr, nullptr), 0);
    EXPECT_EQ(documentStatus(nullptr), StatusBadArgument);
    EXPECT_EQ(documentErrorCount(nullptr), -1);
    releaseDocument(nullptr);  // accepted, does nothing
}

TEST_F(DocFixture, ReadingTwiceStartsAfresh) {
    ASSERT_GE(readFromString(doc, "first"), 0);
    doc->counters.warnings = 3;
    doc->counters.configErrors = 1;
    Lexer* firstLexer = doc->lexer;
    setOptionValue(doc, OptWrap, 40);
    ASSERT_GE(readFromString(doc, "second"), 0);
    EXPECT_NE(doc->lexer, nullptr);
    Document* fresh = createDocument();
    setMessageBuffer(fresh, &messages);
    readFromString(fresh, "second");
    EXPECT_EQ(doc->counters.warnings, fresh->counters.warnings);  // reset at every read
    releaseDocument(fresh);
    EXPECT_EQ(doc->counters.configErrors, 1u);  // kept for the document's whole life
    EXPECT_EQ(getOptionValue(doc, OptWrap), 40u);
    (void)firstLexer;
    EXPECT_EQ(written(), render("second"));
}

TEST_F(DocFixture, WriteToMemoryReportsTheSizeNeeded) {
    ASSERT_GE(readFromString(doc, "hello"), 0);
    std::string expected = written();
    uint32_t size = 0;
    EXPECT_EQ(writeToMemory(doc, nullptr, &size), StatusNoStream);
    EXPECT_EQ(size, expected.size());
    char small[3] = {'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(writeToMemory(doc, small, &size), StatusNoStream);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(small[0], 'x');  // nothing copied
    std::string exact(size, '\0');
    EXPECT_GE(writeToMemory(doc, exact.data(), &size), 0);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(exact, expected);
}

TEST_F(DocFixture, OptionsChangedBetweenReadAndWriteLastUntilTheWriteEnds) {
    ASSERT_GE(readFromString(doc, "x"), 0);
    setOptionValue(doc, OptWrap, 7);
    written();
    EXPECT_EQ(getOptionValue(doc, OptWrap), 68u);  // the snapshot taken at the read
}

TEST_F(DocFixture, ReadFromFileRefusesWhatIsNotAFile) {
    EXPECT_EQ(readFromFile(doc, "/nonexistent/dir/file.html"), StatusNoFile);
    EXPECT_EQ(readFromFile(doc, "/tmp"), StatusNoFile);
    EXPECT_EQ(doc->counters.documentMessages, 2u);
}

TEST_F(DocFixture, EmptyFileCannotBeMapped) {
    std::string path = tempPath("empty");
    EXPECT_EQ(readFromFile(doc, path.c_str()), StatusNoStream);
    EXPECT_EQ(doc->counters.documentMessages, 0u);  // no message for an empty file
    unlink(path.c_str());
}

TEST_F(DocFixture, LargeFilesReadThroughSmallWindows) {
    std::string path = tempPath("large");
    std::string content;
    for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i) + "\n";
    writeFile(path, content);
    setMappedWindowSize(4096);
    EXPECT_GE(readFromFile(doc, path.c_str()), 0);
    setMappedWindowSize(0);
    EXPECT_EQ(written(), render(content));
    unlink(path.c_str());
}

TEST_F(DocFixture, KeepTimeCarriesTheInputTimesOnce) {
    std::string in = tempPath("in"), out = tempPath("out"), again = tempPath("again");
    writeFile(in, "timed");
    struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
    setOptionValue(doc, OptKeepTime, 1);
    ASSERT_GE(readFromFile(doc, in.c_str()), 0);
    ASSERT_GE(writeToFile(doc, out.c_str()), 0);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(readFile(out), render("timed"));
    ASSERT_GE(writeToFile(doc, again.c_str()), 0);  // the times are used once
    ASSERT_EQ(stat(again.c_str(), &st), 0);
    EXPECT_NE(st.st_mtim.tv_sec, 1200000000);
    for (auto& p : {in, out, again}) unlink(p.c_str());
}

TEST_F(DocFixture, WriteBackReplacesTheFileKeepingItsPermissions) {
    std::string path = tempPath("back");
    writeFile(path, "old content");
    chmod(path.c_str(), 0640);
    struct stat before;
    stat(path.c_str(), &before);
    ASSERT_GE(readFromFile(doc, path.c_str()), 0);
    setOptionValue(doc, OptWriteBack, 1);
    ASSERT_GE(writeToFile(doc, path.c_str()), 0);
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(path), render("old content"));
    unlink(path.c_str());
}

TEST_F(DocFixture, WriteBackWithErrorsLeavesTheFileAlone) {
    std::string path = tempPath("errors");
    writeFile(path, "original");
    ASSERT_GE(readFromString(doc, "replacement"), 0);
    doc->counters.errors = 1;
    setOptionValue(doc, OptWriteBack, 1);
    EXPECT_EQ(writeToFile(doc, path.c_str()), StatusErrors);
    EXPECT_EQ(readFile(path), "original");
    unlink(path.c_str());
}

TEST_F(DocFixture, AFailedWriteLeavesNoFileBehind) {
    ASSERT_GE(readFromString(doc, "content"), 0);
    EXPECT_EQ(writeToFile(doc, "/nonexistent/dir/out.html"), StatusNoFile);
    EXPECT_EQ(doc->counters.documentMessages, 1u);
}

TEST_F(DocFixture, RepairWithXmlInputChangesNothing) {
    setOptionValue(doc, OptInputXml, 1);
    ASSERT_GE(readFromString(doc, "<a/>"), 0);
    doc->counters.warnings = 1;
    EXPECT_EQ(repairAndTransform(doc), StatusWarnings);
}

TEST(Document, CallerAllocatorServesEveryAllocation) {
    struct Counting {
        Allocator base;
        long live = 0;
    };
    static const AllocatorVtable table = {
        [](Allocator* a, size_t n) -> void* {
            reinterpret_cast<Counting*>(a)->live++;
            return malloc(n);
        },
        [](Allocator* a, void* p, size_t n) -> void* {
            if (!p) reinterpret_cast<Counting*>(a)->live++;
            return realloc(p, n);
        },
        [](Allocator* a, void* p) {
            if (p) reinterpret_cast<Counting*>(a)->live--;
            free(p);
        },
        [](Allocator*, const char*) { abort(); },
    };
    Counting counting;
    counting.base.vtbl = &table;
    Document* doc = createDocumentWithAllocator(&counting.base);
    readFromString(doc, "some text");
    Buffer out;
    bufferInit(&out, nullptr);
    writeToBuffer(doc, &out);
    bufferFree(&out);
    releaseDocument(doc);
    EXPECT_EQ(counting.live, 0);
}

TEST(Document, VersionAndPlatform) {
    EXPECT_STREQ(libraryVersion(), "5.6.0");
    EXPECT_STREQ(libraryReleaseDate(), "2017/11/25");
    EXPECT_STREQ(platformName(), "Linux");
}
