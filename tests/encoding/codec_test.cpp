// UTF-8 and UTF-16 primitives, the encoding name table and the code pages.
#include <gtest/gtest.h>

#include <vector>

#include "core/byte_io.h"
#include "encoding/code_pages.h"
#include "encoding/encoding_names.h"
#include "encoding/utf.h"

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;

// The rows serve both the memory and the source decoder. A failed decode still sets both results:
// C3 28 leaves the lead's bits, 0x03, and count 1, and E2 82 41 leaves 2 * 64 + 2 = 0x82 and count
// 2.
struct DecodeCase {
    const char* what;
    Bytes bytes;
    bool ok;
    uint32_t value;  // on failure: what was accumulated
    int count;       // bytes the sequence occupies (memory form)
};

// A refused sequence can still be complete: C1 BF adds up to 0x7F and takes both bytes, but is too
// long for that value. A broken one counts only the bytes before the break, so decoding can go on
// at the byte that broke it.
const DecodeCase kDecodeCases[] = {
    {"ascii", {0x41}, true, 0x41, 1},
    {"two bytes", {0xC3, 0xA9}, true, 0xE9, 2},
    {"euro", {0xE2, 0x82, 0xAC}, true, 0x20AC, 3},
    {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, true, 0x1F600, 4},
    {"largest", {0xF4, 0x8F, 0xBF, 0xBF}, true, 0x10FFFF, 4},
    {"smallest three-byte", {0xE0, 0xA0, 0x80}, true, 0x800, 3},
    {"encoded surrogate accepted", {0xED, 0xA0, 0x80}, true, 0xD800, 3},
    {"U+FFFD itself", {0xEF, 0xBF, 0xBD}, true, 0xFFFD, 3},
    {"U+FFFE refused", {0xEF, 0xBF, 0xBE}, false, 0xFFFE, 3},
    {"U+FFFF refused", {0xEF, 0xBF, 0xBF}, false, 0xFFFF, 3},
    {"over-long NUL", {0xC0, 0x80}, false, 0, 2},
    {"over-long C1", {0xC1, 0xBF}, false, 0x7F, 2},
    {"over-long three-byte", {0xE0, 0x80, 0x80}, false, 0, 3},
    {"over-long four-byte", {0xF0, 0x8F, 0xBF, 0xBF}, false, 0xFFFF, 4},
    {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, false, 0x110000, 4},
    {"lead F5", {0xF5, 0x80, 0x80, 0x80}, false, 0x140000, 4},
    {"five-byte form", {0xF8, 0x88, 0x80, 0x80, 0x80}, false, 0x200000, 5},
    {"six-byte form", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, false, 0x4000000, 6},
    {"stray continuation", {0x80}, false, 0x80, 1},
    {"FE", {0xFE}, false, 0xFE, 1},
    {"broken by ASCII", {0xC3, 0x28}, false, 0x03, 1},
    {"broken after two", {0xE2, 0x82, 0x41}, false, 0x82, 2},
    {"broken by a new lead", {0xE2, 0xC3, 0xA9}, false, 0x02, 1},
    {"truncated", {0xE2, 0x82}, false, 0x82, 2},
    {"stopped by NUL", {0xE2, 0x00, 0x80}, false, 0x02, 1},
};

TEST(Utf8Decode, FromMemory) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.what);
        // Starting values that no row expects, so a result the decoder forgot to set is noticed.
        uint32_t value = 0xDEAD;
        int count = -1;
        // The size alone ends the "truncated" row, which has no zero byte after it.
        EXPECT_EQ(decodeUtf8(c.bytes.data(), c.bytes.size(), &value, &count), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(count, c.count);
    }
}

// The source form consumes the same bytes and gives back the byte that broke a
// sequence, so the next read sees it.
TEST(Utf8Decode, FromSourceGivesBackTheBreakingByte) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.what);
        Buffer buf;
        bufferInit(&buf, defaultAllocator());
        bufferAppend(&buf, c.bytes.data(), uint32_t(c.bytes.size()));
        ByteSource src;
        makeBufferSource(&src, &buf);
        uint32_t value = 0;
        int count = 0;
        // The caller takes the first byte and hands it over. The decoder fetches only the bytes
        // that follow.
        int lead = src.getByte(src.data);
        EXPECT_EQ(decodeUtf8FromSource(lead, &src, &value, &count), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(count, c.count);
        // The read position proves the giving back: for C3 28 both bytes are fetched, but the
        // position has to end at 1.
        EXPECT_EQ(buf.next, uint32_t(c.count));
        bufferFree(&buf);
    }
    uint32_t value = 0;
    int count = 0;
    // The end of the stream passes through as a success with its own value, and the source is not
    // touched, so null is allowed here.
    EXPECT_TRUE(decodeUtf8FromSource(EndOfStream, nullptr, &value, &count));
    EXPECT_EQ(int(value), EndOfStream);
}

TEST(Utf8Decode, DecodeOneAdvancesPastWhatItUsed) {
    // There is no length argument, so the closing zero byte is what stops the decoder.
    const uint8_t text[] = {0xE2, 0x82, 0xAC, 0xC3, 0x28, 0xE2, 0x82, 0};
    uint32_t c;
    // The answer is the number of bytes beyond the first: 2 for a three-byte character, so a
    // caller moves on by one more than the answer.
    EXPECT_EQ(decodeOneUtf8(text, &c), 2);
    EXPECT_EQ(c, 0x20ACu);
    EXPECT_EQ(decodeOneUtf8(text + 3, &c), 0);  // "(" is the next character, not skipped
    EXPECT_EQ(c, ReplacementChar);
    // Steps over 0x82 only. One more step from there lands on the zero byte at index 7, where a
    // loop over the text can stop.
    EXPECT_EQ(decodeOneUtf8(text + 5, &c), 1);  // the terminating NUL is never stepped over
    EXPECT_EQ(c, ReplacementChar);
}

// The same bytes are expected in the array and in the sink, and an empty list stands for a refusal
// in both.
struct EncodeCase {
    uint32_t value;
    Bytes bytes;  // empty: refused
};

TEST(Utf8Encode, Table) {
    // The values sit on both sides of each change of length, such as 0x7F and 0x80. Surrogates are
    // encoded, as the decoder accepts them, while 0xFFFE and 0xFFFF are refused.
    const EncodeCase cases[] = {
        {0x00, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0x20AC, {0xE2, 0x82, 0xAC}},
        {0xD800, {0xED, 0xA0, 0x80}},
        {0xFFFD, {0xEF, 0xBF, 0xBD}},
        {0xFFFE, {}},
        {0xFFFF, {}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, {}},
        {0xFFFFFFFF, {}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.value);
        Buffer buf;
        bufferInit(&buf, defaultAllocator());
        ByteSink sink;
        makeBufferSink(&sink, &buf);
        uint8_t out[4] = {};
        int count = -1;
        EXPECT_EQ(encodeUtf8(c.value, out, &count, &sink), !c.bytes.empty());
        // Guards against a count that is not positive after a refusal, which would put the end of
        // the range before its start.
        EXPECT_EQ(Bytes(out, out + (count > 0 ? count : 0)), c.bytes);
        EXPECT_EQ(Bytes(buf.bytes, buf.bytes + buf.size), c.bytes);  // nothing on failure
        bufferFree(&buf);
    }
}

TEST(Utf8Encode, AppendWritesReplacementForRefusedValues) {
    uint8_t out[8];
    // Returns the position after the last byte written, so calls can be chained and the difference
    // is the length.
    EXPECT_EQ(appendUtf8(out, 0xE9) - out, 2);
    // A refused value still takes room, three bytes for the replacement character, so callers must
    // allow for it.
    uint8_t* end = appendUtf8(out, 0x110000);
    EXPECT_EQ(Bytes(out, end), (Bytes{0xEF, 0xBF, 0xBD}));
    Buffer buf;
    bufferInit(&buf, defaultAllocator());
    // The buffer form replaces in the same way, and the next character follows directly.
    bufferAppendUtf8(&buf, 0xFFFF);
    bufferAppendUtf8(&buf, 'a');
    EXPECT_EQ(Bytes(buf.bytes, buf.bytes + buf.size), (Bytes{0xEF, 0xBF, 0xBD, 'a'}));
    bufferFree(&buf);
}

TEST(Surrogates, SplitAndCombineAreInverse) {
    uint32_t lead = 0, trail = 0;
    // Subtracting 0x10000 leaves 0xF600. Its upper ten bits, 0x3D, give the lead 0xD83D, and the
    // lower ten, 0x200, give the trail 0xDE00.
    ASSERT_TRUE(splitSurrogates(0x1F600, &lead, &trail));
    EXPECT_EQ(lead, 0xD83Du);
    EXPECT_EQ(trail, 0xDE00u);
    EXPECT_EQ(combineSurrogates(lead, trail), 0x1F600u);
    ASSERT_TRUE(splitSurrogates(0x10FFFD, &lead, &trail));
    EXPECT_EQ(combineSurrogates(lead, trail), 0x10FFFDu);
    // Refused for different reasons: 0x41 and 0xFFFF lie below the range that needs a pair,
    // 0x110000 lies above Unicode, and 0x1FFFE and 0x10FFFF are noncharacters.
    for (uint32_t refused : {0xFFFFu, 0x1FFFEu, 0x10FFFFu, 0x110000u, 0x41u}) {
        // A marker that shows whether a refusal leaves the lead untouched.
        lead = trail = 7;
        EXPECT_FALSE(splitSurrogates(refused, &lead, &trail)) << refused;
        EXPECT_EQ(lead, 7u);
    }
    // The four values are the edges: the last lead, the first trail as seen by both tests, and the
    // first value past the trails.
    EXPECT_TRUE(isLeadSurrogate(0xDBFF));
    EXPECT_FALSE(isLeadSurrogate(0xDC00));
    EXPECT_TRUE(isTrailSurrogate(0xDC00));
    EXPECT_FALSE(isTrailSurrogate(0xE000));
}

TEST(EncodingNames, Lookups) {
    // Short names match without regard to case.
    EXPECT_EQ(encodingByShortName("UTF8"), EncUtf8);
    EXPECT_EQ(encodingByShortName("Latin0"), EncLatin0);
    EXPECT_EQ(encodingByShortName("shiftjis"), EncShiftjis);
    EXPECT_EQ(encodingByShortName("raw"), EncRaw);
    EXPECT_EQ(encodingByShortName("utf-8"), -1);  // charset names are not short names
    EXPECT_EQ(encodingByShortName(""), -1);
    EXPECT_EQ(encodingByShortName(nullptr), -1);
    EXPECT_STREQ(encodingCharsetName(EncLatin0), "iso-8859-15");
    EXPECT_STREQ(encodingCharsetName(EncIbm858), "ibm00858");
    // The charset name does not tell the byte order, so it cannot stand in for the encoding's id.
    EXPECT_STREQ(encodingCharsetName(EncUtf16le), "utf-16");
    EXPECT_EQ(encodingCharsetName(EncRaw), nullptr);
    EXPECT_EQ(encodingCharsetName(EncIso2022), nullptr);
    EXPECT_EQ(encodingCharsetName(14), nullptr);
    EXPECT_STREQ(encodingMessageName(EncRaw), "unknown");
    EXPECT_STREQ(encodingShortName(EncWin1252), "win1252");
    // An id outside the table gets a printable name instead of null, unlike the charset lookup,
    // which answers null when it has no name.
    EXPECT_STREQ(encodingShortName(-1), "unknown");
    // Every id has exactly one entry.
    for (int id = 0; id < EncodingCount; ++id) EXPECT_EQ(encodingByShortName(encodingShortName(id)), id);
}

TEST(CodePages, PublishedRowsAndRoundTrips) {
    EXPECT_EQ(win1252UpperChar(0x80), 0x20ACu);
    EXPECT_EQ(win1252UpperChar(0x9F), 0x0178u);
    // Zero marks a byte to which the page gives no character.
    for (uint32_t undefined : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) EXPECT_EQ(win1252UpperChar(undefined), 0u);
    EXPECT_EQ(macRomanChar(0xDB), 0x20ACu);
    EXPECT_EQ(macRomanChar(0xF0), 0xF8FFu);
    EXPECT_EQ(macRomanChar(0xCA), 0x00A0u);
    EXPECT_EQ(ibm858Char(0xD5), 0x20ACu);
    EXPECT_EQ(ibm858Char(0xFF), 0x00A0u);
    EXPECT_EQ(latin9Char(0xA4), 0x20ACu);
    // Bytes that ISO-8859-15 shares with Latin-1 come back as they are. Only replaced positions
    // such as 0xA4 differ.
    EXPECT_EQ(latin9Char(0xA5), 0xA5u);
    // Every defined byte is found again by the reverse lookup (the pages have no
    // duplicates, so the first position is the byte itself).
    for (uint32_t b = 0x80; b <= 0xFF; ++b) {
        EXPECT_EQ(macRomanByte(macRomanChar(b)), int(b));
        EXPECT_EQ(ibm858Byte(ibm858Char(b)), int(b));
        // Windows-1252 is tried only from 0x80 to 0x9F, and its undefined bytes are left out,
        // since their zero has no byte to go back to.
        if (b <= 0x9F && win1252UpperChar(b)) {
            EXPECT_EQ(win1252Byte(win1252UpperChar(b)), int(b));
        }
    }
    EXPECT_EQ(macRomanByte(0x2603), -1);
    // é does exist in Windows-1252, at its own value. The reverse lookup knows only the bytes that
    // differ from Latin-1, so -1 alone does not mean that a character cannot be written. The
    // Latin-9 lookup below behaves alike.
    EXPECT_EQ(win1252Byte(0xE9), -1);
    EXPECT_EQ(latin9Byte(0x0178), 0xBE);
    EXPECT_EQ(latin9Byte(0xE9), -1);
}

}  // namespace
}  // namespace vesk
