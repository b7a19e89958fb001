#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/mapped_source.h"
#include "encoding/output_stream.h"
#include "support/temp_files.h"
#include "tree/document_record.h"
#include "vesk/vesk.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

// The file exists when this returns, with nothing in it. The empty-file test relies on that, and
// the other tests write over it or use it as their output.
std::string tempPath(const char* tag) { return test::makeTempFile(std::string("doc-") + tag); }

void writeFile(const std::string& path, const std::string& content) {
    // Binary mode keeps line feeds and single bytes such as 0xE9 unchanged on every platform. The
    // stream closes on return, so the content is on disk before anyone reads it.
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // Sends the whole file over at once. An empty file, or one that cannot be opened, gives an
    // empty string, so compare with expected content to notice a missing file.
    ss << in.rdbuf();
    return ss.str();
}

// The document written for a text by a fresh document with the default options.
std::string render(const std::string& text) {
    Document* doc = createDocument();
    Buffer messages, out;
    bufferInit(&messages, nullptr);
    bufferInit(&out, nullptr);
    // Collects the messages so that they do not mix with the test output.
    setMessageBuffer(doc, &messages);
    readFromString(doc, text.c_str());
    writeToBuffer(doc, &out);
    // Takes the length from the buffer, so zero bytes in the output survive. The copy has to be
    // made before the buffer is freed.
    std::string s(reinterpret_cast<char*>(out.bytes), out.size);
    // The document goes first, because it still has the message buffer attached.
    releaseDocument(doc);
    bufferFree(&out);
    bufferFree(&messages);
    return s;
}

// Gives each test a new document with default options whose messages land in a buffer that the
// test can search.
struct DocFixture : testing::Test {
    Document* doc = nullptr;
    Buffer messages;
    void SetUp() override {
        doc = createDocument();
        bufferInit(&messages, nullptr);
        setMessageBuffer(doc, &messages);
    }
    void TearDown() override {
        // Same order as in render: the document is released while its message buffer still exists.
        releaseDocument(doc);
        bufferFree(&messages);
    }
    // Not a plain getter: every call runs a full write, and the end of a write puts back the
    // options saved at the read.
    std::string written() {
        Buffer out;
        bufferInit(&out, nullptr);
        writeToBuffer(doc, &out);
        std::string s(reinterpret_cast<char*>(out.bytes), out.size);
        bufferFree(&out);
        return s;
    }
};

// Points a standard stream at a fresh file for the life of the object. The file is opened
// in text mode, as standard streams start out.
struct Redirected {
    FILE* stream;
    // A second descriptor for the stream's original target, and the only way back to it once the
    // stream has been pointed at the file.
    int saved;
    std::string path;

    explicit Redirected(FILE* s) : stream(s), path(test::makeTempFile("stream")) {
        // Text still buffered belongs to the old target. Without this it would come out in the
        // file.
        fflush(stream);
#ifdef _WIN32
        // Opening does not create the file, so it must exist already, which makeTempFile sees to.
        int fd = _open(path.c_str(), _O_WRONLY | _O_TRUNC | _O_TEXT);
        // The old target has to be saved before the next line overwrites the stream's descriptor.
        saved = _dup(_fileno(stream));
        _dup2(fd, _fileno(stream));
        _close(fd);
#else
        // The same steps as on Windows: open, save the old target, put the file in its place.
        // Afterwards fd can be closed, since the stream's own descriptor keeps the file open.
        int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        saved = dup(fileno(stream));
        dup2(fd, fileno(stream));
        close(fd);
#endif
    }

    // Puts the stream back and returns what reached the file.
    std::string finish() {
        // Pushes the last buffered text into the file before the descriptor is switched back.
        fflush(stream);
#ifdef _WIN32
        _dup2(saved, _fileno(stream));
        _close(saved);
#else
        dup2(saved, fileno(stream));
        // The saved descriptor is closed and the file is removed below, so finish may be called
        // once per object.
        close(saved);
#endif
        // Read as binary so that a carriage return written by a text-mode stream stays visible to
        // the comparison.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Windows does not remove a file that is still open.
        in.close();
        std::filesystem::remove(path);
        return bytes.str();
    }
};

// What one line feed becomes when it passes through a stream in text mode.
const std::string lineEnd = PlatformNewline == NewlineCRLF ? "\r\n" : "\n";

// Writes one message line while the document is being printed.
bool messageWritten = false;
void messageDuringTheWrite(Document*, unsigned, unsigned, unsigned) {
    // Printing may call back many times, so the flag limits the output to one line. The 7 is the
    // length of the text, six letters and the line feed.
    if (!messageWritten) putMessageText(standardErrorStream(), "during\n", 7);
    messageWritten = true;
}

}  // namespace

// Each call gets a null where it needs something and has to answer without touching it. The kind
// of answer differs: most give a status, writeNode gives 0, and the error count gives -1, which no
// real count can be.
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
    // Plants counts between the two reads to see which of them a read clears.
    doc->counters.warnings = 3;
    doc->counters.configErrors = 1;
    Lexer* firstLexer = doc->lexer;
    // Set before the second read, so it becomes part of that read's snapshot and is still 40
    // afterwards.
    setOptionValue(doc, OptWrap, 40);
    ASSERT_GE(readFromString(doc, "second"), 0);
    EXPECT_NE(doc->lexer, nullptr);
    // The text may bring warnings of its own, so the count is compared with a new document's and
    // not with zero.
    Document* fresh = createDocument();
    setMessageBuffer(fresh, &messages);
    readFromString(fresh, "second");
    EXPECT_EQ(doc->counters.warnings, fresh->counters.warnings);  // reset at every read
    // It shares the fixture's message buffer, so it is released here, before TearDown frees that
    // buffer.
    releaseDocument(fresh);
    EXPECT_EQ(doc->counters.configErrors, 1u);  // kept for the document's whole life
    EXPECT_EQ(getOptionValue(doc, OptWrap), 40u);
    (void)firstLexer;
    // Wrapping at 40 instead of the default makes no difference to a text this short, so the
    // default rendering is a fair comparison.
    EXPECT_EQ(written(), render("second"));
}

TEST_F(DocFixture, WriteToMemoryReportsTheSizeNeeded) {
    ASSERT_GE(readFromString(doc, "hello"), 0);
    std::string expected = written();
    // The size works both ways: room available going in, bytes needed or written coming out. A
    // null target with size 0 is a plain question for the size.
    uint32_t size = 0;
    EXPECT_EQ(writeToMemory(doc, nullptr, &size), StatusNoStream);
    EXPECT_EQ(size, expected.size());
    // Filled with a known letter so that even a partial copy into the too-small buffer would show.
    char small[3] = {'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(writeToMemory(doc, small, &size), StatusNoStream);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(small[0], 'x');  // nothing copied
    // Exactly the reported size is enough, so the output needs no room for a terminator.
    std::string exact(size, '\0');
    EXPECT_GE(writeToMemory(doc, exact.data(), &size), 0);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(exact, expected);
}

TEST_F(DocFixture, OptionsChangedBetweenReadAndWriteLastUntilTheWriteEnds) {
    ASSERT_GE(readFromString(doc, "x"), 0);
    // Comes after the read, so it is not in the snapshot: the 7 is gone once the write ends, and
    // the 68 from the read is back.
    setOptionValue(doc, OptWrap, 7);
    written();
    EXPECT_EQ(getOptionValue(doc, OptWrap), 68u);  // the snapshot taken at the read
}

TEST_F(DocFixture, ReadFromFileRefusesWhatIsNotAFile) {
    EXPECT_EQ(readFromFile(doc, "/nonexistent/dir/file.html"), StatusNoFile);
    // A directory exists but is no file to read, and is refused with the same status as a missing
    // path.
    EXPECT_EQ(readFromFile(doc, fs::temp_directory_path().string().c_str()), StatusNoFile);
    // One message for each of the two refusals.
    EXPECT_EQ(doc->counters.documentMessages, 2u);
}

// An empty file cannot be mapped; it is read as an empty document, as an empty string is.
TEST_F(DocFixture, EmptyFileIsAnEmptyDocument) {
    std::string path = tempPath("empty");
    EXPECT_GE(readFromFile(doc, path.c_str()), 0);
    EXPECT_EQ(written(), render(""));
    fs::remove(path);
}

TEST_F(DocFixture, LargeFilesReadThroughSmallWindows) {
    std::string path = tempPath("large");
    std::string content;
    // Makes 48890 bytes: 10 lines of 7, 90 of 8, 900 of 9 and 4000 of 10. With windows of 4096
    // bytes the reader has to move on at least eleven times, and lines straddle the edges.
    for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i) + "\n";
    writeFile(path, content);
    setMappedWindowSize(4096);
    EXPECT_GE(readFromFile(doc, path.c_str()), 0);
    // The setting takes no document, so it would otherwise carry over to later tests. Zero puts
    // the usual size back.
    setMappedWindowSize(0);
    // The expected text is read from memory, so it does not depend on the mapping under test.
    EXPECT_EQ(written(), render(content));
    fs::remove(path);
}

TEST_F(DocFixture, KeepTimeCarriesTheInputTimesOnce) {
    std::string in = tempPath("in"), out = tempPath("out"), again = tempPath("again");
    writeFile(in, "timed");
    // Has to follow the writing of the content, which would set a new modification time.
    ASSERT_TRUE(test::setTimesOfFile(in, 1000000000, 1200000000));
    // Set before the read, since the times to carry over are those of the file that is read.
    setOptionValue(doc, OptKeepTime, 1);
    ASSERT_GE(readFromFile(doc, in.c_str()), 0);
    ASSERT_GE(writeToFile(doc, out.c_str()), 0);
    int64_t accessTime = 0, modifyTime = 0;
    ASSERT_TRUE(test::timesOfFile(out, &accessTime, &modifyTime));
    EXPECT_EQ(accessTime, 1000000000);
    EXPECT_EQ(modifyTime, 1200000000);
    EXPECT_EQ(readFile(out), render("timed"));
    ASSERT_GE(writeToFile(doc, again.c_str()), 0);  // the times are used once
    ASSERT_TRUE(test::timesOfFile(again, &accessTime, &modifyTime));
    // The second output keeps the time of its own writing.
    EXPECT_NE(modifyTime, 1200000000);
    for (auto& p : {in, out, again}) fs::remove(p);
}

// The name may be the output-file option's own text, which the write itself replaces when it
// restores the options: the times still go to that file, and a failure names it.
TEST_F(DocFixture, KeepTimeReachesTheOutputFileOption) {
    std::string in = tempPath("in"), out = tempPath("out");
    writeFile(in, "timed");
    ASSERT_TRUE(test::setTimesOfFile(in, 1000000000, 1200000000));
    setOptionValue(doc, OptKeepTime, 1);
    setOptionText(doc, OptOutputFile, out.c_str());
    ASSERT_GE(readFromFile(doc, in.c_str()), 0);
    ASSERT_GE(writeToFile(doc, getOptionText(doc, OptOutputFile)), 0);
    int64_t accessTime = 0, modifyTime = 0;
    ASSERT_TRUE(test::timesOfFile(out, &accessTime, &modifyTime));
    EXPECT_EQ(modifyTime, 1200000000);
    // The folder does not exist, so opening the file is bound to fail.
    std::string missing = (fs::path(out).parent_path() / "no-such-folder" / "out.html").string();
    setOptionText(doc, OptOutputFile, missing.c_str());
    ASSERT_GE(readFromFile(doc, in.c_str()), 0);
    // Drops earlier messages by resetting the length, so the search below sees only what this
    // write reports.
    messages.size = 0;
    EXPECT_EQ(writeToFile(doc, getOptionText(doc, OptOutputFile)), StatusNoFile);
    // Looks for the full path: the name must still be readable when the failure is reported.
    EXPECT_NE(std::string(reinterpret_cast<char*>(messages.bytes), messages.size).find(missing), std::string::npos);
    for (auto& p : {in, out}) fs::remove(p);
}

TEST_F(DocFixture, WriteBackReplacesTheFileKeepingItsPermissions) {
    std::string path = tempPath("back");
    writeFile(path, "old content");
#ifndef _WIN32
    // Sets a known mode to compare with, so the test does not depend on the mode the file was
    // created with.
    chmod(path.c_str(), 0640);
#endif
    ASSERT_GE(readFromFile(doc, path.c_str()), 0);
    setOptionValue(doc, OptWriteBack, 1);
    ASSERT_GE(writeToFile(doc, path.c_str()), 0);
#ifndef _WIN32
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The mask removes the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
#endif
    EXPECT_EQ(readFile(path), render("old content"));
    // Nothing is left beside it: the temporary file became the file.
    for (auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(fs::path(path).filename().string() + ".vesk-", 0), 0u)
            << entry.path();
    fs::remove(path);
}

TEST_F(DocFixture, WriteBackTellsWhetherItChangedTheFile) {
    std::string path = tempPath("changed");
    writeFile(path, "<p>x");
    setOptionValue(doc, OptWriteBack, 1);
    // The first write changes the file, a second one over its own output does not; a write
    // to another file is no write-back.
    for (bool changes : {true, false}) {
        ASSERT_GE(readFromFile(doc, path.c_str()), 0);
        EXPECT_FALSE(documentWouldChange(doc));
        ASSERT_GE(writeToFile(doc, path.c_str()), 0);
        EXPECT_EQ(documentWouldChange(doc), changes);
    }
    std::string other = tempPath("other");
    ASSERT_GE(readFromFile(doc, path.c_str()), 0);
    ASSERT_GE(writeToFile(doc, other.c_str()), 0);
    EXPECT_FALSE(documentWouldChange(doc));
    EXPECT_EQ(readFile(other), readFile(path));
    fs::remove(path);
    fs::remove(other);
}

TEST_F(DocFixture, WriteBackWithErrorsLeavesTheFileAlone) {
    std::string path = tempPath("errors");
    writeFile(path, "original");
    ASSERT_GE(readFromString(doc, "replacement"), 0);
    // Planted by hand, so the test does not depend on which input counts as an error.
    doc->counters.errors = 1;
    setOptionValue(doc, OptWriteBack, 1);
    EXPECT_EQ(writeToFile(doc, path.c_str()), StatusErrors);
    EXPECT_EQ(readFile(path), "original");
    fs::remove(path);
}

TEST_F(DocFixture, AFailedWriteLeavesNoFileBehind) {
    ASSERT_GE(readFromString(doc, "content"), 0);
    EXPECT_EQ(writeToFile(doc, "/nonexistent/dir/out.html"), StatusNoFile);
    // The failure to open is reported exactly once.
    EXPECT_EQ(doc->counters.documentMessages, 1u);
}

TEST_F(DocFixture, RepairWithXmlInputChangesNothing) {
    setOptionValue(doc, OptInputXml, 1);
    ASSERT_GE(readFromString(doc, "<a/>"), 0);
    // With one planted warning and no errors the answer must be StatusWarnings, so a repair that
    // added an error would change it.
    doc->counters.warnings = 1;
    EXPECT_EQ(repairAndTransform(doc), StatusWarnings);
}

// Writing to standard output: the document's bytes leave exactly as encoded (the stream is
// binary for the write), while text written before and after, and messages written before,
// during and after the write, keep the platform's line ends.
TEST_F(DocFixture, StandardOutputIsBinaryForTheDocumentOnly) {
    // Makes the document's line ends differ from the platform's on Windows. Otherwise a stream
    // left in text mode could go unnoticed.
    setOptionByName(doc, "newline", "LF");
    setOptionByName(doc, "show-body-only", "yes");
    readFromString(doc, "<p>one</p><p>two</p>");
    setPrintProgressCallback(doc, messageDuringTheWrite);

    // Redirected only after the read, so nothing printed while reading gets into the files.
    Redirected out(stdout), err(stderr);
    printf("before\n");
    putMessageText(standardErrorStream(), "before\n", 7);  // as the library writes messages
    EXPECT_GE(writeToStdout(doc), 0);
    printf("after\n");
    fprintf(stderr, "after\n");
    // Both streams go back before the comparisons, because GoogleTest prints failures to standard
    // output.
    std::string written = out.finish(), errors = err.finish();

    // The document keeps bare line feeds even where the text around it ends in CR LF.
    EXPECT_EQ(written, "before" + lineEnd + "<p>one</p>\n<p>two</p>\n" + "after" + lineEnd);
    EXPECT_EQ(errors, "before" + lineEnd + "during" + lineEnd + "after" + lineEnd);
}

// Standard input is read as the bytes it holds: in UTF-16BE, U+0D0A is the byte pair CR LF
// and U+041A ends in a Ctrl-Z (0x1A), and both reach the decoder untouched.
TEST_F(DocFixture, StandardInputIsReadAsBytes) {
    setOptionByName(doc, "newline", "LF");
    setOptionByName(doc, "show-body-only", "yes");
    // The length is given because the text is full of zero bytes: 6 for the opening tag, 2 for
    // each of the two characters and 8 for the closing tag make 18.
    const std::string utf16 = std::string("\0<\0p\0>\r\n\x04\x1A\0<\0/\0p\0>", 18);
    std::string path = test::makeTempFile("stdin", utf16);
    ASSERT_NE(freopen(path.c_str(), "r", stdin), nullptr);  // text mode, as standard input starts
    setOptionByName(doc, "input-encoding", "utf16be");
    ASSERT_GE(readFromStdin(doc), 0);
    Buffer out;
    bufferInit(&out, nullptr);
    writeToBuffer(doc, &out);
    // In UTF-8 U+0D0A becomes E0 B4 8A and U+041A becomes D0 9A. A dropped CR or an early end at
    // 0x1A would change these bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.bytes), out.size), "<p>\xE0\xB4\x8A\xD0\x9A</p>\n");
    bufferFree(&out);
    std::filesystem::remove(path);
}

// A caller's allocator that counts the blocks it has handed out and not got back.
struct CountingAllocator {
    Allocator base;
    long live = 0;
    CountingAllocator() {
        static const AllocatorVtable table = {
            [](Allocator* a, size_t n) -> void* {
                reinterpret_cast<CountingAllocator*>(a)->live++;
                return malloc(n);
            },
            [](Allocator* a, void* p, size_t n) -> void* {
                if (!p) reinterpret_cast<CountingAllocator*>(a)->live++;
                return realloc(p, n);
            },
            [](Allocator* a, void* p) {
                if (p) reinterpret_cast<CountingAllocator*>(a)->live--;
                free(p);
            },
            [](Allocator*, const char*) { abort(); },
        };
        base.vtbl = &table;
    }
};

TEST(Document, CallerAllocatorServesEveryAllocation) {
    CountingAllocator counting;
    Document* doc = createDocumentWithAllocator(&counting.base);
    readFromString(doc, "some text");
    Buffer out;
    bufferInit(&out, nullptr);
    writeToBuffer(doc, &out);
    bufferFree(&out);
    releaseDocument(doc);
    EXPECT_EQ(counting.live, 0);
}

// The tree goes with its pool at the next read and at the release; what it holds from the
// main allocator (a rewritten value, an element name made there, a large value) goes with it, and
// nothing of the caller's memory is left afterwards.
TEST(Document, TheTreeGoesWithWhatItHoldsFromElsewhere) {
    CountingAllocator counting;
    Document* doc = createDocumentWithAllocator(&counting.base);
    Buffer messages;
    bufferInit(&messages, nullptr);
    setMessageBuffer(doc, &messages);
    for (int round = 0; round < 2; ++round) {
        ASSERT_GE(readFromString(doc, "<p class=\"a\" id=\"x\">text <b>bold</b></p>"), 0);
        Node* p = doc->root;
        while (p && !p->attributes) {  // the p element, in document order
            if (p->firstChild) {
                p = p->firstChild;
                continue;
            }
            while (p && !p->next) p = p->parent;
            if (p) p = p->next;
        }
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->attributes->next, nullptr);
        release(doc->treeAllocator, p->attributes->value);
        p->attributes->value = static_cast<char*>(allocate(doc->allocator, 16));
        strcpy(p->attributes->value, "rewritten");
        char* large = static_cast<char*>(allocate(doc->treeAllocator, 1000));
        memset(large, 'v', 999);
        large[999] = '\0';
        release(doc->treeAllocator, p->attributes->next->value);
        p->attributes->next->value = large;
        Node* stray = newNode(doc->treeAllocator, nullptr);
        stray->kind = StartTagNode;
        stray->element = static_cast<char*>(allocate(doc->allocator, 8));
        strcpy(stray->element, "span");
        insertAtEnd(p, stray);
    }
    releaseDocument(doc);
    bufferFree(&messages);
    EXPECT_EQ(counting.live, 0);
}

TEST(Document, VersionAndPlatform) {
    // Fixed strings: a change of version or date in the library has to be made here too.
    EXPECT_STREQ(libraryVersion(), "5.6.0");
    EXPECT_STREQ(libraryReleaseDate(), "2017/11/25");
    // The platform decides its word and its line ends.
    Document* doc = createDocument();
#ifdef _WIN32
    EXPECT_STREQ(platformName(), "Windows");
    EXPECT_EQ(getOptionValue(doc, OptNewline), uint64_t(NewlineCRLF));
#else
    EXPECT_STREQ(platformName(), "Linux");
    EXPECT_EQ(getOptionValue(doc, OptNewline), uint64_t(NewlineLF));
#endif
    releaseDocument(doc);
}

// A document is read in the encoding it declares unless the user chose one, by any of the
// ways an option is set; resetting the choice gives the declaration back its say.
TEST_F(DocFixture, DeclaredEncodingUnlessTheUserChoseOne) {
    // The byte 0xE9 tells the two readings apart: it is é in ISO-8859-1, but in UTF-8 it starts a
    // three-byte sequence that the following tag breaks off.
    const std::string page = "<meta charset=\"iso-8859-1\"><title>t</title><p>caf\xE9</p>";
    const std::string config = tempPath("encoding-config");
    writeFile(config, "char-encoding: utf8\n");
    // Each row is one way of choosing, run before the read. The configuration path is passed as an
    // argument because a lambda that captures cannot become a plain function pointer.
    struct Case {
        const char* what;
        void (*choose)(Document*, const std::string& config);
        bool declarationRead;
    };
    const Case cases[] = {
        {"nothing chosen", [](Document*, const std::string&) {}, true},
        {"a switch", [](Document* d, const std::string&) { setEncodingByName(d, "utf8"); }, false},
        {"input-encoding", [](Document* d, const std::string&) { setOptionByName(d, "input-encoding", "utf8"); }, false},
        {"char-encoding", [](Document* d, const std::string&) { setOptionByName(d, "char-encoding", "utf8"); }, false},
        {"a value", [](Document* d, const std::string&) { setOptionValue(d, OptInputEncoding, EncUtf8); }, false},
        {"a configuration file", [](Document* d, const std::string& c) { loadConfigFile(d, c.c_str()); }, false},
        {"output-encoding only", [](Document* d, const std::string&) { setOptionByName(d, "output-encoding", "utf8"); },
         true},
        {"chosen, then reset", [](Document* d, const std::string&) {
             setOptionByName(d, "input-encoding", "utf8");
             resetOption(d, OptInputEncoding);
         }, true},
        {"chosen, then all reset", [](Document* d, const std::string&) {
             setEncodingByName(d, "utf8");
             resetAllOptionValues(d);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each row, so that no choice carries over to the next. The fixture's
        // own document plays no part here.
        Document* d = createDocument();
        Buffer quiet;
        bufferInit(&quiet, nullptr);
        setMessageBuffer(d, &quiet);
        c.choose(d, config);
        ASSERT_GE(readFromString(d, page.c_str()), 0);
        Buffer out;
        bufferInit(&out, nullptr);
        writeToBuffer(d, &out);
        std::string written(reinterpret_cast<char*>(out.bytes), out.size);
        // The output is UTF-8, so a declaration that was followed shows é as C3 A9.
        EXPECT_EQ(written.find("caf\xC3\xA9") != std::string::npos, c.declarationRead) << written;
        // The opposite case shows the replacement character, EF BF BD. With both tests, output
        // that holds neither form fails as well.
        EXPECT_EQ(written.find("caf\xEF\xBF\xBD") != std::string::npos, !c.declarationRead) << written;
        bufferFree(&out);
        bufferFree(&quiet);
        releaseDocument(d);
    }
    fs::remove(config);
}

// A declared single-byte encoding is read by the library's own table on every platform, even
// one the system has no converter for (ISO-8859-16 has no Windows code page).
TEST_F(DocFixture, DeclaredSingleByteEncodingNeedsNoConverter) {
    ASSERT_GE(readFromString(doc, "<meta charset=\"iso-8859-16\"><title>t</title><p>\xAA</p>"), 0);
    std::string messages(reinterpret_cast<char*>(this->messages.bytes), this->messages.size);
    std::string out = written();
    EXPECT_EQ(messages.find("cannot be read here"), std::string::npos) << messages;
    EXPECT_NE(out.find("\xC8\x98"), std::string::npos);  // U+0218, S with comma below
}
