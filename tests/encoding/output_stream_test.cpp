// The output stream: encoding per encoding and newline style, byte-order marks, message
// text, block hand-over to sinks and stdio streams, and round trips with the input stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "encoding/input_stream.h"
#include "encoding/output_stream.h"
#include "encoding/utf.h"
#include "messages/document_streams.h"
#include "tree/document_record.h"
#include "vesk/document.h"

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;
using Chars = std::vector<uint32_t>;

// Runs the characters through a stream over a fresh buffer and returns the bytes that arrive. The
// mark, if asked for, goes in before the first character. Most encoding tests here take their
// expected or actual bytes from this helper.
Bytes written(CharEncoding enc, NewlineStyle nl, const Chars& chars, bool bom = false) {
    Buffer buf;
    bufferInit(&buf, defaultAllocator());
    OutputStream* out = newOutputStreamOverBuffer(nullptr, &buf, enc, nl);
    if (bom) putByteOrderMark(out);
    putChars(out, chars.data(), chars.size());
    // The stream is freed before the buffer is read: no flush is called, so bytes still held by
    // the stream reach the buffer only through this call.
    freeOutputStream(out);
    Bytes result(buf.bytes, buf.bytes + buf.size);
    bufferFree(&buf);
    return result;
}

// One row of the encode table: the characters put in and the exact bytes expected out. The text in
// what labels a failing row through SCOPED_TRACE.
struct EncodeCase {
    const char* what;
    CharEncoding enc;
    NewlineStyle nl;
    Chars chars;
    Bytes bytes;
};

// A character that an encoding can't carry is either dropped or cut to its low 8 bits, depending
// on the encoding: 0x20AC leaves Latin-1 as 0xAC and 0x0141 leaves Latin-0 as 0x41, but
// Windows-1252 drops 0x2603 and 0x81. For UTF-16, 0x1F600 less 0x10000 is 0xF600, whose top ten
// bits give 0xD83D and low ten 0xDE00. Big5 and Shift-JIS take the two-byte code itself as the
// character, high byte first. In ISO-2022 two-byte mode 0xC2 becomes 0x42, and after the escape
// back, 'A' is untouched.
const EncodeCase kEncodeCases[] = {
    {"utf8", EncUtf8, NewlineLF, {'a', 0xE9, 0x20AC, 0x1F600, 0x10FFFF},
     {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}},
    {"utf8 refuses noncharacters and out of range", EncUtf8, NewlineLF, {0xFFFE, 0xFFFF, 0x110000, 'x'}, {'x'}},
    {"utf8 surrogate value", EncUtf8, NewlineLF, {0xD800}, {0xED, 0xA0, 0x80}},
    {"utf16le CRLF", EncUtf16le, NewlineCRLF, {'A', '\n'}, {0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}},
    {"utf16be pair", EncUtf16be, NewlineLF, {0x1F600, 0xE9}, {0xD8, 0x3D, 0xDE, 0x00, 0x00, 0xE9}},
    {"utf16 is big-endian", EncUtf16, NewlineLF, {0x20AC}, {0x20, 0xAC}},
    {"utf16 refuses what has no pair", EncUtf16le, NewlineLF, {0x110000, 0x1FFFE, 'a'}, {'a', 0x00}},
    {"latin0", EncLatin0, NewlineLF, {0x20AC, 0xE9, 0x0160, 0x0178, 0x0141}, {0xA4, 0xE9, 0xA6, 0xBE, 0x41}},
    {"latin1 low 8 bits", EncLatin1, NewlineLF, {0xE9, 0x20AC}, {0xE9, 0xAC}},
    {"ascii low 8 bits", EncAscii, NewlineLF, {'a', 0xE9}, {'a', 0xE9}},
    {"raw", EncRaw, NewlineLF, {0x93}, {0x93}},
    {"win1252", EncWin1252, NewlineLF, {0x2122, 0x0081, 0xE9, 0x20AC, 0x2603}, {0x99, 0xE9, 0x80}},
    {"mac", EncMac, NewlineLF, {0xC4, 0x20AC, 0xF8FF, 0x02C7, 'A', 0xA4}, {0x80, 0xDB, 0xF0, 0xFF, 'A'}},
    {"ibm858", EncIbm858, NewlineLF, {0xC7, 0x20AC, 0x2591, 0xA0, 0x2603}, {0x80, 0xD5, 0xB0, 0xFF}},
    {"big5", EncBig5, NewlineLF, {0xA440, 'A'}, {0xA4, 0x40, 'A'}},
    {"shiftjis", EncShiftjis, NewlineLF, {0xB1, 0x82A0, 'A'}, {0xB1, 0x82, 0xA0, 'A'}},
    {"iso2022 clears bit 7 in two-byte mode", EncIso2022, NewlineLF,
     {27, '$', 0xC2, 0xA4, 0xA2, 27, '(', 'B', 'A'}, {27, '$', 'B', 0x24, 0x22, 27, '(', 'B', 'A'}},
    {"CR newline", EncUtf8, NewlineCR, {'a', '\n', 'b'}, {'a', 0x0D, 'b'}},
    {"CRLF newline", EncLatin1, NewlineCRLF, {'\n', '\n'}, {0x0D, 0x0A, 0x0D, 0x0A}},
    {"LF newline", EncUtf8, NewlineLF, {'\n'}, {0x0A}},
};

TEST(OutputStreamEncode, Table) {
    for (const EncodeCase& c : kEncodeCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written(c.enc, c.nl, c.chars), c.bytes);
    }
}

// A line as the printer's line buffer holds it (extended UTF-8) leaves as its characters
// would one by one, whatever the runs of plain bytes around the one that is not: at every
// place in lines of every length about the sixteen-byte and eight-byte steps, and in a line
// longer than a block.
TEST(OutputStreamEncode, LinesLeaveAsTheirCharactersWould) {
    // Encodes the characters into one line of extended UTF-8 and hands it over in a single call,
    // where written passes the same characters as an array. Equal results mean the line path
    // converts, drops and translates newlines just as the character path does.
    auto viaLine = [](CharEncoding enc, NewlineStyle nl, const Chars& chars) {
        Bytes line;
        for (uint32_t c : chars) {
            uint8_t form[MaxExtendedUtf8];
            // putExtendedUtf8 returns the end of what it wrote, so the pair of pointers spans
            // exactly the bytes of this character.
            line.insert(line.end(), form, putExtendedUtf8(form, c));
        }
        Buffer buf;
        bufferInit(&buf, defaultAllocator());
        OutputStream* out = newOutputStreamOverBuffer(nullptr, &buf, enc, nl);
        putCharsUtf8(out, line.data(), line.size());
        freeOutputStream(out);
        Bytes result(buf.bytes, buf.bytes + buf.size);
        bufferFree(&buf);
        return result;
    };
    // These cover the ways a character can interrupt a plain run: a newline to translate, forms of
    // two, three and four bytes, values that UTF-8 output drops (0xFFFE, 0x110000), a surrogate
    // that it writes, and 0x7F, the last one-byte value.
    const uint32_t odd[] = {'\n', 0xE9, 0x20AC, 0x1F600, 0xFFFE, 0x110000, 0xD800, 0x7F};
    const std::pair<CharEncoding, NewlineStyle> outputs[] = {
        {EncUtf8, NewlineLF}, {EncUtf8, NewlineCRLF}, {EncLatin1, NewlineLF}, {EncAscii, NewlineCR},
        {EncWin1252, NewlineLF}, {EncUtf16le, NewlineLF}};
    for (auto [enc, nl] : outputs)
        for (uint32_t c : odd)
            for (size_t length = 0; length <= 40; ++length)
                for (size_t at = 0; at <= length; ++at) {
                    Chars chars;
                    // The odd character replaces the letter at index at. When at equals length
                    // nothing is replaced and the next line appends it instead, so length 0 still
                    // tests it alone.
                    for (size_t i = 0; i < length; ++i) chars.push_back(i == at ? c : 'a' + i % 26);
                    if (at == length) chars.push_back(c);
                    chars.push_back(0xE9);  // a second one, after a run
                    // An assertion rather than an expectation, so the first mismatch ends the test
                    // instead of repeating through some forty thousand combinations.
                    ASSERT_EQ(viaLine(enc, nl, chars), written(enc, nl, chars))
                        << "encoding " << enc << ", character " << c << ", line " << length << ", at " << at;
                }
    Chars longLine;
    // Every thousandth character is a three-byte one, so the long plain runs are broken at places
    // unrelated to the block size.
    for (size_t i = 0; i < 3 * OutputBlockSize; ++i) longLine.push_back(i % 1000 == 999 ? 0x20AC : i % 7 == 6 ? ' ' : 'x');
    EXPECT_EQ(viaLine(EncUtf8, NewlineLF, longLine), written(EncUtf8, NewlineLF, longLine));
}

TEST(OutputStreamEncode, ByteOrderMark) {
    EXPECT_EQ(written(EncUtf8, NewlineLF, {'a'}, true), (Bytes{0xEF, 0xBB, 0xBF, 'a'}));
    EXPECT_EQ(written(EncUtf16le, NewlineLF, {}, true), (Bytes{0xFF, 0xFE}));
    EXPECT_EQ(written(EncUtf16be, NewlineLF, {}, true), (Bytes{0xFE, 0xFF}));
    // Plain UTF-16 gets the big-endian mark, in keeping with the byte order the encode table
    // expects of it.
    EXPECT_EQ(written(EncUtf16, NewlineLF, {}, true), (Bytes{0xFE, 0xFF}));
    // Asking for a mark in an encoding that has none must write nothing at all.
    for (CharEncoding none : {EncLatin1, EncAscii, EncWin1252, EncRaw, EncBig5})
        EXPECT_EQ(written(none, NewlineLF, {}, true), Bytes{}) << none;
}

TEST(OutputStreamMessages, TextUnchangedButLineEndsConverted) {
    Buffer buf;
    bufferInit(&buf, defaultAllocator());
    OutputStream* out = newOutputStreamOverBuffer(nullptr, &buf, EncAscii, NewlineCRLF);
    // The two bytes of the accented letter must come out as they went in although the stream is
    // ASCII: message text is passed on as bytes, and only its line ends are rewritten.
    const char text[] = "caf\xC3\xA9\nline 2\n";
    putMessageText(out, text, sizeof text - 1);
    putMessageText(out, "x", 1);
    freeOutputStream(out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.bytes), buf.size), "caf\xC3\xA9\r\nline 2\r\nx");
    bufferFree(&buf);
}

// A sink that records each hand-over.
struct RecordingSink {
    std::string bytes;
    int blocks = 0;
    int singles = 0;
    // Single bytes and blocks are counted apart, so a test can tell which of the two callbacks the
    // stream used.
    static void one(void* d, uint8_t b) {
        auto* s = static_cast<RecordingSink*>(d);
        s->bytes += char(b);
        ++s->singles;
    }
    static void many(void* d, const uint8_t* b, size_t n) {
        auto* s = static_cast<RecordingSink*>(d);
        s->bytes.append(reinterpret_cast<const char*>(b), n);
        ++s->blocks;
    }
};

TEST(OutputStreamSinks, BytesGoOutInBlocks) {
    RecordingSink rec;
    ByteSink sink{&rec, RecordingSink::one, RecordingSink::many};
    OutputStream* out = newOutputStreamOverSink(nullptr, &sink, EncUtf8, NewlineLF);
    EXPECT_EQ(outputSinkKind(out), OutputToSink);
    std::string expected;
    // Each round adds one byte and then three, 200000 in all, so the three-byte characters fall at
    // varying distances from the end of a block.
    for (int i = 0; i < 50000; ++i) {
        putChar(out, 'a' + i % 26);
        putChar(out, 0x20AC);
        expected += char('a' + i % 26);
        expected += "\xE2\x82\xAC";
    }
    EXPECT_LT(rec.bytes.size(), expected.size());  // not everything is out before the flush
    const std::string longText(OutputBlockSize + 4000, 'm');  // larger than a block: passed straight through
    putMessageText(out, longText.data(), longText.size());
    expected += longText;
    flushOutputStream(out);
    EXPECT_EQ(rec.bytes, expected);
    // With a block callback present, the single-byte one must stay unused.
    EXPECT_EQ(rec.singles, 0);
    // Full blocks account for the quotient; the allowance of three leaves room for short ones,
    // such as the remainder pushed out by the flush.
    EXPECT_LE(rec.blocks, int(expected.size() / OutputBlockSize) + 3);
    freeOutputStream(out);

    // A sink without a block write still receives every byte.
    RecordingSink plain;
    ByteSink byteSink{&plain, RecordingSink::one, nullptr};
    out = newOutputStreamOverSink(nullptr, &byteSink, EncLatin1, NewlineCRLF);
    putChar(out, 0xE9);
    putChar(out, '\n');
    freeOutputStream(out);
    EXPECT_EQ(plain.bytes, "\xE9\r\n");
    // A null sink yields no stream, so callers have to check the result.
    EXPECT_EQ(newOutputStreamOverSink(nullptr, nullptr, EncUtf8, NewlineLF), nullptr);
}

// A stream over rooms writes where its owner says, room after room of any size, and hands
// back exactly what a stream with a block of its own would have written.
TEST(OutputStreamSinks, RoomsHoldWhatABlockWould) {
    struct Owner {
        std::vector<std::vector<uint8_t>> rooms;
        std::string bytes;
        bool closed = false;
        // Called when the stream needs a room or is finished. A non-null room is the one being
        // handed back, with written bytes in use; a null size marks the last call, which collects
        // but supplies nothing.
        static uint8_t* next(void* data, uint8_t* room, size_t written, size_t* size) {
            auto* o = static_cast<Owner*>(data);
            if (room) o->bytes.append(reinterpret_cast<const char*>(room), written);
            if (!size) {
                o->closed = true;
                return nullptr;
            }
            // Sizes run from MinOutputRoom to 49 bytes more and then start again, so room ends
            // fall at shifting places in the text. Earlier rooms are kept, and growth of the outer
            // vector moves the inner ones without moving their storage, so pointers given out stay
            // valid.
            o->rooms.emplace_back(MinOutputRoom + o->rooms.size() % 50);
            *size = o->rooms.back().size();
            return o->rooms.back().data();
        }
    };
    auto writeAll = [](OutputStream* out) {
        const std::string text(3 * OutputBlockSize, 'm');
        for (int i = 0; i < 2000; ++i) {
            putChar(out, 'a' + i % 26);
            putChar(out, i % 7 ? 0x20AC : '\n');
        }
        putMessageText(out, text.data(), text.size());
        const uint8_t line[] = "caf\xC3\xA9 au lait\n";
        putCharsUtf8(out, line, sizeof line - 1);
        flushOutputStream(out);
        // Written after the flush, so it arrives only if freeing the stream hands over the last,
        // partly filled room.
        putChar(out, 'z');
    };
    for (CharEncoding enc : {EncUtf8, EncLatin1, EncUtf16le}) {
        Owner owner;
        OutputRooms rooms{&owner, Owner::next};
        OutputStream* out = newOutputStreamOverRooms(nullptr, &rooms, enc, NewlineCRLF);
        ASSERT_EQ(outputSinkKind(out), OutputToRooms);
        writeAll(out);
        freeOutputStream(out);
        EXPECT_TRUE(owner.closed);

        Buffer buf;
        bufferInit(&buf, defaultAllocator());
        out = newOutputStreamOverBuffer(nullptr, &buf, enc, NewlineCRLF);
        writeAll(out);
        freeOutputStream(out);
        EXPECT_EQ(owner.bytes, std::string(reinterpret_cast<char*>(buf.bytes), buf.size)) << enc;
        bufferFree(&buf);
    }
}

// Reads the whole file from its start. The rewind is also what allows reading after writing on the
// same stdio stream.
std::string fileContents(FILE* f) {
    rewind(f);
    std::string s;
    // The int keeps a 0xFF byte distinct from EOF.
    for (int c; (c = fgetc(f)) != EOF;) s += char(c);
    return s;
}

TEST(OutputStreamSinks, StdioStreamKeepsOrderWithDirectWritesAfterFlush) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    OutputStream* out = newOutputStreamOverStdio(nullptr, f, EncUtf8, NewlineCRLF);
    EXPECT_EQ(outputFile(out), f);
    putChar(out, 'a');
    putChar(out, '\n');
    // Without this flush the first three bytes could still be in the stream when the direct write
    // happens, and would land after it.
    flushOutputStream(out);
    fputs("direct", f);
    putChar(out, 0xE9);
    // Delivers the pending character but leaves the file open, since the test still reads it and
    // closes it itself.
    freeOutputStreamKeepFile(out);
    EXPECT_EQ(fileContents(f), "a\r\ndirect\xC3\xA9");
    fclose(f);
}

TEST(OutputStreamSinks, StandardErrorStream) {
    OutputStream* err = standardErrorStream();
    EXPECT_EQ(err, standardErrorStream());
    EXPECT_EQ(outputEncoding(err), EncAscii);
    EXPECT_EQ(outputSinkKind(err), OutputToStdio);
    EXPECT_EQ(outputFile(err), stderr);
    EXPECT_EQ(outputNewline(err), NewlineLF);  // a text stream where the platform wants CRLF
    freeOutputStream(err);  // never released or closed
    EXPECT_EQ(standardErrorStream(), err);
    EXPECT_NE(fileno(stderr), -1);
}

// What the input stream decodes, the output stream writes back byte for byte, for every
// encoding that can carry the text.
TEST(OutputStreamRoundTrip, DecodeThenEncode) {
    std::ifstream file(std::string(VESK_CORPUS_DIR) + "/pages/wikipedia.html", std::ios::binary);
    std::stringstream ss;
    ss << file.rdbuf();
    const std::string page = ss.str();
    // An empty string stands for both an unreadable and an empty file.
    if (page.empty()) GTEST_SKIP() << "the shared corpus is absent";
    struct RoundTrip {
        CharEncoding enc;
        Bytes bytes;
    };
    const RoundTrip cases[] = {
        {EncUtf8, Bytes(page.begin(), page.end())},
        {EncUtf16le, written(EncUtf16le, NewlineLF, {'a', 0x1F600, '\n', 0xE9})},
        {EncUtf16be, written(EncUtf16be, NewlineLF, {0x10FFFD, 0x20AC})},
        {EncMac, {0x41, 0x80, 0xDB, 0xF0, 0xFF}},
        {EncIbm858, {0x80, 0xB0, 0xD5, 0xFF}},
        {EncWin1252, {0x80, 0x93, 0x9F, 0xE9}},
        {EncLatin0, {0xA4, 0xBC, 0xE9}},
        {EncBig5, {0xA4, 0x40, 0x41}},
        {EncShiftjis, {0xB1, 0x82, 0xA0}},
        {EncIso2022, {27, '$', 'B', 0x24, 0x22, 27, '(', 'B', 'A'}},
    };
    Document* doc = createDocument();
    // The page must come back byte for byte, so tabs have to pass through as they are.
    doc->options[OptKeepTabs].v = 1;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.enc);
        Buffer in;
        bufferInit(&in, doc->allocator);
        bufferAppend(&in, c.bytes.data(), uint32_t(c.bytes.size()));
        InputStream* is = newDocumentInputOverBuffer(doc, &in, c.enc);
        Buffer out;
        bufferInit(&out, doc->allocator);
        OutputStream* os = newOutputStreamOverBuffer(streamAllocator(doc), &out, c.enc, NewlineLF);
        // The result stays an int until it has been compared with EndOfStream; only real
        // characters are converted to unsigned.
        for (int ch; (ch = readChar(is)) != EndOfStream;) putChar(os, uint32_t(ch));
        freeOutputStream(os);
        freeInputStream(is);
        // Compared as a plain truth value, so a mismatch doesn't print the whole page.
        EXPECT_TRUE(Bytes(out.bytes, out.bytes + out.size) == c.bytes);
        // Equal bytes alone aren't enough: the input must also have been decoded without a
        // warning.
        EXPECT_EQ(doc->counters.warnings, 0u);
        bufferFree(&in);
        bufferFree(&out);
    }
    // Released last, because the buffers and the output stream take their memory through the
    // document.
    releaseDocument(doc);
}

}  // namespace
}  // namespace vesk
