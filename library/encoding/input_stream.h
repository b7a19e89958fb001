// The input stream: decodes the bytes of a ByteSource into characters for the tokenizer
// and the configuration reader, with byte-order-mark detection, line-end normalisation,
// tab expansion, dropped control characters, vendor-character mapping, line and column
// counting and pushback that restores positions.
//
// Characters are Unicode code points, except for big5, shiftjis and iso2022 input, whose
// byte values pass through unchanged (two-byte characters as 256 * first + second) for
// the output stream to write back.
//
// Speed: when the source can lend its bytes (peek/skip: buffers, mapped files, and the
// stdio streams this file opens itself), the stream decodes straight from that window and
// tells the source how far it got only when the window is used up or someone else needs
// the source (inputSource, freeInputStream). readChar is inline for printable ASCII when
// nothing is pending: it only moves the read pointer. The column of such characters is
// derived from the pointer (inputColumn), and their entries in the column history are
// kept as one run, written out only when something else happens. Everything else goes
// through readCharSlow. readAsciiRun and readAsciiRunUntil hand the tokenizer whole runs
// of ordinary text. A single-byte encoding (the built-in ones, and those convertInputFrom
// reads by table) is decoded a window at a time into UTF-8 of the stream's own, from the
// first character that is not printable ASCII on, and then read as UTF-8 is; the source is
// told of its bytes only as their characters are read.
//
// Owner: the stream sits below the document, so what it reports and the tab options it
// follows come through an InputStreamOwner that the document supplies (messages/
// document_streams.h makes streams that work for a document). keep-tabs and tab-size are
// asked for when the stream is created and again by detectByteOrderMark (which the parse
// calls after its option adjustments), never per character; refreshInputOptions asks again
// for other callers. A tab expands to at
// most 256 columns whatever tab-size says.
//
// The record is public so that readChar can be inline; use it through the functions
// below only (the column in particular is partly implied by the read pointer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "vesk/core.h"
#include "vesk/encodings.h"
#include "vesk/message_codes.h"

namespace vesk {

struct InputStream;
struct InputConversion;
struct SingleByteCodec;
struct StdioBlockSource;
struct TableDecoding;

// Who a stream works for. Every member may be empty: a stream without an owner reports
// nothing and expands tabs to 8 columns.
struct InputStreamOwner {
    void* context;  // handed back to each call
    // The stream has reached a character worth a message: its line and column.
    void (*notePosition)(void* context, int line, int column);
    // A decoding problem with the character concerned (or the encoding found, for
    // ENCODING_MISMATCH) and whether the character was dropped.
    void (*report)(void* context, MessageCode code, uint32_t c, bool discarded);
    // keep-tabs and tab-size.
    void (*tabOptions)(void* context, bool* keepTabs, int64_t* tabSize);
};

enum InputSourceKind : int {
    InputFromFile = 0,    // stdio stream or mapped file
    InputFromBuffer = 1,  // a Buffer
    InputFromSource = 2,  // a caller's ByteSource
};

constexpr int InputHistoryLimit = 63;  // columns kept for ungetChar

// A stretch of the column history: characters read at columns start, start + 1, ...
struct ColumnRun {
    int start;
    int count;
};

// The stop characters of a run (readAsciiRun, readAsciiRunUntil).
constexpr int MaxRunStops = 8;
struct RunStops {
    const uint8_t* table = nullptr;  // the table they came from, for the cache
    int count = 0;                   // -1: the table has too many for the list
    uint8_t list[MaxRunStops] = {};
    uint64_t set[2] = {0, 0};        // the same as bits, for bytes below 0x80
    void add(uint8_t b) {
        list[count++] = b;
        if (b < 0x80) set[b >> 6] |= uint64_t(1) << (b & 63);
    }
    bool has(unsigned b) const { return b < 0x80 && ((set[b >> 6] >> (b & 63)) & 1); }
};
constexpr int InputRunStopCache = 4;

struct InputStream {
    // Hot state first: the inline fast path touches only cur and fastEnd.
    const uint8_t* cur;          // next unread byte of the source's window
    const uint8_t* fastEnd;      // end of the window while the fast path is open, else windowStart
    const uint8_t* fastMark;     // where the fast path last started: bytes fastMark..cur were
                                 // read by it, one column each
    const uint8_t* end;          // end of the window
    const uint8_t* windowStart;  // bytes windowStart..cur are read but not yet skipped in the source
    int line;                    // line of the next character, 1-based
    int column;                  // column of the character at fastMark (use inputColumn)
    bool fast;                   // nothing pending and the encoding passes ASCII bytes through
    bool asciiTransparent;       // the encoding delivers bytes 0x20-0x7E as themselves
    bool pushedBack;             // the pushback stack is not empty
    bool keepTabs;               // keep-tabs, read at creation
    int tabSize;                 // tab-size, read at creation
    int pendingTabSpaces;        // spaces still owed for a tab being expanded
    int pendingRaw;              // a raw character read ahead (after a CR), or NoRawChar
    int* pushback;               // pushed-back characters, last on top
    uint32_t pushCount;
    uint32_t pushCapacity;
    int iso2022State;            // escape-recogniser state, 0-5
    CharEncoding encoding;       // being decoded
    InputSourceKind kind;
    ByteSource source;           // where the bytes come from
    StdioBlockSource* ownStdio;  // the block source made for a stdio stream, else nothing
    bool ownWindow;              // the window is the stream's own memory: read ahead or
                                 // converted (its bytes already taken from the source), or
                                 // decoded by a table (which accounts for them itself)
    uint8_t* readAhead;          // bytes taken from the source to look at before reading
    InputConversion* conversion; // the platform converter the bytes go through, or nothing
    const SingleByteCodec* singleByte;  // the table the bytes are decoded by, or nothing
    TableDecoding* decoding;     // the table's UTF-8 window, made when reading needs it
    InputStreamOwner owner;      // messages and tab options; members may be empty
    Allocator* allocator;
    // Column history: the columns at which the last characters were read (at most
    // InputHistoryLimit), newest last, as runs of consecutive columns in a ring.
    uint16_t historyNewest;      // ring slot of the newest run
    uint16_t historyRuns;        // runs in use
    int historyEntries;          // columns held, over all runs
    ColumnRun history[InputHistoryLimit + 1];
    RunStops runStops[InputRunStopCache];  // stop sets of the tables readAsciiRun saw last
    uint32_t runStopsNext;                 // the cache slot to replace next
};

constexpr int NoRawChar = -2;

// Creation. All streams are allocated through the allocator given (the default allocator
// when it is nothing); the owner is copied and may be nothing.
InputStream* newInputStreamOverBuffer(Allocator* allocator, const InputStreamOwner* owner, Buffer* buf,
                                      CharEncoding encoding);
// Reads the stream in blocks; the FILE is not closed by freeInputStream. Nothing when file
// is missing.
InputStream* newInputStreamOverStdio(Allocator* allocator, const InputStreamOwner* owner, FILE* file,
                                     CharEncoding encoding);
InputStream* newInputStreamOverSource(Allocator* allocator, const InputStreamOwner* owner,
                                      const ByteSource* source, CharEncoding encoding);
// For sources made by the library itself (the mapped file): the fields are copied; kind 0.
InputStream* newInputStreamOverOwnSource(Allocator* allocator, const InputStreamOwner* owner,
                                         const ByteSource* source, CharEncoding encoding);
// Frees the stream and what it made itself; the source passed in stays the caller's, and
// has been told about every byte the stream consumed.
void freeInputStream(InputStream* in);

// Once, before the first read: looks for a byte-order mark on the raw bytes. Returns
// its encoding (EncUtf16be, EncUtf16le or EncUtf8) and makes it the stream's encoding,
// reporting ENCODING_MISMATCH when the configured encoding does not agree; returns -1
// and leaves the bytes unread when there is none. The caller records the mark in the
// document (input-encoding, the input BOM flag).
int detectByteOrderMark(InputStream* in);

// Before the first read (after detectByteOrderMark): the next raw bytes, at most wanted of
// them and fewer only when the input ends sooner, without consuming them. *bytes stays
// valid until the next call on the stream.
size_t peekInputBytes(InputStream* in, size_t wanted, const uint8_t** bytes);

// Before the first read: from here on the bytes are in the named character set (a web
// encoding name, "windows-1256", "EUC-KR"): a single-byte one is decoded by its table, any
// other goes through the platform's converter, and the stream reads the result as UTF-8. A
// byte the character set does not allow becomes U+FFFD, reported as INVALID_ENCODED_BYTES
// with the byte. false, and nothing changed, when neither can read that character set.
bool convertInputFrom(InputStream* in, const char* charset);
// The character set being converted from (by table or converter), or nothing.
const char* inputConversionName(const InputStream* in);

// The next character, or EndOfStream.
int readCharSlow(InputStream* in);
inline int readChar(InputStream* in);
// Pushes a character back; it is returned by the next readChar exactly as given, with
// the line and column it had. EndOfStream is ignored.
void ungetChar(InputStream* in, int c);
// True when no character is left: nothing pushed back or pending and the source at its end.
bool inputAtEnd(InputStream* in);

// Consumes the longest run of characters at the read position that readChar would return
// one by one as themselves (printable ASCII, 0x20-0x7E) and whose entry in stop (128
// entries, nonzero = stop; may be nothing) is zero. Advances the column (and the history
// used by ungetChar) past them and points *run at their bytes, which stay valid until the
// next call on the stream. Returns 0 when the next character is not such a character or
// the fast path is not available (pushback or a tab pending, a source without a window,
// an encoding that is not ASCII-transparent); the caller then goes on with readChar,
// which also delivers the character that ended a run.
size_t readAsciiRun(InputStream* in, const uint8_t* stop, const uint8_t** run);
// readAsciiRun that goes on through the characters of two bytes or more that readChar
// returns as they are (in UTF-8 input read from the window: every valid sequence): the
// run's bytes are then exactly the UTF-8 of the characters it stands for, one column each.
// For readers that append what they read unchanged.
size_t readTextRun(InputStream* in, const uint8_t* stop, const uint8_t** run);
// Stop tables must not change once used: the stream remembers the stop characters of the
// last few tables it was given, by address, to scan sixteen bytes per step (tables with
// more than MaxRunStops printable stop characters are scanned byte by byte).
//
// The same with the stop characters given as text (at most MaxRunStops of them, e.g.
// "<& "; further ones are ignored; may be nothing).
size_t readAsciiRunUntil(InputStream* in, const char* stops, const uint8_t** run);

// Consumes the white space at the read position (spaces, tabs with the spaces they expand
// to, line ends of every form, and the spaces still owed for a tab) exactly as readChar
// would deliver it one character at a time, columns, lines and the history for ungetChar
// included; returns how many characters that was. Stops at anything else, and at once
// where readChar has to take the slow way (pushback, an encoding whose bytes are not
// ASCII). For readers that drop or collapse white space.
size_t skipWhiteSpace(InputStream* in);

inline int inputLine(const InputStream* in) { return in->line; }
inline int inputColumn(const InputStream* in) { return in->column + int(in->cur - in->fastMark); }
inline void setInputLine(InputStream* in, int line) { in->line = line; }
void setInputColumn(InputStream* in, int column);
inline CharEncoding inputEncoding(const InputStream* in) { return in->encoding; }
// Whether code point c can stand as itself among the characters of `encoding`: a
// character reference's code point, for instance. Big5 and Shift_JIS pass their own
// characters through as 256 * first + second, at 0x8000 and above (Shift_JIS also its
// half-width katakana bytes, 0xA1-0xDF), where a code point would be taken for one of
// them; below, and above 0xFFFF, it stands apart.
inline bool holdsCodePoint(CharEncoding encoding, uint32_t c) {
    if ((encoding != EncBig5 && encoding != EncShiftjis) || c < 0x80 || c > 0xFFFF) return true;
    return c < 0x8000 && !(encoding == EncShiftjis && c >= 0xA1 && c <= 0xDF);
}
void setInputEncoding(InputStream* in, CharEncoding encoding);
inline InputSourceKind inputSourceKind(const InputStream* in) { return in->kind; }
// The source, brought up to date with what the stream has consumed. Reading from it
// directly and then from the stream again is allowed, except while the platform's
// converter reads the bytes (it reads ahead).
ByteSource* inputSource(InputStream* in);
// Asks the owner for keep-tabs and tab-size again.
void refreshInputOptions(InputStream* in);

// Consumes the run at the read position of characters that readChar would return one by
// one as themselves and whose entry in accept (256 entries) is nonzero; accept must hold
// nothing but printable ASCII (0x20-0x7E). Points *run at their bytes, valid until the
// next call on the stream. Nothing when the fast path is closed; a run may also stop short
// at the end of the window, where readChar goes on. For short runs (names): no setup.
inline size_t readAcceptedRun(InputStream* in, const uint8_t* accept, const uint8_t** run);

// The bytes from the read position to the end of the window while the fast path is open
// (nothing otherwise), for a reader that decides on several at once; takeFastBytes then
// consumes n of them, all of which must be printable ASCII (0x20-0x7E): exactly what n
// calls of readChar would have consumed.
inline size_t fastWindow(const InputStream* in, const uint8_t** bytes) {
    *bytes = in->cur;
    return in->fastEnd > in->cur ? size_t(in->fastEnd - in->cur) : 0;
}
inline void takeFastBytes(InputStream* in, size_t n) { in->cur += n; }

// ---- inline fast path ----

inline int readChar(InputStream* in) {
    const uint8_t* p = in->cur;
    if (p < in->fastEnd) {
        unsigned b = *p;
        if (b - 0x20u < 0x5Fu) {
            in->cur = p + 1;
            return int(b);
        }
    }
    return readCharSlow(in);
}

inline size_t readAcceptedRun(InputStream* in, const uint8_t* accept, const uint8_t** run) {
    const uint8_t* p = in->cur;
    const uint8_t* q = p;
    const uint8_t* e = in->fastEnd;  // at or before cur when the fast path is closed
    while (q < e && accept[*q]) ++q;
    in->cur = q;  // their columns follow from the pointer
    *run = p;
    return size_t(q - p);
}

}  // namespace vesk
