// UTF-8 decoding and encoding.
#include "encoding/utf.h"

namespace vesk {

namespace {

// Value range and lead-byte range for each sequence length, 1 to 4: the rows of the
// sequence table for one length folded together. Lengths 5 and 6 never validate.
struct Utf8Range {
    uint32_t low, high;
    uint8_t leadLow, leadHigh;
};
constexpr Utf8Range kRanges[5] = {
    {0, 0, 0, 0},
    {0x0000, 0x007F, 0x00, 0x7F},
    {0x0080, 0x07FF, 0xC2, 0xDF},
    {0x0800, 0xFFFF, 0xE0, 0xEF},  // E1-EF as a whole, so encoded surrogates pass
    {0x10000, 0x10FFFF, 0xF0, 0xF4},
};

// The sequence length a lead byte announces and the value bits it carries; `ok` is
// false for bytes that can never start a valid sequence.
inline int classifyLead(unsigned b, uint32_t* bits, bool* ok) {
    *ok = true;
    if (b < 0x80) { *bits = b; return 1; }
    if ((b & 0xE0) == 0xC0) { *bits = b & 0x1F; return 2; }
    if ((b & 0xF0) == 0xE0) { *bits = b & 0x0F; return 3; }
    if ((b & 0xF8) == 0xF0) { *bits = b & 0x07; return 4; }
    *ok = false;
    if ((b & 0xFC) == 0xF8) { *bits = b & 0x03; return 5; }
    if ((b & 0xFE) == 0xFC) { *bits = b & 0x01; return 6; }
    *bits = b;  // a stray continuation byte, FE or FF
    return 1;
}

inline bool validates(unsigned lead, int length, uint32_t value) {
    if (length > 4) return false;
    if (value == 0xFFFE || value == 0xFFFF || value > 0x10FFFF) return false;
    const Utf8Range& r = kRanges[length];
    return value >= r.low && value <= r.high && lead >= r.leadLow && lead <= r.leadHigh;
}

// fetch() consumes and returns the next byte, or -1 when there is none; reject(b) gives
// back a byte fetch returned that does not continue the sequence.
template <typename Fetch, typename Reject>
inline bool decodeWith(unsigned lead, Fetch fetch, Reject reject, uint32_t* value, int* count) {
    bool ok;
    uint32_t v;
    int length = classifyLead(lead, &v, &ok);
    int used = 1;
    for (; used < length; ++used) {
        int b = fetch();
        if (b < 0) { ok = false; break; }
        if ((b & 0xC0) != 0x80) {
            reject(uint8_t(b));
            ok = false;
            break;
        }
        v = (v << 6) | uint32_t(b & 0x3F);
    }
    *value = v;
    *count = used;
    return ok && validates(lead, length, v);
}

}  // namespace

bool decodeUtf8(const uint8_t* bytes, size_t available, uint32_t* value, int* count) {
    if (available == 0) {
        *value = 0;
        *count = 0;
        return false;
    }
    size_t i = 1;
    return decodeWith(
        bytes[0],
        [&]() -> int { return i < available && bytes[i] != 0 ? bytes[i++] : -1; },
        [&](uint8_t) { --i; }, value, count);
}

bool decodeUtf8FromSource(int lead, ByteSource* source, uint32_t* value, int* count) {
    if (lead < 0) {
        *value = uint32_t(EndOfStream);
        *count = 1;
        return true;
    }
    return decodeWith(
        unsigned(lead),
        [&]() -> int { return source->atEnd(source->data) ? -1 : source->getByte(source->data); },
        [&](uint8_t b) { source->ungetByte(source->data, b); }, value, count);
}

bool encodeUtf8(uint32_t v, uint8_t* out, int* count, ByteSink* sink) {
    int n;
    if (v < 0x80) {
        out[0] = uint8_t(v);
        n = 1;
    } else if (v < 0x800) {
        out[0] = uint8_t(0xC0 | (v >> 6));
        out[1] = uint8_t(0x80 | (v & 0x3F));
        n = 2;
    } else if (v < 0x10000) {
        if (v == 0xFFFE || v == 0xFFFF) {
            *count = 0;
            return false;
        }
        out[0] = uint8_t(0xE0 | (v >> 12));
        out[1] = uint8_t(0x80 | ((v >> 6) & 0x3F));
        out[2] = uint8_t(0x80 | (v & 0x3F));
        n = 3;
    } else if (v <= 0x10FFFF) {
        out[0] = uint8_t(0xF0 | (v >> 18));
        out[1] = uint8_t(0x80 | ((v >> 12) & 0x3F));
        out[2] = uint8_t(0x80 | ((v >> 6) & 0x3F));
        out[3] = uint8_t(0x80 | (v & 0x3F));
        n = 4;
    } else {
        *count = 0;
        return false;
    }
    *count = n;
    if (sink) sinkWrite(sink, out, size_t(n));
    return true;
}

uint8_t* appendUtf8(uint8_t* dest, uint32_t value) {
    int n;
    if (!encodeUtf8(value, dest, &n)) {
        dest[0] = 0xEF;
        dest[1] = 0xBF;
        dest[2] = 0xBD;
        n = 3;
    }
    return dest + n;
}

void bufferAppendUtf8(Buffer* buf, uint32_t value) {
    uint8_t bytes[4];
    uint32_t n = uint32_t(appendUtf8(bytes, value) - bytes);
    bufferAppend(buf, bytes, n);
}

int decodeOneUtf8(const uint8_t* s, uint32_t* value) {
    int count;
    if (!decodeUtf8(s, SIZE_MAX, value, &count)) *value = ReplacementChar;
    return count - 1;
}

}  // namespace vesk
