// The input stream.
//
// Layers, from the bottom:
//   nextByte / giveBackByte  one byte of the source, from the window when there is one
//                            (for a single-byte encoding, once reading has begun: of the
//                            UTF-8 its table made of the source's window)
//   rawRead                  one character in the stream's encoding, before any treatment
//   readCharSlow             line ends, tabs, control characters, vendor characters,
//                            surrogate pairs, line and column counting
// The inline readChar in the header handles printable ASCII itself when nothing is
// pending (moving only the read pointer) and calls readCharSlow for everything else;
// readCharSlow first settles the columns of what the fast path read (settle) and reopens
// the fast path when it is done (resume). Every function here that moves the read pointer
// other than the fast path does the same.
#include "encoding/input_stream.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/byte_io.h"
#include "core/strings.h"
#include "encoding/code_pages.h"
#include "encoding/iso2022.h"
#include "encoding/single_byte.h"
#include "encoding/stdio_block_source.h"
#include "encoding/utf.h"
#include "platform/text_converter.h"

namespace vesk {

// A stream whose bytes go through the platform's converter. The converter's UTF-8 is the
// stream's window (its own memory); the raw bytes are staged in a buffer of their own, so
// a character is never split between two calls to the converter. A byte the character set
// does not allow is written into the UTF-8 as InvalidByteMark followed by the byte: no
// UTF-8 holds 0xFF, and the decoder then knows both where the byte was and what it was.
struct InputConversion {
    platform::TextConverter* converter;
    char* name;                 // the character set, for messages
    uint8_t* raw;               // staged bytes; those from rawStart to rawEnd are not converted yet
    size_t rawStart;
    size_t rawEnd;
    uint8_t* out;               // the converted text
    const uint8_t* pendingCur;  // the rest of the window open when the conversion began
    const uint8_t* pendingEnd;
    size_t pendingSkip;         // what to tell the source once that window is staged (0: own memory)
};

// A single-byte encoding decoded by its table. The stream's window is the UTF-8 of the next
// raw bytes: first those that were open in a window of the stream's own when the decoding
// began (read ahead), then each window the source lends. The source is told of raw bytes
// only once their characters have been read (a byte's character is one sequence of the
// UTF-8, or InvalidByteMark and the byte), so it always knows exactly how far the stream got,
// and the decoding can end at any point with nothing lost.
struct TableDecoding {
    uint8_t* out;             // the window's memory, DecodedWindowSize bytes
    const uint8_t* raw;       // the raw bytes the window holds: from here,
    size_t rawLength;         // this many
    bool rawFromSource;       // the source's window (else the stream's own memory)
    const uint8_t* aheadCur;  // own raw bytes not decoded yet
    const uint8_t* aheadEnd;
    uint8_t single;           // a byte taken with getByte from a source that lent no window
    bool active;              // the window, when there is one, is decoded text
};

namespace {

constexpr size_t ConversionRawSize = 32 * 1024;
constexpr size_t ConversionOutSize = 64 * 1024;
// Small enough that the tokenizer reads what was decoded while it is still in the cache.
constexpr size_t DecodedWindowSize = 16 * 1024;

bool convertMore(InputStream* in);
bool decodeMore(InputStream* in);

inline bool decodingActive(const InputStream* in) { return in->decoding && in->decoding->active; }

constexpr uint32_t InitialPushCapacity = 5;
// Longest expansion of one tab: a larger tab-size would only let a few tabs turn into
// an unbounded amount of text.
constexpr int MaxTabSize = 256;
constexpr int Esc = 27;

// ---- bytes ----

// A decoded window's raw bytes that were read: the source is told of them, or the own bytes
// after them are left to decode again.
void syncDecodedWindow(InputStream* in) {
    TableDecoding* d = in->decoding;
    size_t taken = in->cur >= in->end ? d->rawLength : countDecodedBytes(in->windowStart, in->cur);
    if (d->rawFromSource) {
        if (taken && in->source.skip) in->source.skip(in->source.data, taken);
    } else if (d->raw) {
        d->aheadCur = d->raw + taken;
    }
    d->raw = nullptr;
    d->rawLength = 0;
}

// Tells the source how many window bytes the stream has consumed, and drops the window.
void syncWindow(InputStream* in) {
    if (decodingActive(in))
        syncDecodedWindow(in);
    else if (!in->ownWindow && in->cur != in->windowStart && in->source.skip)
        in->source.skip(in->source.data, size_t(in->cur - in->windowStart));
    in->cur = in->end = in->windowStart = nullptr;
    in->ownWindow = false;
}

// Replaces a used-up window with the source's next one (or the converter's next text);
// false when there is none.
bool refillWindow(InputStream* in) {
    syncWindow(in);
    if (in->conversion) return convertMore(in);
    if (decodingActive(in)) return decodeMore(in);
    if (!in->source.peek) return false;
    const uint8_t* bytes = nullptr;
    size_t n = in->source.peek(in->source.data, &bytes);
    if (n == 0 || !bytes) return false;
    in->windowStart = in->cur = bytes;
    in->end = bytes + n;
    return true;
}

int nextByteSlow(InputStream* in) {
    if (refillWindow(in)) return *in->cur++;
    if (in->conversion || decodingActive(in)) return EndOfStream;  // every byte has been taken
    if (in->source.atEnd(in->source.data)) return EndOfStream;
    return in->source.getByte(in->source.data);
}

inline int nextByte(InputStream* in) {
    if (in->cur < in->end) return *in->cur++;
    return nextByteSlow(in);
}

// Gives back the byte nextByte returned last.
void giveBackByte(InputStream* in, uint8_t b) {
    if (in->cur > in->windowStart) {
        --in->cur;
        return;
    }
    syncWindow(in);
    in->source.ungetByte(in->source.data, b);
}

// The stream's bytes seen as a ByteSource, for decoding a UTF-8 sequence that may run
// past the end of the window.
int streamGetByte(void* d) { return nextByte(static_cast<InputStream*>(d)); }
void streamUngetByte(void* d, uint8_t b) { giveBackByte(static_cast<InputStream*>(d), b); }
bool streamAtEnd(void* d) {
    auto* in = static_cast<InputStream*>(d);
    if (in->cur < in->end || refillWindow(in)) return false;
    return in->conversion || decodingActive(in) || in->source.atEnd(in->source.data);
}

// ---- decoding by table ----

// From the read position on, the stream reads the table's UTF-8: the rest of a window of
// its own is decoded first, a source's window is handed back to the source (told of what
// was read of it) and taken again through the table.
void beginDecoding(InputStream* in) {
    if (!in->decoding) {
        in->decoding = static_cast<TableDecoding*>(allocate(in->allocator, sizeof(TableDecoding)));
        memset(static_cast<void*>(in->decoding), 0, sizeof(TableDecoding));
        in->decoding->out = static_cast<uint8_t*>(allocate(in->allocator, DecodedWindowSize));
    }
    TableDecoding* d = in->decoding;
    d->aheadCur = d->aheadEnd = nullptr;
    if (in->ownWindow) {
        d->aheadCur = in->cur;
        d->aheadEnd = in->end;
        in->cur = in->end = in->windowStart = nullptr;
        in->ownWindow = false;
    } else {
        syncWindow(in);
    }
    d->active = true;
}

// Back to raw bytes, where the characters read so far end: the source knows of those, and
// own bytes not read yet are the window again.
void endDecoding(InputStream* in) {
    if (!decodingActive(in)) return;
    TableDecoding* d = in->decoding;
    syncWindow(in);
    if (d->aheadCur < d->aheadEnd) {
        in->windowStart = in->cur = d->aheadCur;
        in->end = d->aheadEnd;
        in->ownWindow = true;
    }
    d->aheadCur = d->aheadEnd = nullptr;
    d->active = false;
}

// The next raw bytes decoded as the stream's window; false at the end of the input.
bool decodeMore(InputStream* in) {
    TableDecoding* d = in->decoding;
    bool fromSource = false;
    const uint8_t* raw = nullptr;
    size_t n = 0;
    if (d->aheadCur >= d->aheadEnd) {
        n = in->source.peek(in->source.data, &raw);
        fromSource = n > 0 && raw;
        if (!fromSource) {
            // A source that lends no window just now: one byte the slow way.
            if (in->source.atEnd(in->source.data)) return false;
            int c = in->source.getByte(in->source.data);
            if (c < 0) return false;
            d->single = uint8_t(c);
            d->aheadCur = &d->single;
            d->aheadEnd = &d->single + 1;
        }
    }
    if (!fromSource) {
        raw = d->aheadCur;
        n = size_t(d->aheadEnd - d->aheadCur);
    }
    const uint8_t* p = raw;
    uint8_t* o = d->out;
    decodeSingleBytes(in->singleByte, &p, raw + n, &o, d->out + DecodedWindowSize);
    d->raw = raw;
    d->rawLength = size_t(p - raw);
    d->rawFromSource = fromSource;
    if (!fromSource) d->aheadCur = p;
    in->windowStart = in->cur = d->out;
    in->end = o;
    in->ownWindow = true;
    return true;
}

// ---- state helpers ----

// The fast path of readChar moves only the read pointer. Everything else first settles
// what it read (its columns and history entries), and afterwards resumes it.
inline void historyAdd(InputStream* in, int start, int n);

inline void settle(InputStream* in) {
    int n = int(in->cur - in->fastMark);
    if (n > 0) {
        historyAdd(in, in->column, n);
        in->column += n;
    }
    in->fastMark = in->cur;
}

inline void resume(InputStream* in) {
    in->fast = in->asciiTransparent && in->pushCount == 0 && in->pendingTabSpaces == 0 &&
               in->pendingRaw == NoRawChar;
    in->fastMark = in->cur;
    in->fastEnd = in->fast ? in->end : in->windowStart;
}

constexpr unsigned HistoryRing = InputHistoryLimit + 1;  // a power of two

// Records that n characters were read at columns start, start + 1, ...
inline void historyAdd(InputStream* in, int start, int n) {
    if (n > InputHistoryLimit) {
        start += n - InputHistoryLimit;
        n = InputHistoryLimit;
    }
    ColumnRun* newest = &in->history[in->historyNewest];
    if (in->historyRuns > 0 && newest->start + newest->count == start) {
        newest->count += n;
    } else {
        in->historyNewest = uint16_t((in->historyNewest + 1) & (HistoryRing - 1));
        in->history[in->historyNewest] = ColumnRun{start, n};
        ++in->historyRuns;
    }
    in->historyEntries += n;
    while (in->historyEntries > InputHistoryLimit) {  // forget the oldest columns
        ColumnRun* oldest = &in->history[(in->historyNewest + HistoryRing + 1 - in->historyRuns) & (HistoryRing - 1)];
        int excess = in->historyEntries - InputHistoryLimit;
        if (oldest->count <= excess) {
            in->historyEntries -= oldest->count;
            --in->historyRuns;
        } else {
            oldest->start += excess;
            oldest->count -= excess;
            in->historyEntries -= excess;
        }
    }
}

// The column of the newest character in the history, which is forgotten; 0 when the
// history is empty.
inline int historyPop(InputStream* in) {
    if (in->historyEntries == 0) return 0;
    ColumnRun* newest = &in->history[in->historyNewest];
    int column = newest->start + --newest->count;
    --in->historyEntries;
    if (newest->count == 0) {
        --in->historyRuns;
        in->historyNewest = uint16_t((in->historyNewest - 1) & (HistoryRing - 1));
    }
    return column;
}

void markLexerPosition(InputStream* in) {
    if (in->owner.notePosition) in->owner.notePosition(in->owner.context, in->line, in->column);
}

void reportChar(InputStream* in, MessageCode code, uint32_t c, bool discarded) {
    if (in->owner.report) in->owner.report(in->owner.context, code, c, discarded);
}

// ---- raw characters ----

// A byte that is not a character of the character set read by table or converter: U+FFFD,
// reported. The bytes 0x80-0x9F that a built-in encoding's table leaves alone go on as they
// are, to be mapped and reported by readCharInner.
int unmappedByte(InputStream* in, int byte) {
    if (in->singleByte && !in->singleByte->name) return byte;
    markLexerPosition(in);
    reportChar(in, INVALID_ENCODED_BYTES, uint32_t(byte), false);
    return int(ReplacementChar);
}

int decodeUtf8Char(InputStream* in, int lead) {
    if (lead == InvalidByteMark && (in->conversion || decodingActive(in))) {
        int byte = nextByte(in);
        return unmappedByte(in, byte < 0 ? 0 : byte);
    }
    uint32_t value;
    int count;
    bool ok;
    if (in->end - in->cur >= 5) {
        // The whole of even a six-byte form is in the window.
        const uint8_t* start = in->cur - 1;
        ok = decodeUtf8(start, size_t(in->end - start), &value, &count);
        in->cur = start + count;
    } else {
        ByteSource self = {in, streamGetByte, streamUngetByte, streamAtEnd, nullptr, nullptr};
        ok = decodeUtf8FromSource(lead, &self, &value, &count);
    }
    if (ok) return int(value);
    markLexerPosition(in);
    reportChar(in, INVALID_UTF8, value, false);
    return int(ReplacementChar);
}

// rawRead for a single-byte encoding: the table's UTF-8 from a window, or byte by byte
// through the same table from a source that lends no windows.
int rawReadByTable(InputStream* in) {
    if (!decodingActive(in) && in->source.peek) beginDecoding(in);
    int c = nextByte(in);
    if (c < 0x80) return c < 0 ? EndOfStream : c;
    if (decodingActive(in)) return decodeUtf8Char(in, c);
    uint32_t mapped = in->singleByte->upper[c - 0x80];
    return mapped ? int(mapped) : unmappedByte(in, c);
}

// One character in the stream's encoding, before line-end, tab and control treatment.
int rawRead(InputStream* in) {
    if (in->pendingRaw != NoRawChar) {
        int c = in->pendingRaw;
        in->pendingRaw = NoRawChar;
        return c;
    }
    if (in->singleByte) return rawReadByTable(in);
    int c = nextByte(in);
    if (c < 0) return EndOfStream;
    switch (in->encoding) {
        case EncUtf8:
            return c < 0x80 ? c : decodeUtf8Char(in, c);
        case EncIso2022:
            in->iso2022State = iso2022Step(in->iso2022State, uint32_t(c));
            return in->iso2022State == Iso2022TwoByte ? (c | 0x80) : c;
        case EncUtf16le: {
            int h = nextByte(in);
            return h < 0 ? EndOfStream : c + 256 * h;
        }
        case EncUtf16be:
        case EncUtf16: {
            int l = nextByte(in);
            return l < 0 ? EndOfStream : 256 * c + l;
        }
        case EncShiftjis:
            if (c >= 0xA1 && c <= 0xDF) return c;  // half-width katakana: one byte
            [[fallthrough]];
        case EncBig5: {
            if (c < 0x80) return c;
            int t = nextByte(in);
            return t < 0 ? EndOfStream : 256 * c + t;
        }
        default:
            return c;
    }
}

bool isAsciiTransparent(CharEncoding e) {
    switch (e) {
        case EncRaw: case EncAscii: case EncLatin0: case EncLatin1: case EncUtf8:
        case EncMac: case EncWin1252: case EncIbm858: case EncBig5: case EncShiftjis:
            return true;
        default:
            return false;  // UTF-16 has two bytes per unit; ISO-2022 tracks escapes
    }
}

// ---- characters ----

int readCharInner(InputStream* in) {
    if (in->pushCount > 0) {
        int c = in->pushback[--in->pushCount];
        in->pushedBack = in->pushCount > 0;
        if (c == '\n') {
            ++in->line;
            in->column = 1;
        } else {
            ++in->column;
        }
        return c;
    }

    if (in->pendingTabSpaces > 0) {
        --in->pendingTabSpaces;
        ++in->column;
        return ' ';
    }

    for (;;) {
        int c = rawRead(in);
        if (c < 0) return EndOfStream;
        if (c == '\n') {
            ++in->line;
            in->column = 1;
            return '\n';
        }
        if (c == '\r') {
            // The character after a lone CR is kept raw, so it gets the full treatment
            // (code page, surrogates, another CR) when it is read in its turn.
            int d = rawRead(in);
            if (d >= 0 && d != '\n') in->pendingRaw = d;
            ++in->line;
            in->column = 1;
            return '\n';
        }
        if (c == '\t') {
            if (in->keepTabs) {
                ++in->column;
                return '\t';
            }
            int t = in->tabSize;
            if (t > 0) {
                int k = in->column;
                int offset = ((k - 1) % t + t) % t;
                ++in->column;
                in->pendingTabSpaces = t - offset - 1;
            } else {
                ++in->column;
            }
            return ' ';
        }
        if (c == Esc) return Esc;
        if (c < 32) continue;

        CharEncoding enc = in->encoding;
        if (in->singleByte) {
            // The table has given the character; only the bytes of 128-159 it leaves to a
            // built-in encoding's treatment below come as they are.
            if (c < 128 || c > 159 || enc == EncUtf8 || enc == EncRaw) {
                ++in->column;
                return c;
            }
        } else switch (enc) {
            case EncRaw: case EncUtf8: case EncIso2022: case EncBig5: case EncShiftjis:
                ++in->column;
                return c;
            case EncUtf16le: case EncUtf16be: case EncUtf16:
                if (isLeadSurrogate(uint32_t(c))) {
                    int d = rawRead(in);
                    if (d < 0) return EndOfStream;
                    if (isTrailSurrogate(uint32_t(d))) {
                        uint32_t pair = combineSurrogates(uint32_t(c), uint32_t(d));
                        if (!isValidSupplementary(pair)) {
                            reportChar(in, INVALID_UTF16, 0, true);
                            continue;
                        }
                        c = int(pair);
                    } else {
                        // Only the unpaired lead is dropped; the unit after it is read
                        // normally, so a '<' or a line end behind it is not lost.
                        reportChar(in, INVALID_UTF16, 0, true);
                        in->pendingRaw = d;
                        continue;
                    }
                } else if (isTrailSurrogate(uint32_t(c))) {
                    // A trailing unit without its lead stands for no character either:
                    // passed on, it would reach the output as a lone surrogate.
                    reportChar(in, INVALID_UTF16, 0, true);
                    continue;
                }
                break;
            default:
                break;
        }

        if (c >= 128 && c <= 159) {
            markLexerPosition(in);
            bool vendor = enc == EncWin1252 || enc == EncMac;
            uint32_t mapped = enc == EncMac ? macRomanChar(uint32_t(c)) : win1252UpperChar(uint32_t(c));
            if (mapped == 0) {
                reportChar(in, vendor ? VENDOR_SPECIFIC_CHARS : INVALID_SGML_CHARS, uint32_t(c), true);
                continue;
            }
            if (!vendor) reportChar(in, INVALID_SGML_CHARS, uint32_t(c), false);
            c = int(mapped);
        }
        if (c == 0) continue;
        ++in->column;
        return c;
    }
}

void readOptions(InputStream* in) {
    if (!in->owner.tabOptions) {
        in->keepTabs = false;
        in->tabSize = 8;
        return;
    }
    int64_t t = 8;
    in->owner.tabOptions(in->owner.context, &in->keepTabs, &t);
    in->tabSize = t < 0 ? 0 : t > MaxTabSize ? MaxTabSize : int(t);
}

InputStream* newStream(Allocator* allocator, const InputStreamOwner* owner, CharEncoding encoding,
                       InputSourceKind kind) {
    Allocator* a = allocator ? allocator : defaultAllocator();
    auto* in = static_cast<InputStream*>(allocate(a, sizeof(InputStream)));
    memset(static_cast<void*>(in), 0, sizeof(InputStream));
    in->line = 1;
    in->column = 1;
    in->pendingRaw = NoRawChar;
    in->pushCapacity = InitialPushCapacity;
    in->pushback = static_cast<int*>(allocate(a, InitialPushCapacity * sizeof(int)));
    in->kind = kind;
    if (owner) in->owner = *owner;
    in->allocator = a;
    readOptions(in);
    setInputEncoding(in, encoding);
    return in;
}

}  // namespace

InputStream* newInputStreamOverBuffer(Allocator* allocator, const InputStreamOwner* owner, Buffer* buf,
                                      CharEncoding encoding) {
    if (!buf) return nullptr;
    InputStream* in = newStream(allocator, owner, encoding, InputFromBuffer);
    makeBufferSource(&in->source, buf);
    return in;
}

InputStream* newInputStreamOverStdio(Allocator* allocator, const InputStreamOwner* owner, FILE* file,
                                     CharEncoding encoding) {
    if (!file) return nullptr;
    InputStream* in = newStream(allocator, owner, encoding, InputFromFile);
    in->ownStdio = newStdioBlockSource(in->allocator, file, &in->source);
    return in;
}

InputStream* newInputStreamOverSource(Allocator* allocator, const InputStreamOwner* owner,
                                      const ByteSource* source, CharEncoding encoding) {
    if (!source || !source->getByte || !source->ungetByte || !source->atEnd) return nullptr;
    InputStream* in = newStream(allocator, owner, encoding, InputFromSource);
    in->source = *source;
    if (!in->source.peek || !in->source.skip) in->source.peek = nullptr, in->source.skip = nullptr;  // both or neither
    return in;
}

InputStream* newInputStreamOverOwnSource(Allocator* allocator, const InputStreamOwner* owner,
                                         const ByteSource* source, CharEncoding encoding) {
    InputStream* in = newInputStreamOverSource(allocator, owner, source, encoding);
    if (in) in->kind = InputFromFile;
    return in;
}

void freeInputStream(InputStream* in) {
    if (!in) return;
    syncWindow(in);
    if (InputConversion* cv = in->conversion) {
        if (cv->pendingSkip && in->source.skip) in->source.skip(in->source.data, cv->pendingSkip);
        platform::closeTextConverter(cv->converter);
        release(in->allocator, cv->name);
        release(in->allocator, cv->raw);
        release(in->allocator, cv->out);
        release(in->allocator, cv);
    }
    if (TableDecoding* d = in->decoding) {
        release(in->allocator, d->out);
        release(in->allocator, d);
    }
    release(in->allocator, in->readAhead);
    if (in->ownStdio) freeStdioBlockSource(in->ownStdio, false);
    release(in->allocator, in->pushback);
    release(in->allocator, in);
}

namespace {

int detectMark(InputStream* in) {
    int a = nextByte(in);
    if (a < 0) return -1;
    int b = nextByte(in);
    if (b < 0) {
        giveBackByte(in, uint8_t(a));
        return -1;
    }
    CharEncoding found;
    bool agrees;
    CharEncoding configured = in->encoding;
    if (a == 0xFE && b == 0xFF) {
        found = EncUtf16be;
        agrees = configured == EncUtf16 || configured == EncUtf16be;
    } else if (a == 0xFF && b == 0xFE) {
        found = EncUtf16le;
        agrees = configured == EncUtf16 || configured == EncUtf16le;
    } else {
        int d = nextByte(in);
        if (a != 0xEF || b != 0xBB || d != 0xBF) {
            if (d >= 0) giveBackByte(in, uint8_t(d));
            giveBackByte(in, uint8_t(b));
            giveBackByte(in, uint8_t(a));
            return -1;
        }
        found = EncUtf8;
        agrees = configured == EncUtf8;
    }
    // Reported while the stream still has the configured encoding: the message names
    // the stream's encoding and the one passed as the code.
    if (!agrees) reportChar(in, ENCODING_MISMATCH, uint32_t(found), false);
    in->encoding = found;
    in->asciiTransparent = isAsciiTransparent(found);
    in->singleByte = nullptr;  // a mark names a Unicode encoding
    return found;
}

}  // namespace

int detectByteOrderMark(InputStream* in) {
    refreshInputOptions(in);
    settle(in);
    int found = detectMark(in);
    resume(in);  // the mark's bytes take no column
    return found;
}

int readCharSlow(InputStream* in) {
    settle(in);
    int column = in->column;
    int c = readCharInner(in);
    if (c != EndOfStream) historyAdd(in, column, 1);  // nothing read, nothing to push back over
    resume(in);
    return c;
}

void ungetChar(InputStream* in, int c) {
    if (c == EndOfStream) return;
    settle(in);
    if (in->pushCount == in->pushCapacity) {
        in->pushCapacity *= 2;
        in->pushback = static_cast<int*>(
            reallocate(in->allocator, in->pushback, in->pushCapacity * sizeof(int)));
    }
    in->pushback[in->pushCount++] = c;
    in->pushedBack = true;
    if (c == '\n') --in->line;
    in->column = historyPop(in);
    resume(in);
}

bool inputAtEnd(InputStream* in) {
    if (in->pushCount > 0 || in->pendingTabSpaces > 0 || in->pendingRaw != NoRawChar) return false;
    if (in->cur < in->end) return false;
    settle(in);
    bool atEnd = streamAtEnd(in);
    resume(in);
    return atEnd;
}

namespace {

// Opens the window for a run; false when the fast path cannot deliver one.
inline bool runAvailable(InputStream* in) {
    if (!in->fast) return false;
    if (in->cur < in->end) return true;
    settle(in);
    bool more = refillWindow(in);
    resume(in);
    return more;
}

inline bool printable(unsigned b) { return b - 0x20u < 0x5Fu; }

}  // namespace

namespace {

// The run at the read position that none of the listed characters ends; the window is
// open and its first byte is known to be ordinary.
size_t scanRun(InputStream* in, const RunStops& stops, const uint8_t** run) {
    const uint8_t* start = in->cur;
    const uint8_t* p = start;
    const uint8_t* e = in->end;
#if defined(__SSE2__)
    // Sixteen bytes per step: printable (signed compares, so 0x80-0xFF fail too) and none
    // of the stop characters.
    __m128i stopVec[MaxRunStops];
    for (int i = 0; i < stops.count; ++i) stopVec[i] = _mm_set1_epi8(char(stops.list[i]));
    const __m128i below = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F);
    while (e - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));
        for (int i = 0; i < stops.count; ++i) bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, stopVec[i]));
        if (int mask = _mm_movemask_epi8(bad)) {
            p += __builtin_ctz(unsigned(mask));
            e = p;
            break;
        }
        p += 16;
    }
#endif
    while (p < e && printable(*p) && !stops.has(*p)) ++p;
    // The characters are the fast path's: their columns follow from the pointer.
    in->cur = p;
    *run = start;
    return size_t(p - start);
}

// The same ended by a table, byte by byte (for tables with many stop characters).
size_t scanRunByTable(InputStream* in, const uint8_t* stop, const uint8_t** run) {
    const uint8_t* start = in->cur;
    const uint8_t* p = start;
    const uint8_t* e = in->end;
    while (p < e && printable(*p) && !stop[*p]) ++p;
    in->cur = p;
    *run = start;
    return size_t(p - start);
}

}  // namespace

namespace {

// The stop characters of a table as the sixteen-byte scan takes them, from the cache of the
// last few tables: tables are constant, so the pointer identifies the set. Nothing for a
// table with too many (scanned byte by byte).
const RunStops* stopsOf(InputStream* in, const uint8_t* stop) {
    for (const RunStops& cached : in->runStops)
        if (cached.table == stop) return cached.count >= 0 ? &cached : nullptr;
    RunStops& slot = in->runStops[in->runStopsNext++ % InputRunStopCache];
    slot = RunStops{};
    slot.table = stop;
    for (unsigned b = 0x20; b < 0x7F; ++b) {
        if (!stop[b]) continue;
        if (slot.count == MaxRunStops) {
            slot.count = -1;
            return nullptr;
        }
        slot.add(uint8_t(b));
    }
    return &slot;
}

// The ASCII part of a run from the read position (which is known to be ordinary).
inline size_t scanAscii(InputStream* in, const uint8_t* stop, const uint8_t** run) {
    if (!stop) return scanRun(in, RunStops{}, run);
    const RunStops* stops = stopsOf(in, stop);
    return stops ? scanRun(in, *stops, run) : scanRunByTable(in, stop, run);
}

// The length of the UTF-8 character at p when readChar would give it back unchanged and
// without a word: a valid sequence of two bytes or more, all in the window; 0 otherwise.
inline int plainUtf8Length(const uint8_t* p, const uint8_t* end) {
    uint32_t value;
    int count;
    return decodeUtf8(p, size_t(end - p), &value, &count) && count >= 2 ? count : 0;
}

}  // namespace

size_t readAsciiRun(InputStream* in, const uint8_t* stop, const uint8_t** run) {
    if (!runAvailable(in)) return 0;
    unsigned first = *in->cur;
    if (!printable(first) || (stop && stop[first])) return 0;  // the common miss, early
    return scanAscii(in, stop, run);
}

namespace {

// The UTF-8 characters of a text run, and the ASCII between them, for as long as the run
// goes on; their number. A table's UTF-8 is valid as it was made, one character per byte
// of the input: there only its marks end a run, and the length of a character follows
// from its first byte.
template <bool Decoded>
int takeTextCharacters(InputStream* in, const uint8_t* stop) {
    int characters = 0;
    for (;;) {
        const uint8_t* p = in->cur;
        if (p == in->end) break;
        if (*p >= 0x80) {
            int length = !Decoded ? plainUtf8Length(p, in->end) : *p == InvalidByteMark ? 0 : *p >= 0xE0 ? 3 : 2;
            if (!length) break;
            in->cur = p + length;
            ++characters;
            continue;
        }
        if (!printable(*p) || (stop && stop[*p])) break;
        const uint8_t* ignored;
        characters += int(scanAscii(in, stop, &ignored));
    }
    return characters;
}

}  // namespace

size_t readTextRun(InputStream* in, const uint8_t* stop, const uint8_t** run) {
    if (!runAvailable(in)) return 0;
    const uint8_t* start = in->cur;
    unsigned first = *start;
    size_t n = 0;
    if (printable(first)) {
        if (stop && stop[first]) return 0;
        n = scanAscii(in, stop, run);
    }
    bool utf8Window = in->singleByte ? decodingActive(in) : in->encoding == EncUtf8;
    if (!utf8Window || in->cur == in->end || *in->cur < 0x80) return n;
    // The fast path counts a column per byte: what it read so far is settled first, and the
    // rest is given its columns here, one per character.
    settle(in);
    int characters = in->singleByte ? takeTextCharacters<true>(in, stop) : takeTextCharacters<false>(in, stop);
    if (characters) {
        historyAdd(in, in->column, characters);
        in->column += characters;
    }
    in->fastMark = in->cur;
    *run = start;
    return size_t(in->cur - start);
}

size_t skipWhiteSpace(InputStream* in) {
    size_t taken = 0;
    for (;;) {
        if (in->pendingTabSpaces > 0 && in->pushCount == 0) {
            // The spaces a tab still owes, at the columns that follow it.
            settle(in);
            int owed = in->pendingTabSpaces;
            historyAdd(in, in->column, owed);
            in->column += owed;
            in->pendingTabSpaces = 0;
            taken += size_t(owed);
            resume(in);
            continue;
        }
        if (!runAvailable(in)) break;  // also where a raw character is pending
        const uint8_t* p = in->cur;
        const unsigned b = *p;
        if (b == ' ') {
            // The fast path's own characters: their columns follow from the pointer.
            const uint8_t* q = p + 1;
            while (q < in->end && *q == ' ') ++q;
            taken += size_t(q - p);
            in->cur = q;
            continue;
        }
        if (b != '\n' && b != '\r' && b != '\t') break;
        if (b == '\r' && p + 1 == in->end) break;  // whether LF follows is in the next window
        settle(in);
        const int column = in->column;
        in->cur = p + 1;
        if (b == '\t') {
            int width = 1;
            if (!in->keepTabs && in->tabSize > 0) {
                int t = in->tabSize;
                width = t - ((column - 1) % t + t) % t;
            }
            historyAdd(in, column, width);
            in->column += width;
            taken += size_t(width);
        } else {
            // CR LF is one line end; the byte after a lone CR is read in its own turn.
            if (b == '\r' && in->cur < in->end && *in->cur == '\n') ++in->cur;
            historyAdd(in, column, 1);
            ++in->line;
            in->column = 1;
            ++taken;
        }
        in->fastMark = in->cur;
    }
    return taken;
}

size_t readAsciiRunUntil(InputStream* in, const char* stops, const uint8_t** run) {
    if (!runAvailable(in)) return 0;
    RunStops set;
    for (const char* s = stops; s && *s && set.count < MaxRunStops; ++s) set.add(uint8_t(*s));
    unsigned first = *in->cur;
    if (!printable(first) || set.has(first)) return 0;
    return scanRun(in, set, run);
}

void setInputColumn(InputStream* in, int column) {
    settle(in);
    in->column = column;
    resume(in);
}

void setInputEncoding(InputStream* in, CharEncoding encoding) {
    settle(in);
    endDecoding(in);
    in->encoding = encoding;
    in->asciiTransparent = isAsciiTransparent(encoding);
    in->singleByte = singleByteCodecFor(encoding);
    resume(in);
}

ByteSource* inputSource(InputStream* in) {
    settle(in);
    syncWindow(in);
    resume(in);
    return &in->source;
}

void refreshInputOptions(InputStream* in) { readOptions(in); }

size_t peekInputBytes(InputStream* in, size_t wanted, const uint8_t** bytes) {
    settle(in);
    endDecoding(in);  // the raw bytes are wanted
    if (size_t(in->end - in->cur) < wanted && !in->conversion) {
        // The source lends fewer bytes at once (or none): take them from it into memory of
        // the stream's own, which the stream then reads first.
        auto* ahead = static_cast<uint8_t*>(allocate(in->allocator, wanted));
        size_t n = 0;
        for (int c; n < wanted && (c = nextByte(in)) >= 0;) ahead[n++] = uint8_t(c);
        syncWindow(in);
        release(in->allocator, in->readAhead);
        in->readAhead = ahead;
        in->windowStart = in->cur = ahead;
        in->end = ahead + n;
        in->ownWindow = true;
    }
    resume(in);
    *bytes = in->cur;
    size_t have = size_t(in->end - in->cur);
    return have < wanted ? have : wanted;
}

namespace {

// Moves the bytes not converted yet to the front of the staging buffer and fills the rest:
// first from the window that was open when the conversion began, then from the source.
// false when nothing could be added.
bool stageRaw(InputStream* in) {
    InputConversion* cv = in->conversion;
    size_t left = cv->rawEnd - cv->rawStart;
    if (cv->rawStart > 0) memmove(cv->raw, cv->raw + cv->rawStart, left);
    cv->rawStart = 0;
    cv->rawEnd = left;
    ByteSource& source = in->source;
    while (cv->rawEnd < ConversionRawSize) {
        size_t room = ConversionRawSize - cv->rawEnd;
        if (cv->pendingCur < cv->pendingEnd) {
            size_t n = size_t(cv->pendingEnd - cv->pendingCur);
            if (n > room) n = room;
            memcpy(cv->raw + cv->rawEnd, cv->pendingCur, n);
            cv->rawEnd += n;
            cv->pendingCur += n;
            continue;
        }
        if (cv->pendingSkip) {
            source.skip(source.data, cv->pendingSkip);
            cv->pendingSkip = 0;
        }
        if (source.peek) {
            const uint8_t* window = nullptr;
            size_t n = source.peek(source.data, &window);
            if (n > 0 && window) {
                if (n > room) n = room;
                memcpy(cv->raw + cv->rawEnd, window, n);
                cv->rawEnd += n;
                source.skip(source.data, n);
                continue;
            }
        }
        if (source.atEnd(source.data)) break;
        int c = source.getByte(source.data);
        if (c < 0) break;
        cv->raw[cv->rawEnd++] = uint8_t(c);
    }
    return cv->rawEnd > left;
}

// The converter's next text as the stream's window; false at the end of the input.
bool convertMore(InputStream* in) {
    InputConversion* cv = in->conversion;
    uint8_t* o = cv->out;
    uint8_t* outEnd = cv->out + ConversionOutSize;
    for (;;) {
        if (cv->rawStart == cv->rawEnd && !stageRaw(in)) break;
        const uint8_t* p = cv->raw + cv->rawStart;
        platform::ConvertStop stop = platform::convertText(cv->converter, &p, cv->raw + cv->rawEnd, &o, outEnd);
        cv->rawStart = size_t(p - cv->raw);
        if (stop == platform::ConvertStop::OutputFull) break;
        // A character cut off by the end of the input is as invalid as a byte that is not
        // allowed: both are marked, one byte at a time, and the converter goes on after it.
        bool invalid = stop == platform::ConvertStop::Invalid ||
                       (stop == platform::ConvertStop::Incomplete && !stageRaw(in));
        if (invalid) {
            if (outEnd - o < 2) break;
            *o++ = InvalidByteMark;
            *o++ = cv->raw[cv->rawStart++];
        }
    }
    if (o == cv->out) return false;
    in->windowStart = in->cur = cv->out;
    in->end = o;
    in->ownWindow = true;
    return true;
}

}  // namespace

bool convertInputFrom(InputStream* in, const char* charset) {
    if (in->conversion || !charset || (in->singleByte && in->singleByte->name)) return false;
    if (const SingleByteCodec* codec = singleByteCodecNamed(charset)) {
        settle(in);
        endDecoding(in);
        in->singleByte = codec;
        in->encoding = EncUtf8;  // what the stream reads, once decoded
        in->asciiTransparent = true;
        resume(in);
        return true;
    }
    platform::TextConverter* converter = platform::openTextConverter(charset);
    if (!converter) return false;
    settle(in);
    endDecoding(in);
    in->singleByte = nullptr;
    auto* cv = static_cast<InputConversion*>(allocate(in->allocator, sizeof(InputConversion)));
    memset(static_cast<void*>(cv), 0, sizeof *cv);
    cv->converter = converter;
    cv->name = duplicateString(in->allocator, charset);
    cv->raw = static_cast<uint8_t*>(allocate(in->allocator, ConversionRawSize));
    cv->out = static_cast<uint8_t*>(allocate(in->allocator, ConversionOutSize));
    // The bytes of the open window not read yet are the first the converter takes; the
    // source hears of them only once they are staged.
    cv->pendingCur = in->cur;
    cv->pendingEnd = in->end;
    cv->pendingSkip = in->ownWindow || !in->source.skip ? 0 : size_t(in->end - in->windowStart);
    in->cur = in->end = in->windowStart = nullptr;
    in->ownWindow = false;
    in->conversion = cv;
    in->encoding = EncUtf8;
    in->asciiTransparent = true;
    resume(in);
    return true;
}

const char* inputConversionName(const InputStream* in) {
    if (in->conversion) return in->conversion->name;
    return in->singleByte ? in->singleByte->name : nullptr;
}

}  // namespace vesk
