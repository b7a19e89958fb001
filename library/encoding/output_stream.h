// The output stream: the single path by which characters leave the system. Encodes each
// character in the output encoding, applies the newline style and hands bytes to a sink
// in blocks.
//
// Buffering: bytes collect in a block inside the stream and reach the sink (in one
// sinkWrite per block) when the block is full, on flushOutputStream and when the stream
// is freed. Anyone who writes to the same FILE (or Buffer, or sink) by other means while
// the stream lives must call flushOutputStream first, or their bytes will come before
// bytes the stream has already accepted. A Buffer written through a stream is complete
// only after a flush or the free. Streams can be made line-flushed, which the
// standard-error stream is, so messages leave the process one whole line at a time.
//
// A stream over rooms (OutputToRooms) has no block of its own: its owner hands it room to
// write into, in memory of the owner's, and takes the bytes back at each hand-over, where
// they already are: the bytes are written once, where they are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "vesk/core.h"
#include "vesk/encodings.h"

namespace vesk {


enum OutputSinkKind : int {
    OutputToStdio = 0,
    OutputToBuffer = 1,
    OutputToSink = 2,
    OutputToRooms = 3,
};

constexpr size_t OutputBlockSize = 64 * 1024;

// The owner of a stream over rooms: next is told how many bytes the stream wrote at the
// start of the room it last gave (none the first time, with room nothing) and gives the
// next room, of at least MinOutputRoom bytes; when the stream is freed, size is nothing and
// no room is wanted.
struct OutputRooms {
    void* data;
    uint8_t* (*next)(void* data, uint8_t* room, size_t written, size_t* size);
};
constexpr size_t MinOutputRoom = 16;

struct OutputStream {
    CharEncoding encoding;   // of the bytes written
    int iso2022State;        // escape-recogniser state, 0-5
    NewlineStyle newline;    // what LF becomes
    OutputSinkKind kind;
    ByteSink sink;           // where blocks go
    OutputRooms rooms;       // kind 3: where the room comes from and the bytes go
    uint8_t* block;          // the block (or room) bytes collect in
    uint8_t* pos;            // next free byte of block
    uint8_t* limit;          // end of block
    uint8_t* fastLimit;      // limit when characters below 0x80 other than LF are their own
                             // byte in the encoding, else block (closing the fast path)
    bool lineFlush;          // hand the block to the sink at every line end
    bool permanent;          // the standard-error stream: never freed or closed
    FILE* file;              // the stdio stream of kind 0, else nothing
    Allocator* allocator;    // that allocated this record, or nothing for a static one
};

// Creation through the allocator given (the default allocator when it is nothing).
// Each returns nothing when its file, buffer or sink is missing.
OutputStream* newOutputStreamOverStdio(Allocator* allocator, FILE* file, CharEncoding encoding, NewlineStyle nl);
OutputStream* newOutputStreamOverBuffer(Allocator* allocator, Buffer* buf, CharEncoding encoding, NewlineStyle nl);
OutputStream* newOutputStreamOverSink(Allocator* allocator, const ByteSink* sink, CharEncoding encoding, NewlineStyle nl);
OutputStream* newOutputStreamOverRooms(Allocator* allocator, const OutputRooms* rooms, CharEncoding encoding, NewlineStyle nl);
// Flushes pending bytes and frees the stream; for a stdio stream also closes the file,
// except for the process-wide standard-error stream, which is never released or closed.
void freeOutputStream(OutputStream* out);
// Flushes pending bytes and frees the stream without closing its file.
void freeOutputStreamKeepFile(OutputStream* out);

// The process-wide stream over standard error (ascii, newline LF, which the C runtime turns
// into the platform's line end), line-flushed. Made on first use; never released or closed.
OutputStream* standardErrorStream();

// Whether a one-byte output encoding (ascii, latin0, latin1, mac, win1252, ibm858) has a
// byte for the character; every other encoding answers yes.
bool encodingHolds(CharEncoding encoding, uint32_t c);
// The one-byte encodings encodingHolds can answer no for.
inline bool isOneByteEncoding(CharEncoding e) {
    return e == EncAscii || e == EncLatin0 || e == EncLatin1 || e == EncMac || e == EncWin1252 || e == EncIbm858;
}

void putCharSlow(OutputStream* out, uint32_t c);
inline void putChar(OutputStream* out, uint32_t c);
// putChar for each of n characters.
void putChars(OutputStream* out, const uint32_t* chars, size_t n);
// putChar for each character of n bytes in the extended UTF-8 form (utf.h), the form the
// printer's line buffer holds: runs of ASCII, and in UTF-8 output every sequence of a
// character the encoding can carry, are copied as they are.
void putCharsUtf8(OutputStream* out, const uint8_t* bytes, size_t n);
// Writes U+FEFF for utf8 and the UTF-16 encodings; nothing for any other encoding.
void putByteOrderMark(OutputStream* out);
// Message output: the bytes are written unchanged except that each LF goes through
// putChar, so messages get the stream's line ends but no re-encoding.
void putMessageText(OutputStream* out, const char* text, size_t length);
// One message: its bytes as putMessageText writes them, a line end when lineEnd is set, and
// the hand-over to the sink that keeps the order with other writers of the same
// destination. Messages to the process-wide standard-error stream are written one at a
// time, whichever thread writes them.
void putMessage(OutputStream* out, const char* text, size_t length, bool lineEnd);
// Many messages at once, their bytes as putMessageText writes them, then a flush: what a
// line-flushed stream would have written line by line, handed over in one go.
void putMessageBlock(OutputStream* out, const char* text, size_t length);
// Hands pending bytes to the sink (and fflush for stdio streams).
void flushOutputStream(OutputStream* out);
// Hands pending bytes to the sink without flushing a stdio stream: enough to keep the
// order with other writers of the same FILE, without a system call per message.
void deliverOutputStream(OutputStream* out);
// Line-flushed streams hand their block to the sink after every line end.
void setOutputLineFlush(OutputStream* out, bool on);

inline CharEncoding outputEncoding(const OutputStream* out) { return out->encoding; }
inline NewlineStyle outputNewline(const OutputStream* out) { return out->newline; }
inline void setOutputNewline(OutputStream* out, NewlineStyle nl) { out->newline = nl; }
inline OutputSinkKind outputSinkKind(const OutputStream* out) { return out->kind; }
inline FILE* outputFile(const OutputStream* out) { return out->file; }  // kind 0, else nothing

// ---- inline fast path ----

inline void putChar(OutputStream* out, uint32_t c) {
    uint8_t* p = out->pos;
    if (c < 0x80 && c != '\n' && p < out->fastLimit) {
        *p = uint8_t(c);
        out->pos = p + 1;
        return;
    }
    putCharSlow(out, c);
}

}  // namespace vesk
