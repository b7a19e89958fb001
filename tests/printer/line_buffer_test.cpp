// The line buffer: where lines break, how they are indented and how they end.
#include <string>

#include "encoding/output_stream.h"
#include "messages/document_streams.h"
#include "printer/printer_state.h"
#include "printer_fixture.h"

namespace vesk::test {
namespace {

// Drives the line buffer directly, the way the text printer does, into a buffer.
struct LineBufferTest : PrinterFixture {
    Buffer bytes{};
    OutputStream* stream = nullptr;
    PrinterState* p = nullptr;

    void begin(CharEncoding encoding = EncUtf8) {
        start();
        set(OptOutputEncoding, encoding);
        bufferInit(&bytes, doc->allocator);
        stream = newOutputStreamOverBuffer(streamAllocator(doc), &bytes, encoding, NewlineLF);
        doc->output = stream;
        loadPrintOptions(doc);
        p = doc->printer;
    }
    // Text as printText feeds it: the wrap check before every character.
    void feed(const std::string& text, unsigned indent) {
        for (unsigned char c : text) {
            checkWrapIndent(p, indent);
            printChar(doc, p, c, ModeNormal);
        }
    }
    std::string output() {
        flushOutputStream(stream);
        return std::string(reinterpret_cast<const char*>(bytes.bytes), bytes.size);
    }
    void TearDown() override {
        if (stream) freeOutputStream(stream);
        doc->output = nullptr;
        bufferFree(&bytes);
        PrinterFixture::TearDown();
    }
};

TEST_F(LineBufferTest, BreaksAtTheLastWrapPointOnceTheWidthIsReached) {
    begin();
    std::string words;
    for (int i = 1; i <= 30; ++i) words += (i > 1 ? " word" : "word") + std::to_string(10 + i);
    flushPending(p, 4);
    feed(words, 4);
    flushPending(p, 0);
    // 4 columns of indentation plus at most 64 characters; the space at each break is
    // dropped, not carried to the next line.
    EXPECT_EQ(output(),
              "    word11 word12 word13 word14 word15 word16 word17 word18 word19\n"
              "    word20 word21 word22 word23 word24 word25 word26 word27 word28\n"
              "    word29 word30 word31 word32 word33 word34 word35 word36 word37\n"
              "    word38 word39 word40\n");
}

TEST_F(LineBufferTest, LineWithoutWrapPointIsNeverBroken) {
    set(OptWrap, 10);
    begin();
    feed(std::string(200, 'x'), 0);
    hardLineBreak(p, 0);
    EXPECT_EQ(output(), std::string(200, 'x') + "\n");
}

TEST_F(LineBufferTest, EndingAnEmptyLine) {
    begin();
    flushPending(p, 0);
    flushPendingHard(p, 0);
    EXPECT_EQ(output(), "");
    lineBreak(p, 0);  // an empty line
    hardLineBreak(p, 0);
    EXPECT_EQ(output(), "\n\n");
    EXPECT_EQ(p->linesWritten, 2u);
}

TEST_F(LineBufferTest, VerticalSpaceAutoDropsStructuralLineEnds) {
    set(OptVerticalSpace, TriAuto);
    begin();
    addString(p, "<p>a</p>");
    flushPending(p, 0);
    lineBreak(p, 0);
    addString(p, "<p>b</p>");
    hardLineBreak(p, 0);
    EXPECT_EQ(output(), "<p>a</p><p>b</p>\n");
}

TEST_F(LineBufferTest, TabIndentationCountsWholeTabStops) {
    set(OptTabSize, 4);
    begin();
    setIndentWithTabs(doc, true);
    for (unsigned indent : {6u, 8u, 2u}) {
        flushPending(p, indent);
        addChar(p, 'x');
    }
    flushPending(p, 0);
    EXPECT_EQ(output(), "\tx\n\t\tx\n\tx\n");
}

TEST_F(LineBufferTest, PunctuationWrapPoints) {
    set(OptPunctuationWrap, 1);
    begin();
    addString(p, "abc");
    printChar(doc, p, 0x3002, ModeNormal);  // ideographic full stop: break after it
    EXPECT_EQ(p->wrapPoint, 4u);
    printChar(doc, p, 0x300C, ModeNormal);  // left corner bracket: break before it
    EXPECT_EQ(p->wrapPoint, 4u);
    setWrapPointAt(p, 0, 0);
    printChar(doc, p, '!', ModeNormal);
    printChar(doc, p, 0x3002, ModePreformatted);
    EXPECT_EQ(p->wrapPoint, 0u);
}

TEST(PunctuationClasses, TableMembers) {
    struct Case {
        uint32_t c;
        WrapClass cls;
    } cases[] = {
        {0x0021, NoWrapPoint}, {0x1FFF, NoWrapPoint}, {0x2000, WrapAfter},   {0x2007, NoWrapPoint},
        {0x2018, WrapBefore},  {0x2019, WrapAfter},   {0x2044, NoWrapPoint}, {0x2045, WrapBefore},
        {0x3001, WrapAfter},   {0x3008, WrapBefore},  {0x3009, WrapAfter},   {0xFE53, NoWrapPoint},
        {0xFF62, WrapBefore},  {0xFF65, WrapAfter},   {0xFF66, NoWrapPoint}, {0x10100, WrapAfter},
        {0x1039F, WrapAfter},  {0x103A0, NoWrapPoint},
    };
    for (const Case& k : cases) EXPECT_EQ(punctuationWrapClass(k.c), k.cls) << std::hex << k.c;

    int before = 0;
    for (uint32_t c = 0x2000; c < 0x10400; ++c) before += punctuationWrapClass(c) == WrapBefore;
    EXPECT_EQ(before, 64);
}

TEST(PunctuationClasses, Big5) {
    EXPECT_EQ(big5WrapClass(0xA15D), WrapBefore);
    EXPECT_EQ(big5WrapClass(0xA1AB), WrapBefore);
    EXPECT_EQ(big5WrapClass(0xA15E), WrapAfter);
    EXPECT_EQ(big5WrapClass(0xA1AD), WrapAfter);
    EXPECT_EQ(big5WrapClass(0xA240), NoWrapPoint);
}

// In Big5 output the character is added before its class is known; the wrap point must
// still fall right before or right after it, never past the end of the line.
TEST_F(LineBufferTest, Big5WrapPointsStayInsideTheLine) {
    set(OptPunctuationWrap, 1);
    set(OptWrap, 6);
    begin(EncBig5);
    addString(p, "ab");
    printChar(doc, p, 0xA15D, ModeNormal);
    EXPECT_EQ(p->wrapPoint, 2u);
    printChar(doc, p, 0xA141, ModeNormal);
    EXPECT_EQ(p->wrapPoint, 4u);
    feed("cdef", 0);
    hardLineBreak(p, 0);
    EXPECT_EQ(output(), "ab\xA1\x5D\xA1\x41\ncdef\n");
}

}  // namespace
}  // namespace vesk::test
