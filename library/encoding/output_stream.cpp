// The output stream.
#include "encoding/output_stream.h"

#include <cstring>
#include <mutex>

#include "core/byte_io.h"
#include "encoding/code_pages.h"
#include "encoding/iso2022.h"
#include "encoding/utf.h"
#include "platform/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

namespace {

// Room for the longest form of one character (a surrogate pair, a four-byte sequence).
constexpr size_t MaxCharBytes = 4;

// False for encodings where an ASCII character can't simply be stored as one byte: UTF-16 needs
// two bytes for it, and ISO-2022 must pass each character through the escape recogniser. An
// encoding added here as true skips encodeOne for characters below 0x80 other than LF.
bool isAsciiDirect(CharEncoding e) {
    switch (e) {
        case EncUtf16le: case EncUtf16be: case EncUtf16: case EncIso2022:
            return false;
        default:
            return true;
    }
}

// The block bytes collect in from now on.
inline void setBlock(OutputStream* out, uint8_t* block, size_t size) {
    out->block = out->pos = block;
    out->limit = block + size;
    out->fastLimit = isAsciiDirect(out->encoding) ? out->limit : block;
}

void initStream(OutputStream* out, Allocator* a, CharEncoding encoding, NewlineStyle nl,
                OutputSinkKind kind, uint8_t* block) {
    out->encoding = encoding;
    out->iso2022State = 0;
    out->newline = nl;
    out->kind = kind;
    out->sink = ByteSink{nullptr, nullptr, nullptr};
    out->rooms = OutputRooms{nullptr, nullptr};
    setBlock(out, block, block ? OutputBlockSize : 0);
    out->lineFlush = false;
    out->permanent = false;
    out->file = nullptr;
    out->allocator = a;
}

// A stream with its block after it in the same allocation, or without one (over rooms).
OutputStream* newStream(Allocator* allocator, CharEncoding encoding, NewlineStyle nl, OutputSinkKind kind) {
    Allocator* a = allocator ? allocator : defaultAllocator();
    size_t blockBytes = kind == OutputToRooms ? 0 : OutputBlockSize;
    auto* out = static_cast<OutputStream*>(allocate(a, sizeof(OutputStream) + blockBytes));
    initStream(out, a, encoding, nl, kind, blockBytes ? reinterpret_cast<uint8_t*>(out + 1) : nullptr);
    return out;
}

// A stdio stream's file takes blocks of this size or more straight from the block.
constexpr size_t WriteThroughBytes = 16 * 1024;

void sendBytes(OutputStream* out, const uint8_t* bytes, size_t n) {
    if (out->kind == OutputToStdio && n >= WriteThroughBytes)
        platform::writeThrough(out->file, bytes, n);
    else
        sinkWrite(&out->sink, bytes, n);
}

void handOver(OutputStream* out) {
    if (out->kind == OutputToRooms) {
        size_t size = 0;
        uint8_t* room = out->rooms.next(out->rooms.data, out->block, size_t(out->pos - out->block), &size);
        setBlock(out, room, size);
        return;
    }
    if (out->pos > out->block) {
        sendBytes(out, out->block, size_t(out->pos - out->block));
        out->pos = out->block;
    }
}

// Callers ask for the worst case before writing, because put1 checks no bounds. With 16382 of
// 16384 bytes used, a request for 4 empties the block even if the character turns out to need one
// byte.
inline void ensureRoom(OutputStream* out, size_t n) {
    if (size_t(out->limit - out->pos) < n) handOver(out);
}

inline void put1(OutputStream* out, uint32_t b) { *out->pos++ = uint8_t(b); }

// Only EncUtf16le puts the low byte first; EncUtf16be and EncUtf16 both write the high byte first.
inline void put16(OutputStream* out, uint32_t unit) {
    if (out->encoding == EncUtf16le) {
        put1(out, unit & 0xFF);
        put1(out, (unit >> 8) & 0xFF);
    } else {
        put1(out, (unit >> 8) & 0xFF);
        put1(out, unit & 0xFF);
    }
}

// Encodes one character (line ends already resolved).
void encodeOne(OutputStream* out, uint32_t c) {
    ensureRoom(out, MaxCharBytes);
    switch (out->encoding) {
        case EncUtf8: {
            int n;
            // The position moves only on success, so a character encodeUtf8 refuses adds nothing
            // to the output.
            if (encodeUtf8(c, out->pos, &n)) out->pos += n;
            return;
        }
        case EncLatin0: {
            int b = latin9Byte(c);
            put1(out, b >= 0 ? uint32_t(b) : c & 0xFF);
            return;
        }
        case EncIso2022:
            // The state must advance before the mask is chosen. ESC $ B steps through 1, 2 and 5,
            // and the B is unaffected because its high bit is clear; a following 0xB0 then goes
            // out as 0x30, its seven-bit form.
            out->iso2022State = iso2022Step(out->iso2022State, c);
            if (out->iso2022State == Iso2022TwoByte) c &= ~0x80u;
            put1(out, c & 0xFF);
            return;
        case EncMac: {
            int b = c < 0x80 ? int(c) : macRomanByte(c);
            if (b >= 0) put1(out, uint32_t(b));
            return;
        }
        case EncWin1252: {
            // 0xA0-0xFF have the same values in Windows-1252 as in Unicode, so only 0x80-0x9F and
            // characters above 0xFF need the lookup. A negative result drops the character.
            int b = c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? int(c) : win1252Byte(c);
            if (b >= 0) put1(out, uint32_t(b));
            return;
        }
        case EncIbm858: {
            int b = c < 0x80 ? int(c) : ibm858Byte(c);
            if (b >= 0) put1(out, uint32_t(b));
            return;
        }
        case EncUtf16le: case EncUtf16be: case EncUtf16: {
            if (!isInUnicodeRange(c)) return;
            // U+1F600 becomes the units D83D and DE00, the lead first; little-endian output is
            // then 3D D8 00 DE.
            if (isAboveBmp(c)) {
                uint32_t lead, trail;
                if (!splitSurrogates(c, &lead, &trail)) return;
                put16(out, lead);
                put16(out, trail);
            } else {
                put16(out, c);
            }
            return;
        }
        case EncShiftjis:
            // This test must precede the two-byte case, which would write 0xB1 as 00 B1. Two-byte
            // characters arrive as 256 * first + second, so 0x82A0 goes out as 82 A0.
            if (c >= 0xA1 && c <= 0xDF) {  // half-width katakana: one byte
                put1(out, c);
                return;
            }
            [[fallthrough]];
        case EncBig5:
            if (c < 0x80) {
                put1(out, c);
            } else {
                put1(out, (c >> 8) & 0xFF);
                put1(out, c & 0xFF);
            }
            return;
        default:  // raw, ascii, latin1
            put1(out, c & 0xFF);
            return;
    }
}

// writeBytes when the bytes do not fit the room left: the block goes first, and bytes of
// a block or more pass straight to the sink, or fill one room after another.
[[gnu::noinline]] void writeBytesSlow(OutputStream* out, const uint8_t* bytes, size_t n) {
    handOver(out);
    if (out->kind != OutputToRooms && n >= OutputBlockSize) {
        sendBytes(out, bytes, n);
        return;
    }
    while (size_t(out->limit - out->pos) < n) {
        size_t room = size_t(out->limit - out->pos);
        memcpy(out->pos, bytes, room);
        out->pos += room;
        bytes += room;
        n -= room;
        handOver(out);
    }
    memcpy(out->pos, bytes, n);
    out->pos += n;
}

inline void writeBytes(OutputStream* out, const uint8_t* bytes, size_t n) {
    if (size_t(out->limit - out->pos) < n) return writeBytesSlow(out, bytes, n);
    memcpy(out->pos, bytes, n);
    out->pos += n;
}

// The standard-error stream lives in static storage and is never destroyed, so it stays
// usable to the very end of the process; being line-flushed, it holds nothing back once a
// line is complete.
OutputStream standardError;
uint8_t standardErrorBlock[OutputBlockSize];
// Documents on several threads may share it: each message goes out whole, and a flush
// never meets a message half written. Recursive, since a line end in a message flushes.
std::recursive_mutex standardErrorLock;

// Holds the lock while it lives, for the shared stream only.
struct SharedStreamLock {
    explicit SharedStreamLock(const OutputStream* out) : held(out->permanent) {
        if (held) standardErrorLock.lock();
    }
    ~SharedStreamLock() {
        if (held) standardErrorLock.unlock();
    }
    SharedStreamLock(const SharedStreamLock&) = delete;
    SharedStreamLock& operator=(const SharedStreamLock&) = delete;
    bool held;
};

OutputStream* makeStandardErrorStream() {
    // LF everywhere: where the platform's line end is CRLF, standard error is a text
    // stream that makes one of each LF; a CRLF written here would come out as CR CR LF.
    initStream(&standardError, nullptr, EncAscii, NewlineLF, OutputToStdio, standardErrorBlock);
    makeStdioSink(&standardError.sink, stderr);
    standardError.file = stderr;
    standardError.lineFlush = true;
    standardError.permanent = true;
    return &standardError;
}

}  // namespace

bool encodingHolds(CharEncoding encoding, uint32_t c) {
    if (c < 0x80) return true;
    switch (encoding) {
        case EncAscii: return false;
        case EncLatin1: return c < 0x100;
        case EncLatin0:
            // Latin-1 but for the eight positions Latin-9 gave to other characters.
            if (latin9Byte(c) >= 0) return true;
            return c < 0x100 && c != 0xA4 && c != 0xA6 && c != 0xA8 && c != 0xB4 && c != 0xB8 && c != 0xBC &&
                   c != 0xBD && c != 0xBE;
        case EncMac: return macRomanByte(c) >= 0;
        case EncWin1252: return (c >= 0xA0 && c <= 0xFF) || win1252Byte(c) >= 0;
        case EncIbm858: return ibm858Byte(c) >= 0;
        default: return true;
    }
}

OutputStream* newOutputStreamOverStdio(Allocator* allocator, FILE* file, CharEncoding encoding, NewlineStyle nl) {
    if (!file) return nullptr;
    OutputStream* out = newStream(allocator, encoding, nl, OutputToStdio);
    makeStdioSink(&out->sink, file);
    out->file = file;
    return out;
}

OutputStream* newOutputStreamOverBuffer(Allocator* allocator, Buffer* buf, CharEncoding encoding, NewlineStyle nl) {
    if (!buf) return nullptr;
    OutputStream* out = newStream(allocator, encoding, nl, OutputToBuffer);
    makeBufferSink(&out->sink, buf);
    return out;
}

OutputStream* newOutputStreamOverSink(Allocator* allocator, const ByteSink* sink, CharEncoding encoding, NewlineStyle nl) {
    if (!sink || !sink->putByte) return nullptr;
    OutputStream* out = newStream(allocator, encoding, nl, OutputToSink);
    // The ByteSink record is copied, so the caller's may go away, but whatever its pointers refer
    // to must last until the stream is freed, because freeing still writes pending bytes.
    out->sink = *sink;
    return out;
}

OutputStream* newOutputStreamOverRooms(Allocator* allocator, const OutputRooms* rooms, CharEncoding encoding, NewlineStyle nl) {
    if (!rooms || !rooms->next) return nullptr;
    OutputStream* out = newStream(allocator, encoding, nl, OutputToRooms);
    out->rooms = *rooms;
    size_t size = 0;
    uint8_t* room = rooms->next(rooms->data, nullptr, 0, &size);
    setBlock(out, room, size);
    return out;
}

namespace {

// The last hand-over of a stream over rooms: the bytes written, and no room wanted.
void closeRooms(OutputStream* out) {
    out->rooms.next(out->rooms.data, out->block, size_t(out->pos - out->block), nullptr);
    out->block = out->pos = out->limit = out->fastLimit = nullptr;
}

}  // namespace

void freeOutputStream(OutputStream* out) {
    if (!out) return;
    if (out->kind == OutputToRooms) {
        closeRooms(out);
        release(out->allocator, out);
        return;
    }
    flushOutputStream(out);
    if (out->permanent) return;
    if (out->kind == OutputToStdio && out->file) fclose(out->file);
    release(out->allocator, out);
}

void freeOutputStreamKeepFile(OutputStream* out) {
    if (!out) return;
    if (out->kind == OutputToRooms) {
        closeRooms(out);
        release(out->allocator, out);
        return;
    }
    flushOutputStream(out);
    if (out->permanent) return;
    release(out->allocator, out);
}

OutputStream* standardErrorStream() {
    // Made once, even when the first documents are created on several threads at once.
    static OutputStream* const stream = makeStandardErrorStream();
    return stream;
}

// Every LF comes here, since both fast paths refuse it. CR and LF are encoded separately, so in
// UTF-16 each becomes a full two-byte unit. The flush waits until the whole line end is in the
// block.
void putCharSlow(OutputStream* out, uint32_t c) {
    if (c != '\n') {
        encodeOne(out, c);
        return;
    }
    if (out->newline == NewlineCRLF) {
        encodeOne(out, '\r');
        encodeOne(out, '\n');
    } else {
        encodeOne(out, out->newline == NewlineCR ? '\r' : '\n');
    }
    if (out->lineFlush) flushOutputStream(out);
}

// Each round copies a stretch of plain characters, then gives the one that stopped it to
// putCharSlow. That guarantees progress: when the block is full, the slow call empties it and the
// next round resumes copying; when the fast path is closed, every character takes the slow call.
void putChars(OutputStream* out, const uint32_t* chars, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t* p = out->pos;
        uint8_t* limit = out->fastLimit;
        // Eight characters at a time while all of them are their own byte: a form the
        // compiler turns into a few vector instructions.
        while (n - i >= 8 && limit - p >= 8) {
            const uint32_t* c = chars + i;
            bool special = false;
            for (int k = 0; k < 8; ++k) special |= (c[k] >= 0x80) | (c[k] == '\n');
            if (special) break;
            for (int k = 0; k < 8; ++k) p[k] = uint8_t(c[k]);
            p += 8;
            i += 8;
        }
        while (i < n && p < limit) {  // the position stays in a register
            uint32_t c = chars[i];
            if (c >= 0x80 || c == '\n') break;
            *p++ = uint8_t(c);
            ++i;
        }
        // The local position must be stored before putCharSlow, which writes at out->pos and may
        // reset it to the block's start.
        out->pos = p;
        if (i < n) putCharSlow(out, chars[i++]);
    }
}

namespace {

// The length of the run at s of bytes below 0x80 other than LF: the bytes that are their
// own character and need no line-end treatment.
inline size_t plainAsciiRun(const uint8_t* s, const uint8_t* end) {
    const uint8_t* p = s;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    auto stops = [&](const uint8_t* at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, lf))));
    };
    while (end - p >= 16) {
        if (unsigned mask = stops(p)) return size_t(p - s) + unsigned(__builtin_ctz(mask));
        p += 16;
    }
    // The rest of a run of 16 bytes or more in one more step, the last 16 bytes, of which
    // those already looked at count for nothing.
    if (p > s && p < end) {
        size_t seen = size_t(16 - (end - p));
        if (unsigned mask = stops(end - 16) >> seen) return size_t(p - s) + unsigned(__builtin_ctz(mask));
        return size_t(end - s);
    }
#endif
    // Short runs: eight bytes at a time while eight are there.
    while (end - p >= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        uint64_t x = w ^ 0x0A0A0A0A0A0A0A0Aull;  // a zero byte where there is a line feed
        uint64_t special = (w | ((x - 0x0101010101010101ull) & ~x)) & 0x8080808080808080ull;
        if (special) break;
        p += 8;
    }
    while (p < end && *p < 0x80 && *p != '\n') ++p;
    return size_t(p - s);
}

// Whether UTF-8 output carries the character as the line buffer holds it, byte for byte:
// what encoding it again would write.
inline bool keptAsItIs(uint32_t c) { return c >= 0x80 && c <= 0x10FFFF && c != 0xFFFE && c != 0xFFFF; }

}  // namespace

void putCharsUtf8(OutputStream* out, const uint8_t* bytes, size_t n) {
    const uint8_t* s = bytes;
    const uint8_t* end = bytes + n;
    const bool direct = out->fastLimit == out->limit;
    const bool utf8 = out->encoding == EncUtf8;
    while (s < end) {
        if (direct) {
            // The longest run of bytes that are the output's own, copied into the block in
            // one step: ASCII but the line feed and, in UTF-8 output, the sequence of every
            // character UTF-8 carries. A finished line of plain text is one run.
            const uint8_t* run = s + plainAsciiRun(s, end);
            if (utf8) {
                while (run < end && *run >= 0x80) {
                    uint32_t c;
                    const uint8_t* next = takeExtendedUtf8(run, &c);
                    if (!keptAsItIs(c)) break;
                    run = next + plainAsciiRun(next, end);
                }
            }
            if (run > s) {
                writeBytes(out, s, size_t(run - s));
                s = run;
                if (s == end) return;
            }
        }
        uint32_t c;
        s = takeExtendedUtf8(s, &c);
        putChar(out, c);
    }
}

void putByteOrderMark(OutputStream* out) {
    switch (out->encoding) {
        case EncUtf8: case EncUtf16le: case EncUtf16be: case EncUtf16:
            // U+FEFF is encoded like any other character, so the mark takes the stream's own byte
            // order: EF BB BF in UTF-8, FF FE in little-endian UTF-16.
            putChar(out, 0xFEFF);
            return;
        default:
            return;
    }
}

// For "ab\ncd" this writes ab, a line end, then cd. On a line-flushed stream cd stays in the block
// until a later line end or flush.
void putMessageText(OutputStream* out, const char* text, size_t length) {
    if (!text) return;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + length;
    while (p < end) {
        const auto* lf = static_cast<const uint8_t*>(memchr(p, '\n', size_t(end - p)));
        const uint8_t* stop = lf ? lf : end;
        writeBytes(out, p, size_t(stop - p));
        if (!lf) break;
        putCharSlow(out, '\n');
        p = lf + 1;
    }
}

void putMessage(OutputStream* out, const char* text, size_t length, bool lineEnd) {
    if (!out) return;
    SharedStreamLock lock(out);
    putMessageText(out, text, length);
    if (lineEnd) putMessageText(out, "\n", 1);
    // Whoever else writes to the same destination must find this message already there.
    if (!out->lineFlush) deliverOutputStream(out);
}

void putMessageBlock(OutputStream* out, const char* text, size_t length) {
    if (!out) return;
    SharedStreamLock lock(out);
    bool lineFlush = out->lineFlush;
    out->lineFlush = false;
    putMessageText(out, text, length);
    out->lineFlush = lineFlush;
    flushOutputStream(out);
}

void flushOutputStream(OutputStream* out) {
    SharedStreamLock lock(out);
    handOver(out);
    if (out->file) fflush(out->file);
}

void deliverOutputStream(OutputStream* out) {
    SharedStreamLock lock(out);
    handOver(out);
}

// Turning this on sends nothing by itself; bytes already pending wait for the next line end.
void setOutputLineFlush(OutputStream* out, bool on) { out->lineFlush = on; }

}  // namespace vesk
