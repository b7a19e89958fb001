// The input stream: decoding per encoding, byte-order marks, line ends, tabs, control
// characters, vendor characters, positions and pushback, and the ways bytes reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "encoding/encoding_names.h"
#include "encoding/input_stream.h"
#include "encoding/utf.h"
#include "lexer/lexer.h"
#include "messages/document_streams.h"
#include "tree/document_record.h"
#include "vesk/document.h"

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;
using Chars = std::vector<int>;
using Keys = std::vector<std::string>;

// A document whose messages are collected (keys and texts) instead of shown.
struct TestDocument {
    // Created before the constructor body runs, so the setters there always have a document to
    // work on. The destructor releases it, which is why anything borrowing from the document must
    // be declared after the fixture and so be destroyed first.
    Document* doc = createDocument();
    Keys keys;
    Keys texts;

    // The callbacks are plain static functions and get just the document, so the fixture's own
    // address travels as its application data. A TestDocument must therefore stay where it was
    // constructed: a copy or a move would leave the document pointing at the old object.
    static TestDocument* of(Document* d) { return static_cast<TestDocument*>(getAppData(d)); }
    // Returning false here does not keep the text filter from being called for the same message,
    // nor the warning from being counted. That is what lets one message show up in keys, in texts
    // and in the document's warning counter.
    static bool collectKey(Document* d, ReportLevel, unsigned, unsigned, const char* key, va_list) {
        of(d)->keys.push_back(key);
        return false;
    }
    static bool collectText(Document* d, ReportLevel, unsigned, unsigned, const char* text) {
        of(d)->texts.push_back(text);
        return false;
    }
    explicit TestDocument(bool keepTabs = false, int tabSize = 8) {
        setAppData(doc, this);
        setReportArgFilter(doc, collectKey);
        setReportFilter(doc, collectText);
        doc->options[OptKeepTabs].v = keepTabs;
        doc->options[OptTabSize].v = uint64_t(tabSize);
    }
    ~TestDocument() { releaseDocument(doc); }

    // Compares the keys in the order they were reported and checks that each counted as a warning,
    // then clears keys, texts and the counter. Because of the reset a test can call this several
    // times on one document, each call covering the messages since the previous one.
    void expectMessages(const Keys& expected) {
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(doc->counters.warnings, expected.size());
        keys.clear();
        texts.clear();
        doc->counters.warnings = 0;
    }
};

// Owns a buffer and the stream that reads it. The stream is given the address of buf, so an object
// of this type has to stay in place while the stream exists. It also borrows the document's
// allocator, so the document must outlive it.
struct BufferInput {
    Buffer buf;
    InputStream* in;
    BufferInput(Document* doc, const Bytes& bytes, CharEncoding enc) {
        bufferInit(&buf, doc->allocator);
        // Tests pass an empty vector here too, which appends zero bytes and gives a stream that is
        // at its end from the first read.
        bufferAppend(&buf, bytes.data(), uint32_t(bytes.size()));
        in = newDocumentInputOverBuffer(doc, &buf, enc);
    }
    ~BufferInput() {
        // The stream goes first because freeing it still writes the final read position into the
        // buffer. Freeing the buffer before it would leave that write aimed at released memory.
        freeInputStream(in);
        bufferFree(&buf);
    }
};

// The end marker stops the loop and is not stored, so the result can be compared directly with a
// list of expected characters.
Chars readAll(InputStream* in) {
    Chars out;
    for (int c; (c = readChar(in)) != EndOfStream;) out.push_back(c);
    return out;
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One row of the decoding table: the raw bytes, the encoding they are read in, the characters
// expected after line-end, tab and control handling, and the message keys in the order they must
// appear.
struct DecodeCase {
    const char* what;
    CharEncoding enc;
    Bytes bytes;
    Chars chars;
    Keys messages;
};

// The rows below show how the kinds differ. A bad UTF-8 sequence is replaced by U+FFFD, while a
// bad UTF-16 pair is dropped. An undefined byte such as 0x81 is dropped in both Latin-1 and
// windows-1252, but the first reports the SGML key and the second the vendor key.
const char* const Utf8Bad = "INVALID_UTF8";
const char* const Utf16Bad = "INVALID_UTF16";
const char* const Sgml = "INVALID_SGML_CHARS";
const char* const Vendor = "VENDOR_SPECIFIC_CHARS";

const DecodeCase kDecodeCases[] = {
    // UTF-8
    {"utf8 multi-byte", EncUtf8, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
     {0x41, 0xE9, 0x20AC, 0x1F600}, {}},
    {"utf8 broken by ASCII", EncUtf8, {0xC3, 0x28}, {0xFFFD, '('}, {Utf8Bad}},
    {"utf8 broken after two", EncUtf8, {0xE2, 0x82, 0x41}, {0xFFFD, 'A'}, {Utf8Bad}},
    {"utf8 encoded surrogate", EncUtf8, {0xED, 0xA0, 0x80}, {0xD800}, {}},
    {"utf8 U+FFFE", EncUtf8, {0xEF, 0xBF, 0xBE, 0x41}, {0xFFFD, 'A'}, {Utf8Bad}},
    {"utf8 over-long", EncUtf8, {0xC0, 0x80, 0xE0, 0x80, 0x80}, {0xFFFD, 0xFFFD}, {Utf8Bad, Utf8Bad}},
    {"utf8 five-byte form", EncUtf8, {0xF8, 0x88, 0x80, 0x80, 0x80, 0x41}, {0xFFFD, 'A'}, {Utf8Bad}},
    {"utf8 stray continuations", EncUtf8, {0x80, 0xBF, 0x41}, {0xFFFD, 0xFFFD, 'A'}, {Utf8Bad, Utf8Bad}},
    {"utf8 truncated at end", EncUtf8, {0x41, 0xF0, 0x9F, 0x98}, {'A', 0xFFFD}, {Utf8Bad}},
    {"utf8 C1 control passes unmapped", EncUtf8, {0xC2, 0x93}, {0x93}, {}},
    {"utf8 new lead breaks a sequence", EncUtf8, {0xE2, 0xC3, 0xA9}, {0xFFFD, 0xE9}, {Utf8Bad}},
    // Single-byte code pages
    {"latin1 vendor byte replaced", EncLatin1, {0x93, 0xE9}, {0x201C, 0xE9}, {Sgml}},
    {"latin1 undefined byte dropped", EncLatin1, {0x81, 0x41}, {'A'}, {Sgml}},
    {"ascii upper half", EncAscii, {0x99, 0xE9}, {0x2122, 0xE9}, {Sgml}},
    {"win1252 vendor byte silent", EncWin1252, {0x93, 0x80, 0xE9}, {0x201C, 0x20AC, 0xE9}, {}},
    {"win1252 undefined byte dropped", EncWin1252, {0x81, 0x8D, 0x41}, {'A'}, {Vendor, Vendor}},
    {"latin0 differences", EncLatin0, {0xA4, 0xBC, 0xBE, 0xA5, 0xE9}, {0x20AC, 0x0152, 0x0178, 0xA5, 0xE9}, {}},
    {"latin0 C1 byte", EncLatin0, {0x80}, {0x20AC}, {Sgml}},
    {"mac", EncMac, {0x80, 0xA5, 0xDB, 0xF0, 0xFF, 0x41}, {0xC4, 0x2022, 0x20AC, 0xF8FF, 0x02C7, 'A'}, {}},
    {"ibm858", EncIbm858, {0x80, 0xB0, 0xD5, 0xFF}, {0xC7, 0x2591, 0x20AC, 0xA0}, {}},
    {"raw passes bytes", EncRaw, {0x93, 0x81, 0xE9}, {0x93, 0x81, 0xE9}, {}},
    // UTF-16
    {"utf16le", EncUtf16le, {0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, {'A', 0xE9, 0x1F600}, {}},
    {"utf16be", EncUtf16be, {0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}, {'A', 0x1F600}, {}},
    {"utf16 without a mark is big-endian", EncUtf16, {0x00, 0x41, 0x20, 0xAC}, {'A', 0x20AC}, {}},
    {"utf16 odd trailing byte", EncUtf16le, {0x41, 0x00, 0x42}, {'A'}, {}},
    {"utf16 unpaired lead keeps the next unit", EncUtf16le, {0x00, 0xD8, 0x3C, 0x00, 0x41, 0x00},
     {'<', 'A'}, {Utf16Bad}},
    {"utf16 two leads then a pair", EncUtf16be, {0xD8, 0x00, 0xD8, 0x3D, 0xDE, 0x00}, {0x1F600}, {Utf16Bad}},
    {"utf16 pair for a noncharacter", EncUtf16be, {0xD8, 0x3F, 0xDF, 0xFE, 0x00, 0x41}, {'A'}, {Utf16Bad}},
    {"utf16 lone trail is dropped", EncUtf16be, {0xDC, 0x00, 0x00, 0x41}, {'A'}, {Utf16Bad}},
    {"utf16 lead at end", EncUtf16be, {0x00, 0x41, 0xD8, 0x00}, {'A'}, {}},
    {"utf16 C1 unit", EncUtf16be, {0x00, 0x93}, {0x201C}, {Sgml}},
    {"utf16 line ends", EncUtf16le, {0x0D, 0x00, 0x0A, 0x00, 0x0D, 0x00, 0x41, 0x00}, {'\n', '\n', 'A'}, {}},
    // Multi-byte pass-through
    {"big5", EncBig5, {0xA4, 0x40, 0x41, 0xA4}, {0xA440, 'A'}, {}},
    {"shiftjis", EncShiftjis, {0xB1, 0x82, 0xA0, 0x41}, {0xB1, 0x82A0, 'A'}, {}},
    {"iso2022 two-byte mode sets bit 7", EncIso2022,
     {27, '$', 'B', 0x24, 0x22, 27, '(', 'B', 'A'},
     {27, '$', 0xC2, 0xA4, 0xA2, 27, '(', 'B', 'A'}, {}},
    // Line ends and controls, the same for every encoding
    {"line ends", EncUtf8, bytesOf("a\r\nb\rc\nd"), {'a', '\n', 'b', '\n', 'c', '\n', 'd'}, {}},
    {"CR CR LF is two line ends", EncUtf8, bytesOf("a\r\r\nb"), {'a', '\n', '\n', 'b'}, {}},
    {"controls dropped, ESC and DEL kept", EncLatin1, {0x00, 0x01, 0x1B, 0x1F, 0x7F, 0x41},
     {0x1B, 0x7F, 'A'}, {}},
    {"character after a lone CR is decoded", EncMac, {0x0D, 0x80, 0x0D, 0x09, 0x41}, {'\n', 0xC4, '\n', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'A'}, {}},
    {"latin1 after a lone CR is mapped", EncLatin1, {0x0D, 0x93}, {'\n', 0x201C}, {Sgml}},
};

TEST(InputStreamDecode, Table) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own document, so messages or counters left by a failing row cannot
        // spill into the next one.
        TestDocument t;
        BufferInput b(t.doc, c.bytes, c.enc);
        EXPECT_EQ(readAll(b.in), c.chars);
        EXPECT_EQ(readChar(b.in), EndOfStream);  // and it stays at the end
        t.expectMessages(c.messages);
    }
}

// The found field holds the encoding that the mark stands for, or -1 when the input has no
// complete mark. It is an int rather than a CharEncoding so that it can carry the -1.
struct BomCase {
    const char* what;
    CharEncoding configured;
    Bytes bytes;
    int found;
    Chars chars;
    Keys messages;
};

TEST(InputStreamBom, Detection) {
    const BomCase cases[] = {
        {"utf16be mark, configured utf8", EncUtf8, {0xFE, 0xFF, 0x00, 0x41}, EncUtf16be, {'A'},
         {"ENCODING_MISMATCH"}},
        {"utf16le mark, configured utf16", EncUtf16, {0xFF, 0xFE, 0x41, 0x00}, EncUtf16le, {'A'}, {}},
        {"utf16le mark, configured utf16le", EncUtf16le, {0xFF, 0xFE, 0x41, 0x00}, EncUtf16le, {'A'}, {}},
        {"utf16be mark, configured utf16le", EncUtf16le, {0xFE, 0xFF, 0x00, 0x41}, EncUtf16be, {'A'},
         {"ENCODING_MISMATCH"}},
        {"utf8 mark", EncUtf8, {0xEF, 0xBB, 0xBF, 0x41}, EncUtf8, {'A'}, {}},
        {"utf8 mark, configured latin1", EncLatin1, {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, EncUtf8, {0xE9},
         {"ENCODING_MISMATCH"}},
        {"incomplete utf8 mark", EncLatin1, {0xEF, 0xBB, 0x41}, -1, {0xEF, 0xBB, 'A'}, {}},
        {"two bytes only", EncLatin1, {0xEF, 0xBB}, -1, {0xEF, 0xBB}, {}},
        {"one byte", EncUtf8, {0x41}, -1, {'A'}, {}},
        {"empty", EncUtf8, {}, -1, {}, {}},
    };
    for (const BomCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestDocument t;
        BufferInput b(t.doc, c.bytes, c.configured);
        // Detection has to come before the first read. A mark is consumed and switches the
        // stream's encoding; anything else is left to be read, so EF BB 41 in Latin-1 still yields
        // three characters. A little-endian mark fits a configured plain UTF-16 without a message,
        // but a big-endian mark on configured UTF-16LE is a mismatch.
        EXPECT_EQ(detectByteOrderMark(b.in), c.found);
        EXPECT_EQ(inputEncoding(b.in), c.found >= 0 ? CharEncoding(c.found) : c.configured);
        EXPECT_EQ(readAll(b.in), c.chars);
        t.expectMessages(c.messages);
        // Columns start at 1 and no row contains a line end or a tab, so the column after reading
        // is the number of characters plus one: 2 after a marked 'A', 1 for empty input.
        EXPECT_EQ(inputColumn(b.in), int(c.chars.size()) + 1);  // the mark takes no column
    }
}

// The arguments each message is given, as the texts show them.
TEST(InputStreamMessages, Wording) {
    struct WordingCase {
        CharEncoding enc;
        Bytes bytes;
        const char* text;
    };
    // The number in a UTF-8 message is the value gathered so far, not the raw byte. C3 contributes
    // its low five bits, 3, before '(' breaks the sequence, hence U+0003. F4 90 80 80 is complete
    // and gives 0x100000 + 0x10000 = 0x110000, just above the Unicode limit of 0x10FFFF. The
    // single-byte messages show the byte in decimal, so 0x93 appears as 147.
    const WordingCase cases[] = {
        {EncUtf8, {0xFE, 0xFF, 0x00, 0x41},
         "specified input encoding (utf-8) does not match actual input encoding (utf-16)"},
        {EncRaw, {0xEF, 0xBB, 0xBF}, "specified input encoding (unknown) does not match actual input encoding (utf-8)"},
        {EncUtf8, {0xC3, 0x28}, "replacing invalid UTF-8 bytes (char. code U+0003)"},
        {EncUtf8, {0xF4, 0x90, 0x80, 0x80}, "replacing invalid UTF-8 bytes (char. code U+110000)"},
        {EncUtf16le, {0x00, 0xD8, 0x41, 0x00}, "discarding invalid UTF-16 surrogate pair (char. code U+0000)"},
        {EncLatin1, {0x93}, "replacing invalid character code 147"},
        {EncLatin1, {0x81}, "discarding invalid character code 129"},
        {EncWin1252, {0x9D}, "discarding invalid character code 157"},
    };
    for (const WordingCase& c : cases) {
        SCOPED_TRACE(c.text);
        TestDocument t;
        BufferInput b(t.doc, c.bytes, c.enc);
        // The document borrows the stream while the messages are produced. The pointer is cleared
        // again after reading because b is destroyed before t, and the document would otherwise be
        // released while still pointing at a freed stream.
        t.doc->input = b.in;
        detectByteOrderMark(b.in);
        readAll(b.in);
        t.doc->input = nullptr;
        // Stops the test when the count is wrong, since the next line indexes the first text. That
        // line looks for a fragment, so whatever the message puts before or after the wording does
        // not matter.
        ASSERT_EQ(t.texts.size(), 1u);
        EXPECT_NE(t.texts[0].find(c.text), std::string::npos) << t.texts[0];
    }
}

// Reads everything, recording the line and column before each character.
struct Positioned {
    int c, line, column;
    // Compares character, line and column together, which lets whole vectors of positions be
    // compared with one expectation.
    bool operator==(const Positioned&) const = default;
};
// The position is taken before the read because reading moves it on. The limit is tested before
// each read, so exactly that many characters are consumed and the stream is left in front of the
// next one; the pushback tests depend on this.
std::vector<Positioned> readPositioned(InputStream* in, size_t limit = SIZE_MAX) {
    std::vector<Positioned> out;
    while (out.size() < limit) {
        int line = inputLine(in), column = inputColumn(in);
        int c = readChar(in);
        if (c == EndOfStream) break;
        out.push_back({c, line, column});
    }
    return out;
}

// A tab at column c with tab size s becomes s - (c - 1) % s spaces. At column 5 with size 8 that
// is 8 - 4 = 4, so the X lands on column 9; at column 9 it is a full 8, so the X lands on 17. Size
// 0 is a case of its own and gives one space per tab.
TEST(InputStreamTabs, ExpansionAndKeepTabs) {
    struct TabCase {
        const char* what;
        bool keepTabs;
        int tabSize;
        std::string text;
        std::string expected;
        int lastColumn;  // column of the final 'X'
    };
    const TabCase cases[] = {
        {"tab at column 1", false, 8, "\tX", "        X", 9},
        {"tab at column 5", false, 8, "abcd\tX", "abcd    X", 9},
        {"tab just before a stop", false, 8, "abcdefg\tX", "abcdefg X", 9},
        {"tab on a stop", false, 8, "abcdefgh\tX", "abcdefgh        X", 17},
        {"two tabs, size 4", false, 4, "a\t\tX", "a       X", 9},
        {"size 0: one space", false, 0, "ab\t\tX", "ab  X", 5},
        {"keep-tabs", true, 8, "a\tX", "a\tX", 3},
        {"tab on the next line starts over", false, 8, "abc\n\tX", "abc\n        X", 9},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestDocument t(c.keepTabs, c.tabSize);
        BufferInput b(t.doc, bytesOf(c.text), EncUtf8);
        std::vector<Positioned> got = readPositioned(b.in);
        std::string text;
        for (const Positioned& p : got) text += char(p.c);
        EXPECT_EQ(text, c.expected);
        // Guards the call to back() on the next line, which is undefined on an empty vector.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().column, c.lastColumn);
    }
}

TEST(InputStreamPositions, LinesAndColumnsCountCharactersNotBytes) {
    TestDocument t;
    BufferInput b(t.doc, bytesOf("a\xC3\xA9\r\nb\x1B" "c\rd"), EncUtf8);
    std::vector<Positioned> expected = {
        {'a', 1, 1}, {0xE9, 1, 2}, {'\n', 1, 3}, {'b', 2, 1}, {27, 2, 2}, {'c', 2, 2}, {'\n', 2, 3}, {'d', 3, 1},
    };
    EXPECT_EQ(readPositioned(b.in), expected);
    EXPECT_EQ(inputLine(b.in), 3);
    EXPECT_EQ(inputColumn(b.in), 2);
}

// Pushing back n characters and reading them again gives the same characters at the
// same positions, whatever n, across line ends, tabs and lone CRs.
TEST(InputStreamPushback, RestoresPositions) {
    // The texts are short enough for every position to remain in the column history, whatever the
    // number pushed back. The tabs are read as spaces, so some combinations stop or go back in the
    // middle of an expanded tab.
    const std::string texts[] = {"ab\ncd\nef", "x\r\ny\rz\tw\n\nv", "\t\tq\r\rr"};
    for (const std::string& text : texts) {
        TestDocument reference;
        BufferInput whole(reference.doc, bytesOf(text), EncUtf8);
        std::vector<Positioned> all = readPositioned(whole.in);
        for (size_t at = 1; at <= all.size(); ++at) {
            for (size_t back = 1; back <= at; ++back) {
                SCOPED_TRACE(testing::Message() << text << " at " << at << " back " << back);
                TestDocument t;
                BufferInput b(t.doc, bytesOf(text), EncUtf8);
                std::vector<Positioned> first = readPositioned(b.in, at);
                for (size_t i = 0; i < back; ++i) ungetChar(b.in, first[at - 1 - i].c);
                EXPECT_EQ(inputLine(b.in), first[at - back].line);
                EXPECT_EQ(inputColumn(b.in), first[at - back].column);
                std::vector<Positioned> again = readPositioned(b.in);
                // What remains is the pushed-back characters followed by those not yet read, which
                // is the tail of the reference reading from index at - back.
                std::vector<Positioned> rest(all.begin() + long(at - back), all.end());
                EXPECT_EQ(again, rest);
            }
        }
    }
}

TEST(InputStreamPushback, AfterEndAndBeyondHistory) {
    TestDocument t;
    BufferInput b(t.doc, bytesOf("ab"), EncUtf8);
    EXPECT_EQ(readChar(b.in), 'a');
    EXPECT_EQ(readChar(b.in), 'b');
    EXPECT_EQ(readChar(b.in), EndOfStream);
    ungetChar(b.in, EndOfStream);  // ignored
    ungetChar(b.in, 'b');
    // Pushing back after the end works as it does anywhere else: the column returns to that of the
    // 'b', and the stream no longer counts as ended while a character is waiting, although its
    // source has no bytes left.
    EXPECT_EQ(inputColumn(b.in), 2);
    EXPECT_FALSE(inputAtEnd(b.in));
    EXPECT_EQ(readChar(b.in), 'b');
    EXPECT_EQ(inputColumn(b.in), 3);
    EXPECT_TRUE(inputAtEnd(b.in));
    // More pushed back than was ever read: the stack grows, the column bottoms out at 0,
    // and the characters come back last in, first out.
    for (int c = 'a'; c < 'a' + 20; ++c) ungetChar(b.in, c);
    EXPECT_EQ(inputColumn(b.in), 0);
    for (int c = 'a' + 19; c >= 'a'; --c) EXPECT_EQ(readChar(b.in), c);
    EXPECT_EQ(readChar(b.in), EndOfStream);
}

// The history keeps the last 63 columns however the characters were read (one by one,
// in runs, across lines); beyond that the column is 0.
TEST(InputStreamPushback, KeepsTheLast63Columns) {
    const std::string text = std::string(100, 'a') + "\n" + std::string(40, 'b') + "\t" + std::string(30, 'c');
    for (bool runs : {false, true}) {
        SCOPED_TRACE(runs ? "runs" : "characters");
        TestDocument t;
        BufferInput b(t.doc, bytesOf(text), EncUtf8);
        std::vector<Positioned> read;
        for (;;) {
            const uint8_t* run;
            int line = inputLine(b.in), column = inputColumn(b.in);
            // In the second round runs deliver what they can, and a result of 0 falls through to
            // readChar, which handles the line end and the tab. Without that fallback the loop
            // would make no progress there.
            if (size_t n = runs ? readAsciiRun(b.in, nullptr, &run) : 0) {
                for (size_t i = 0; i < n; ++i) read.push_back({run[i], line, column + int(i)});
                continue;
            }
            int c = readChar(b.in);
            if (c == EndOfStream) break;
            read.push_back({c, line, column});
        }
        ASSERT_EQ(read.size(), 100u + 1 + 40 + 8 + 30);
        for (size_t i = 0; i < 63; ++i) {
            const Positioned& p = read[read.size() - 1 - i];
            ungetChar(b.in, p.c);
            EXPECT_EQ(inputLine(b.in), p.line);
            EXPECT_EQ(inputColumn(b.in), p.column) << i;
        }
        // This is the 64th character pushed back, the 'b' that was read at column 15. Its column
        // has left the history, so 0 is reported in its place.
        ungetChar(b.in, read[read.size() - 64].c);
        EXPECT_EQ(inputColumn(b.in), 0);
    }
}

TEST(InputStreamMessages, LexerGetsThePositionOfTheBadCharacter) {
    TestDocument t;
    t.doc->lexer = newLexer(t.doc);
    BufferInput b(t.doc, bytesOf("ab\ncd\xC3(x"), EncUtf8);
    readAll(b.in);
    EXPECT_EQ(t.doc->lexer->line, 2);
    EXPECT_EQ(t.doc->lexer->column, 3);
    t.expectMessages({Utf8Bad});

    BufferInput l(t.doc, bytesOf("\n\n  \x81"), EncLatin1);
    readAll(l.in);
    EXPECT_EQ(t.doc->lexer->line, 3);
    EXPECT_EQ(t.doc->lexer->column, 3);
    t.expectMessages({Sgml});
}

// ---- sources ----

// A caller's source that lends its bytes in windows of a fixed small size, so sequences
// straddle window ends, or not at all (no peek), so everything goes byte by byte.
struct VectorSource {
    Bytes bytes;
    size_t pos = 0;
    size_t window = 0;  // 0: no peek

    // At the end pos stays put, however often this is called, so the tests can compare pos with
    // the size to see whether the input was consumed exactly.
    static int get(void* d) {
        auto* s = static_cast<VectorSource*>(d);
        return s->pos < s->bytes.size() ? s->bytes[s->pos++] : EndOfStream;
    }
    // The byte handed back is ignored because the vector still holds it. At least one byte must
    // have been taken before, as pos is unsigned and would wrap below 0.
    static void unget(void* d, uint8_t) { --static_cast<VectorSource*>(d)->pos; }
    static bool atEnd(void* d) {
        auto* s = static_cast<VectorSource*>(d);
        return s->pos >= s->bytes.size();
    }
    // Lends bytes without moving pos; skip does that once they are used. With a window of 7 and 3
    // bytes left it lends 3, and at the end it lends 0.
    static size_t peek(void* d, const uint8_t** out) {
        auto* s = static_cast<VectorSource*>(d);
        size_t left = s->bytes.size() - s->pos;
        *out = s->bytes.data() + s->pos;
        return left < s->window ? left : s->window;
    }
    static void skip(void* d, size_t n) { static_cast<VectorSource*>(d)->pos += n; }

    // The result carries a pointer to this object, so the object must stay in place and outlive
    // any stream made from it. Peek and skip are set as a pair, since bytes taken from a lent
    // window are accounted for through skip.
    ByteSource source() {
        ByteSource src{this, get, unget, atEnd, nullptr, nullptr};
        if (window) {
            src.peek = peek;
            src.skip = skip;
        }
        return src;
    }
};

// Read in binary mode so that CR LF pairs and control bytes arrive unchanged. A file that cannot
// be opened gives an empty result, which the caller uses to leave the page out.
Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return bytesOf(ss.str());
}

// Awkward input for every decoder: valid and broken UTF-8, CRs, tabs, controls, C1 bytes.
Bytes awkwardBytes() {
    Bytes out;
    uint32_t x = 12345;
    // Neighbouring pieces also combine: C3 followed by 80 happens to form the valid character
    // U+00C0, while C3 before '<' is a broken sequence.
    const Bytes pieces[] = {{0xE2, 0x82, 0xAC}, {0xF0, 0x9F, 0x98, 0x80}, {0xC3}, {0x80}, {'\r'},
                            {'\r', '\n'}, {'\t'}, {0x00}, {0x93}, {'<', 'p', '>'}, {0xED, 0xA0, 0x80},
                            {0xF8, 0x88, 0x80}, {0xFE, 0xFF}, {0xD8, 0x00}, {'a', 'b', 'c', ' '}};
    for (int i = 0; i < 4000; ++i) {
        // A fixed seed and unsigned arithmetic that wraps give the same bytes on every run, so a
        // failure can be repeated. The piece is picked from the upper bits because the low bits of
        // such a generator repeat after short periods.
        x = x * 1103515245 + 12345;
        const Bytes& p = pieces[(x >> 16) % (sizeof pieces / sizeof pieces[0])];
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct Trace {
    std::vector<Positioned> chars;
    uint32_t messages;
};

// With runs: stops as text, or as a table when table is given; text runs (which take UTF-8
// characters too) with a table when textRuns.
Trace decodeThrough(InputStream* in, Document* doc, bool useRuns, const char* stops = nullptr,
                    const uint8_t* table = nullptr, bool textRuns = false) {
    Trace t{{}, 0};
    uint32_t before = doc->counters.warnings;
    unsigned runs = 0;
    for (;;) {
        if (useRuns) {
            const uint8_t* run;
            int line = inputLine(in), column = inputColumn(in);
            size_t n = textRuns ? readTextRun(in, table, &run)
                       : table  ? readAsciiRun(in, table, &run)
                                : readAsciiRunUntil(in, stops, &run);
            for (size_t i = 0; i < n; ++column) {
                uint32_t c;
                int count = 1;
                if (!decodeUtf8(run + i, n - i, &c, &count)) c = 0xFFFFFFFF;  // no run holds one
                t.chars.push_back({int(c), line, column});
                i += size_t(count);
            }
            if (n) {
                if (textRuns && ++runs % 4 == 0) {
                    // The history covers a text run's characters: one pushed back comes back
                    // at its own column. (Only now and then: the round trip puts the column
                    // right again, so that it would hide a wrong column after the run.)
                    int last = t.chars.back().c, lastColumn = t.chars.back().column;
                    ungetChar(in, last);
                    EXPECT_EQ(inputColumn(in), lastColumn);
                    EXPECT_EQ(readChar(in), last);
                }
                continue;
            }
        }
        int line = inputLine(in), column = inputColumn(in);
        int c = readChar(in);
        if (c == EndOfStream) break;
        t.chars.push_back({c, line, column});
    }
    t.messages = doc->counters.warnings - before;
    return t;
}

// Every way of delivering the same bytes gives the same characters, positions and
// messages: buffer window, small windows, byte by byte, a stdio stream, runs.
TEST(InputStreamSources, AllPathsAgree) {
    std::vector<Bytes> pages;
    for (const char* page : {"wikipedia.html", "bbc.html", "baidu.html"}) {
        Bytes bytes = readFile(std::string(VESK_CORPUS_DIR) + "/pages/" + page);
        if (!bytes.empty()) pages.push_back(bytes);  // the corpus may be absent
    }
    const Bytes awkward = awkwardBytes();
    for (int e = 0; e < 14; ++e) {
        CharEncoding enc = CharEncoding(e);
        std::vector<Bytes> inputs = {awkward};
        if (enc == EncUtf8 || enc == EncWin1252 || enc == EncUtf16le) inputs.insert(inputs.end(), pages.begin(), pages.end());
        for (const Bytes& bytes : inputs) {
            ASSERT_FALSE(bytes.empty());
            SCOPED_TRACE(testing::Message() << "encoding " << enc << ", " << bytes.size() << " bytes");
            TestDocument t;
            BufferInput whole(t.doc, bytes, enc);
            Trace reference = decodeThrough(whole.in, t.doc, false);
            ASSERT_GT(reference.chars.size(), 0u);

            uint8_t table[128] = {};
            table[uint8_t('<')] = table[uint8_t('&')] = table[uint8_t('b')] = 1;
            for (const char* stops : {static_cast<const char*>(nullptr), "<&= \"", "abcdefghij"}) {
                for (const uint8_t* tab : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(table)}) {
                    BufferInput runs(t.doc, bytes, enc);
                    Trace viaRuns = decodeThrough(runs.in, t.doc, true, stops, tab);
                    EXPECT_TRUE(viaRuns.chars == reference.chars) << (stops ? stops : "no stops");
                    EXPECT_EQ(viaRuns.messages, reference.messages);
                }
            }
            for (const uint8_t* tab : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(table)}) {
                BufferInput runs(t.doc, bytes, enc);
                Trace viaTextRuns = decodeThrough(runs.in, t.doc, true, nullptr, tab, true);
                EXPECT_TRUE(viaTextRuns.chars == reference.chars) << "text runs";
                EXPECT_EQ(viaTextRuns.messages, reference.messages);
            }

            for (size_t window : {size_t(0), size_t(1), size_t(3), size_t(7)}) {
                SCOPED_TRACE(testing::Message() << "window " << window);
                VectorSource vs{bytes, 0, window};
                ByteSource src = vs.source();
                InputStream* in = newDocumentInputOverSource(t.doc, &src, enc);
                Trace got = decodeThrough(in, t.doc, window == 3);
                freeInputStream(in);
                EXPECT_TRUE(got.chars == reference.chars);
                EXPECT_EQ(got.messages, reference.messages);
                EXPECT_EQ(vs.pos, bytes.size());  // the source was told about every byte
            }

            FILE* f = tmpfile();
            ASSERT_NE(f, nullptr);
            fwrite(bytes.data(), 1, bytes.size(), f);
            rewind(f);
            InputStream* in = newDocumentInputOverStdio(t.doc, f, enc);
            Trace viaStdio = decodeThrough(in, t.doc, true);
            freeInputStream(in);
            fclose(f);
            EXPECT_TRUE(viaStdio.chars == reference.chars);
            EXPECT_EQ(viaStdio.messages, reference.messages);
        }
    }
}

// What skipWhiteSpace leaves is what reading the white space character by character
// leaves: the same characters after it at the same positions, and the same columns when
// one of them is pushed back; whatever the tab options, line ends and window edges. (It
// may stop early, where readChar has to take the slow way: what it leaves is then read
// the ordinary way.)
TEST(InputStreamSources, SkippingWhiteSpaceAgreesWithReadingIt) {
    auto isWhiteChar = [](int c) { return c == ' ' || c == '\t' || c == '\n'; };
    // The first character of each stretch of white space and everything else.
    auto squeezed = [&](const std::vector<Positioned>& chars) {
        std::vector<Positioned> out;
        for (size_t i = 0; i < chars.size(); ++i)
            if (!(i > 0 && isWhiteChar(chars[i].c) && isWhiteChar(chars[i - 1].c))) out.push_back(chars[i]);
        return out;
    };
    Bytes white = bytesOf("a \t\tb\r\n\t c\r\r\n d  \t\n\n\t\te\t\r f\r");
    Bytes mixed = awkwardBytes();
    for (int e : {int(EncUtf8), int(EncWin1252), int(EncUtf16le)}) {
        for (int tabs : {8, 3, 0, -1}) {  // -1: keep-tabs
            for (const Bytes& bytes : {white, mixed}) {
                for (size_t window : {size_t(0), size_t(1), size_t(2), size_t(5)}) {
                    SCOPED_TRACE(testing::Message() << "encoding " << e << " tabs " << tabs << " window " << window
                                                    << " bytes " << bytes.size());
                    CharEncoding enc = CharEncoding(e);
                    TestDocument t(tabs < 0, tabs < 0 ? 8 : tabs);
                    BufferInput whole(t.doc, bytes, enc);
                    std::vector<Positioned> expected = squeezed(readPositioned(whole.in));
                    VectorSource vs{bytes, 0, window ? window : bytes.size()};
                    ByteSource src = vs.source();
                    InputStream* in = newDocumentInputOverSource(t.doc, &src, enc);
                    std::vector<Positioned> got;
                    for (int step = 0;; ++step) {
                        int line = inputLine(in), column = inputColumn(in);
                        int c = readChar(in);
                        if (c == EndOfStream) break;
                        got.push_back({c, line, column});
                        if (!isWhiteChar(c)) continue;
                        skipWhiteSpace(in);
                        if (step % 3 == 0) {
                            // The history covers what was skipped.
                            int before = inputColumn(in);
                            int next = readChar(in);
                            ungetChar(in, next);
                            EXPECT_EQ(inputColumn(in), before);
                        }
                    }
                    freeInputStream(in);
                    EXPECT_TRUE(squeezed(got) == expected);
                    EXPECT_EQ(vs.pos, bytes.size());
                }
            }
        }
    }
}

TEST(InputStreamSources, AsciiRunsStopWhereAsked) {
    TestDocument t;
    BufferInput b(t.doc, bytesOf("hello world<p>\tx"), EncUtf8);
    uint8_t stop[128] = {};
    stop[uint8_t('<')] = stop[uint8_t(' ')] = 1;
    const uint8_t* run;
    size_t n = readAsciiRun(b.in, stop, &run);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(run), n), "hello");
    EXPECT_EQ(readAsciiRun(b.in, stop, &run), 0u);  // at the space
    EXPECT_EQ(readChar(b.in), ' ');
    n = readAsciiRun(b.in, stop, &run);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(run), n), "world");
    // "hello world" is 11 characters, delivered as two runs and one single read, so the next
    // column is 12. Runs advance the column just as readChar does.
    EXPECT_EQ(inputColumn(b.in), 12);
    ungetChar(b.in, 'd');  // the history covers characters delivered in runs
    EXPECT_EQ(inputColumn(b.in), 11);
    EXPECT_EQ(readAsciiRun(b.in, stop, &run), 0u);  // pushback pending
    EXPECT_EQ(readChar(b.in), 'd');
    EXPECT_EQ(readChar(b.in), '<');
    n = readAsciiRun(b.in, nullptr, &run);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(run), n), "p>");
    EXPECT_EQ(readAsciiRun(b.in, nullptr, &run), 0u);  // a tab is not ordinary text
    // The tab follows 14 characters and so stands at column 15, which makes it 8 - 14 % 8 = 2
    // spaces. This reads the first, and the second is still owed when the next run is asked for.
    EXPECT_EQ(readChar(b.in), ' ');
    EXPECT_EQ(readAsciiRun(b.in, nullptr, &run), 0u);  // the rest of the tab is pending

    // The text form: a long run (past the sixteen-byte steps) ended by a stop character.
    BufferInput u(t.doc, bytesOf("0123456789abcdefghijklmnopqrstuvwxyz=1"), EncUtf8);
    n = readAsciiRunUntil(u.in, "<=", &run);
    // Ten digits and 26 letters: two full steps of sixteen and a remainder of four, so both the
    // wide steps and the tail are covered.
    EXPECT_EQ(n, 36u);
    EXPECT_EQ(inputColumn(u.in), 37);
    EXPECT_EQ(readChar(u.in), '=');
    // An empty stop text means no extra stops, so the one character left is delivered as a run.
    EXPECT_EQ(readAsciiRunUntil(u.in, "", &run), 1u);
    EXPECT_EQ(readAsciiRunUntil(u.in, nullptr, &run), 0u);  // at the end
    EXPECT_EQ(readChar(u.in), EndOfStream);
}

TEST(InputStreamSources, SourceIsUpToDateAndReleased) {
    TestDocument t;
    Buffer buf;
    bufferInit(&buf, t.doc->allocator);
    bufferAppend(&buf, "abc\xC3\xA9z", 6);
    InputStream* in = newDocumentInputOverBuffer(t.doc, &buf, EncUtf8);
    EXPECT_EQ(inputSourceKind(in), InputFromBuffer);
    EXPECT_EQ(readChar(in), 'a');
    EXPECT_EQ(readChar(in), 'b');
    // Asking for the source brings its position up to date with the characters handed out, here
    // two. After that the caller may take bytes directly, and the stream carries on behind them:
    // the 'c' taken below is not read a second time.
    ByteSource* src = inputSource(in);
    EXPECT_EQ(buf.next, 2u);
    EXPECT_EQ(src->getByte(src->data), 'c');  // read directly, then through the stream again
    EXPECT_EQ(readChar(in), 0xE9);
    freeInputStream(in);
    // Freeing the stream settles the position once more: three letters and the two bytes of the
    // accented one make 5, and the unread 'z' stays in the buffer for whoever reads next.
    EXPECT_EQ(buf.next, 5u);
    bufferFree(&buf);

    // A missing FILE, or a source without its callbacks, is refused with a null stream, so there
    // is nothing to free here.
    EXPECT_EQ(newDocumentInputOverStdio(t.doc, nullptr, EncUtf8), nullptr);
    ByteSource incomplete{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(newDocumentInputOverSource(t.doc, &incomplete, EncUtf8), nullptr);
}


// ---- the platform converter ----

// The code points of a UTF-8 text.
Chars codePoints(const std::string& utf8) {
    // The expected text takes the same route as the input under test, so line ends, tabs and
    // control characters are treated alike on both sides. The comparison rests on the UTF-8
    // decoder, which has its own table above.
    TestDocument t;
    BufferInput b(t.doc, bytesOf(utf8), EncUtf8);
    return readAll(b.in);
}

// Every single-byte encoding a document may declare, read by its table: a run of ASCII
// longer than the sixteen bytes taken at once, characters of the encoding (the rows where
// the table differs from older tables of the code page among them), and a byte that is
// not a character of the encoding, where it has one: U+FFFD, with the byte in the message.
TEST(InputStreamTables, EverySingleByteEncoding) {
    struct Sample {
        const char* charset;
        const char* bytes;
        const char* text;
        uint8_t invalid;  // 0: every byte is a character
    };
    const Sample samples[] = {
        {"IBM866", "\x8F\xE0\xA8\xA2\xA5\xE2\xFF", "Привет\u00A0", 0},
        {"ISO-8859-2", "\xA3\xF3\x64\xBC\x85", "Łódź\u0085", 0},
        {"ISO-8859-3", "\xA1\x20\xF5", "Ħ ġ", 0xA5},
        {"ISO-8859-4", "\xC0\x20\xF3", "Ā ķ", 0},
        {"ISO-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2", "Привет", 0},
        {"ISO-8859-6", "\xE5\xD1\xCD\xC8\xC7", "مرحبا", 0xA1},
        {"ISO-8859-7", "\xC3\xE5\xE9\xDC\xA4", "Γειά€", 0xAE},
        {"ISO-8859-8", "\xF9\xEC\xE5\xED\xFD", "שלום\u200E", 0xBF},
        {"ISO-8859-8-I", "\xF9\xEC\xE5\xED", "שלום", 0xFB},
        {"ISO-8859-10", "\xAF\x20\xBB", "Ŋ ŧ", 0},
        {"ISO-8859-13", "\xD8\x20\xFE", "Ų ž", 0},
        {"ISO-8859-14", "\xA8\x20\xF0", "Ẁ ŵ", 0},
        {"ISO-8859-16", "\xAA\x20\xFE", "Ș ț", 0},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет", 0},
        {"KOI8-U", "\xF0\xD2\xC9\xD7\xA6\xD4\xAE\xBE", "ПривітўЎ", 0},
        {"windows-874", "\xCA\xC7\xD1\xCA\xB4\xD5\x80", "สวัสดี€", 0xDB},
        {"windows-1250", "\xA3\xF3\x64\x9F", "Łódź", 0x81},
        {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2\x88", "Привет€", 0x98},
        {"windows-1253", "\xC3\xE5\xE9\xDC", "Γειά", 0xAA},
        {"windows-1254", "\xD0\xFC\xFE", "Ğüş", 0x8D},
        {"windows-1255", "\xF9\xEC\xE5\xED\xE5\xCA", "שלוםו\u05BA", 0xD9},
        {"windows-1256", "\xE3\xD1\xCD\xC8\xC7\x81", "مرحباپ", 0},
        {"windows-1257", "\xC0\xE8", "Ąč", 0xA1},
        {"windows-1258", "\xD0\xF5\x6E\x61\xEC", "Đơna\u0301", 0x8A},
        {"x-mac-cyrillic", "\x8F\xF0\xE8\xE2\xE5\xF2\xFF", "Привет€", 0},
    };
    const std::string ascii = "<p class=\"a-long-class-name\">";
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.charset);
        TestDocument t;
        std::string bytes = ascii + sample.bytes, text = ascii + sample.text;
        if (sample.invalid) {
            bytes += char(sample.invalid);
            text += "\uFFFD";
        }
        BufferInput b(t.doc, bytesOf(bytes + "</p>"), EncUtf8);
        ASSERT_TRUE(convertInputFrom(b.in, sample.charset));
        EXPECT_STREQ(inputConversionName(b.in), sample.charset);
        t.doc->input = b.in;  // the message names the character set of the document's input
        EXPECT_EQ(readAll(b.in), codePoints(text + "</p>"));
        t.doc->input = nullptr;
        if (!sample.invalid) {
            t.expectMessages({});
            continue;
        }
        char message[80];
        snprintf(message, sizeof message, "replacing invalid %s bytes (char. code 0x%02X)", sample.charset, sample.invalid);
        ASSERT_EQ(t.texts.size(), 1u);
        EXPECT_EQ(t.texts[0], message);
        t.expectMessages({"INVALID_ENCODED_BYTES"});
    }
}

// A sample per multi-byte encoding, read through the converter, so that every one a
// document may declare is known to convert in this build.
TEST(InputStreamConversion, EveryConvertedEncoding) {
    struct Sample {
        const char* charset;
        const char* bytes;
        const char* text;
    };
    const Sample samples[] = {
        {"GBK", "\xD6\xD0\xCE\xC4", "中文"},
        {"gb18030", "\xD6\xD0\xCE\xC4\xA2\xE3", "中文€"},
        {"Big5", "\xA4\xA4\xA4\xE5", "中文"},
        {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC", "日本語"},
        {"ISO-2022-JP", "\x1B\x24\x42\x46\x7C\x4B\x5C\x38\x6C\x1B\x28\x42", "日本語"},
        {"Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
        {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어"},
    };
#ifdef _WIN32
    // Some systems (the emulator the tests run under) lack these two; a document that
    // declares one of them is read as it is and told so.
    const std::vector<std::string> mayLack = {"gb18030", "ISO-2022-JP"};
#else
    const std::vector<std::string> mayLack;
#endif
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.charset);
        TestDocument t;
        BufferInput b(t.doc, bytesOf(std::string("<p>") + sample.bytes + "</p>"), EncUtf8);
        if (!convertInputFrom(b.in, sample.charset)) {
            if (std::find(mayLack.begin(), mayLack.end(), sample.charset) == mayLack.end()) ADD_FAILURE() << "no converter";
            continue;
        }
        EXPECT_STREQ(inputConversionName(b.in), sample.charset);
        EXPECT_EQ(readAll(b.in), codePoints(std::string("<p>") + sample.text + "</p>"));
        t.expectMessages({});
    }
}

TEST(InputStreamConversion, InvalidBytesBecomeReplacementCharactersWhereTheyWere) {
    TestDocument t;
    // A valid pair, a byte EUC-KR never uses, a lead cut short by '<', a lead at the end.
    BufferInput b(t.doc, {0xB0, 0xA1, 0xFF, 'a', 0xC8, '<', 'b', 0xC8}, EncUtf8);
    ASSERT_TRUE(convertInputFrom(b.in, "EUC-KR"));
    t.doc->input = b.in;  // the message names the character set of the document's input
    std::vector<Positioned> got = readPositioned(b.in);
    t.doc->input = nullptr;
    std::vector<Positioned> want = {{0xAC00, 1, 1}, {0xFFFD, 1, 2}, {'a', 1, 3}, {0xFFFD, 1, 4},
                                    {'<', 1, 5},    {'b', 1, 6},    {0xFFFD, 1, 7}};
    EXPECT_TRUE(got == want);
    // Three texts must exist before they are indexed. The number shown is the offending byte
    // itself: 0xFF, then the lead 0xC8, whose following '<' is kept as a character at its own
    // column.
    ASSERT_EQ(t.texts.size(), 3u);
    EXPECT_EQ(t.texts[0], "replacing invalid EUC-KR bytes (char. code 0xFF)");
    EXPECT_EQ(t.texts[1], "replacing invalid EUC-KR bytes (char. code 0xC8)");
    t.expectMessages({"INVALID_ENCODED_BYTES", "INVALID_ENCODED_BYTES", "INVALID_ENCODED_BYTES"});
}

TEST(InputStreamConversion, UnknownCharacterSetChangesNothing) {
    TestDocument t;
    BufferInput b(t.doc, bytesOf("ab"), EncUtf8);
    // A refused name leaves the stream usable as it was: no conversion name is set and the text is
    // still read as UTF-8.
    EXPECT_FALSE(convertInputFrom(b.in, "no-such-charset"));
    EXPECT_EQ(inputConversionName(b.in), nullptr);
    EXPECT_EQ(readAll(b.in), (Chars{'a', 'b'}));
}

// Input larger than the converter's buffers, with characters, invalid bytes and line ends
// everywhere: every way of delivering it gives the same characters, positions and messages,
// also after the first bytes were looked at without being read.
TEST(InputStreamConversion, AllPathsAgree) {
    Bytes bytes;
    uint32_t x = 777;
    const Bytes pieces[] = {{0xC7, 0xD1}, {0xB1, 0xB9}, {0xFF}, {'<', 'p', '>'}, {'\r', '\n'}, {'\t'},
                            {0xC8, '<'}, {'a', 'b', ' '}, {0x00}};
    // The length may pass the mark by up to two bytes, since pieces of at most three bytes are
    // added whole. Nothing later depends on the exact size.
    while (bytes.size() < 200000) {
        x = x * 1103515245 + 12345;
        const Bytes& p = pieces[(x >> 16) % (sizeof pieces / sizeof pieces[0])];
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    TestDocument t;
    BufferInput whole(t.doc, bytes, EncUtf8);
    ASSERT_TRUE(convertInputFrom(whole.in, "EUC-KR"));
    Trace reference = decodeThrough(whole.in, t.doc, false);
    // Makes sure the input really provoked messages; if there were none, the message comparisons
    // below would prove nothing.
    ASSERT_GT(reference.messages, 0u);

    for (bool peekFirst : {false, true}) {
        for (size_t window : {size_t(0), size_t(1), size_t(7), size_t(100000)}) {
            SCOPED_TRACE(testing::Message() << "window " << window << (peekFirst ? ", peeked" : ""));
            VectorSource vs{bytes, 0, window};
            ByteSource src = vs.source();
            InputStream* in = newDocumentInputOverSource(t.doc, &src, EncUtf8);
            if (peekFirst) {
                const uint8_t* first = nullptr;
                // A source with a window of 0, 1 or 7 cannot lend 1024 bytes at once, so the
                // stream has to gather them itself. The converter installed next must begin with
                // those same bytes, or the first characters would be lost or doubled.
                ASSERT_EQ(peekInputBytes(in, 1024, &first), 1024u);
                EXPECT_EQ(memcmp(first, bytes.data(), 1024), 0);
            }
            ASSERT_TRUE(convertInputFrom(in, "EUC-KR"));
            Trace got = decodeThrough(in, t.doc, window == 7);
            freeInputStream(in);
            EXPECT_TRUE(got.chars == reference.chars);
            EXPECT_EQ(got.messages, reference.messages);
            EXPECT_EQ(vs.pos, bytes.size());
        }
    }

    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    InputStream* in = newDocumentInputOverStdio(t.doc, f, EncUtf8);
    const uint8_t* first = nullptr;
    // The same order as above, peek and then convert, over a file: the bytes already looked at
    // must still reach the converter.
    EXPECT_EQ(peekInputBytes(in, 1024, &first), 1024u);
    ASSERT_TRUE(convertInputFrom(in, "EUC-KR"));
    Trace viaStdio = decodeThrough(in, t.doc, true);
    freeInputStream(in);
    fclose(f);
    EXPECT_TRUE(viaStdio.chars == reference.chars);
}

// Input larger than the decoded window, with characters, bytes that are not characters,
// the bytes a built-in encoding reports, line ends and ASCII runs everywhere, in a table
// encoding and in built-in ones: every way of delivering it gives the same characters,
// positions and messages, and the source is told of every byte.
TEST(InputStreamTables, AllPathsAgree) {
    Bytes bytes;
    uint32_t x = 4321;
    const Bytes pieces[] = {{0xC1, 0xE2}, {0xAA}, {0xFF}, {0x80}, {0x93}, {0x81}, {'<', 'p', '>'}, {'\r', '\n'},
                            {'\r'}, {'\t'}, {0x00}, Bytes(24, 'x'), {'a', 'b', ' '}, {0xE9, 0xF4, 0xD3}};
    while (bytes.size() < 200000) {
        x = x * 1103515245 + 12345;
        const Bytes& p = pieces[(x >> 16) % (sizeof pieces / sizeof pieces[0])];
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    struct Reading {
        const char* charset;  // read by the table of a declared encoding, or nothing
        CharEncoding enc;
    };
    for (const Reading& r : {Reading{"windows-1253", EncUtf8}, Reading{nullptr, EncLatin1}, Reading{nullptr, EncMac}}) {
        SCOPED_TRACE(r.charset ? r.charset : encodingShortName(r.enc));
        auto open = [&](InputStream* in) {
            if (r.charset) {
                ASSERT_TRUE(convertInputFrom(in, r.charset));
            }
        };
        TestDocument t;
        BufferInput whole(t.doc, bytes, r.enc);
        open(whole.in);
        Trace reference = decodeThrough(whole.in, t.doc, false);
        ASSERT_GT(reference.chars.size(), 100000u);
        BufferInput runs(t.doc, bytes, r.enc);
        open(runs.in);
        Trace viaRuns = decodeThrough(runs.in, t.doc, true, nullptr, nullptr, true);
        EXPECT_TRUE(viaRuns.chars == reference.chars) << "text runs";
        EXPECT_EQ(viaRuns.messages, reference.messages);

        for (bool peekFirst : {false, true}) {
            for (size_t window : {size_t(0), size_t(1), size_t(7), size_t(100000)}) {
                SCOPED_TRACE(testing::Message() << "window " << window << (peekFirst ? ", peeked" : ""));
                VectorSource vs{bytes, 0, window};
                ByteSource src = vs.source();
                InputStream* in = newDocumentInputOverSource(t.doc, &src, r.enc);
                if (peekFirst) {
                    const uint8_t* first = nullptr;
                    ASSERT_EQ(peekInputBytes(in, 1024, &first), 1024u);
                }
                open(in);
                Trace got = decodeThrough(in, t.doc, window == 7);
                freeInputStream(in);
                EXPECT_TRUE(got.chars == reference.chars);
                EXPECT_EQ(got.messages, reference.messages);
                EXPECT_EQ(vs.pos, bytes.size());
            }
        }
    }
}

// Reading the source directly in the middle of a table's window, then the stream again:
// the source knows exactly how far the stream read.
TEST(InputStreamTables, SourceIsUpToDateInTheMiddleOfAWindow) {
    TestDocument t;
    Buffer buf;
    bufferInit(&buf, t.doc->allocator);
    bufferAppend(&buf, "ab\xC7\xE1\xE3z", 6);
    InputStream* in = newDocumentInputOverBuffer(t.doc, &buf, EncUtf8);
    ASSERT_TRUE(convertInputFrom(in, "windows-1256"));
    EXPECT_EQ(readChar(in), 'a');
    EXPECT_EQ(readChar(in), 'b');
    EXPECT_EQ(readChar(in), 0x0627);
    ByteSource* src = inputSource(in);
    EXPECT_EQ(buf.next, 3u);
    EXPECT_EQ(src->getByte(src->data), 0xE1);  // read directly, then through the stream again
    EXPECT_EQ(readChar(in), 0x0645);
    EXPECT_EQ(readChar(in), 'z');
    freeInputStream(in);
    EXPECT_EQ(buf.next, 6u);
    bufferFree(&buf);
}

TEST(InputStreamPeek, LooksWithoutReading) {
    TestDocument t;
    for (size_t window : {size_t(0), size_t(2), size_t(64)}) {
        SCOPED_TRACE(window);
        // With no window or one of 2 the peeked bytes have to be collected, while 64 covers the
        // whole text of 20 bytes at once.
        VectorSource vs{bytesOf("<meta charset=x>text"), 0, window};
        ByteSource src = vs.source();
        InputStream* in = newDocumentInputOverSource(t.doc, &src, EncUtf8);
        const uint8_t* bytes = nullptr;
        EXPECT_EQ(peekInputBytes(in, 5, &bytes), 5u);
        EXPECT_EQ(memcmp(bytes, "<meta", 5), 0);
        // A second, longer peek starts again at the same first byte, since the first one consumed
        // nothing. The full text read afterwards confirms this.
        EXPECT_EQ(peekInputBytes(in, 100, &bytes), 20u);  // the input ends sooner
        EXPECT_EQ(readAll(in), codePoints("<meta charset=x>text"));
        freeInputStream(in);
        EXPECT_EQ(vs.pos, 20u);
    }
}

}  // namespace
}  // namespace vesk
