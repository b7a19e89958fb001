// Fuzz target: the whole pipeline over arbitrary bytes. The first bytes choose the options
// (encodings, XML input, XHTML output, cleaning, the word processor cleanups, indentation
// and wrapping, the accessibility level, the json form of the messages); the rest is the
// document, read from memory, repaired, diagnosed and written to memory.
#include <cstddef>
#include <cstdint>

#include "vesk/vesk.h"

namespace {

constexpr vesk::CharEncoding encodings[] = {
    vesk::EncRaw,    vesk::EncAscii,   vesk::EncLatin0,  vesk::EncLatin1, vesk::EncUtf8,
    vesk::EncIso2022, vesk::EncMac,    vesk::EncWin1252, vesk::EncIbm858, vesk::EncUtf16le,
    vesk::EncUtf16be, vesk::EncUtf16,  vesk::EncBig5,    vesk::EncShiftjis,
};

bool discardMessage(vesk::MessageRecord*) { return false; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vesk;
    if (size < 4) return 0;
    uint8_t flags = data[0], layout = data[1], inByte = data[2], outByte = data[3];
    CharEncoding in = encodings[inByte % 14], out = encodings[outByte % 14];
    data += 4;
    size -= 4;

    Document* doc = createDocument();
    // The messages are composed but not printed, or printed into memory in the json form,
    // where every text the input puts into one is escaped.
    Buffer messages;
    bufferInit(&messages, nullptr);
    if ((outByte / 112) & 1) {
        setMessageBuffer(doc, &messages);
        setOptionValue(doc, OptMessageFormat, MessageFormatJson);
    } else {
        setMessageCallback(doc, discardMessage);
    }
    setOptionValue(doc, OptInputEncoding, uint64_t(in));
    setOptionValue(doc, OptOutputEncoding, uint64_t(out));
    setOptionValue(doc, OptInputXml, flags & 1);
    setOptionValue(doc, OptOutputXhtml, (flags >> 1) & 1);
    setOptionValue(doc, OptOutputXml, (flags >> 2) & 1);
    setOptionValue(doc, OptClean, (flags >> 3) & 1);
    setOptionValue(doc, OptForceOutput, 1);
    setOptionValue(doc, OptQuiet, 1);
    setOptionValue(doc, OptIndent, layout % 3);
    setOptionValue(doc, OptIndentAttributes, (layout >> 2) & 1);
    setOptionValue(doc, OptWrap, (layout >> 3) * 4);
    setOptionValue(doc, OptMergeEmphasis, (flags >> 4) & 1);
    setOptionValue(doc, OptHideComments, (flags >> 5) & 1);
    setOptionValue(doc, OptNumericEntities, (flags >> 6) & 1);
    setOptionValue(doc, OptShowBodyOnly, (flags >> 7) & 1);
    // What the encoding bytes leave over: their quotients.
    setOptionValue(doc, OptWord2000, (inByte / 14) & 1);
    setOptionValue(doc, OptGdoc, (inByte / 28) & 1);
    setOptionValue(doc, OptBare, (outByte / 14) & 1);
    setOptionValue(doc, OptAccessibilityCheck, (outByte / 28) % 4);

    Buffer input;
    bufferInit(&input, nullptr);
    bufferAppend(&input, data, uint32_t(size));
    Buffer output;
    bufferInit(&output, nullptr);
    if (readFromBuffer(doc, &input) >= 0) {
        repairAndTransform(doc);
        reportDiagnostics(doc);
        writeToBuffer(doc, &output);
    }
    bufferFree(&output);
    bufferFree(&input);
    releaseDocument(doc);
    bufferFree(&messages);
    return 0;
}
