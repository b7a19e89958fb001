// The single-byte codecs, built at compile time from the code-point tables.
#include "encoding/single_byte.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/strings.h"
#include "encoding/code_pages.h"

namespace vesk {

namespace {

struct SingleByteTable {
    const char* name;
    const uint16_t* upper;  // 128 code points
};

#include "encoding/single_byte_tables.inc"

constexpr bool LittleEndian = std::endian::native == std::endian::little;

// A word of the utf8 table: up to three bytes in memory order and their number.
constexpr uint32_t packBytes(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t n) {
    return LittleEndian ? b0 | b1 << 8 | b2 << 16 | n << 24 : b0 << 24 | b1 << 16 | b2 << 8 | n;
}
inline uint32_t packedLength(uint32_t word) { return LittleEndian ? word >> 24 : word & 0xFF; }

constexpr uint32_t packUtf8(uint32_t c) {
    if (c < 0x80) return packBytes(c, 0, 0, 1);
    if (c < 0x800) return packBytes(0xC0 | c >> 6, 0x80 | (c & 0x3F), 0, 2);
    return packBytes(0xE0 | c >> 12, 0x80 | ((c >> 6) & 0x3F), 0x80 | (c & 0x3F), 3);
}

constexpr SingleByteCodec makeCodec(const char* name, const uint16_t* upper) {
    SingleByteCodec codec{};
    codec.name = name;
    for (uint32_t b = 0; b < 0x80; ++b) codec.utf8[b] = packUtf8(b);
    for (uint32_t i = 0; i < 128; ++i) {
        codec.upper[i] = upper[i];
        codec.utf8[0x80 + i] = upper[i] ? packUtf8(upper[i]) : packBytes(InvalidByteMark, 0x80 + i, 0, 2);
    }
    return codec;
}

template <size_t N>
constexpr std::array<SingleByteCodec, N> makeCodecs(const SingleByteTable (&tables)[N]) {
    std::array<SingleByteCodec, N> codecs{};
    for (size_t i = 0; i < N; ++i) codecs[i] = makeCodec(tables[i].name, tables[i].upper);
    return codecs;
}

constexpr auto kWebCodecs = makeCodecs(kSingleByteTables);

// The built-in encodings. Bytes 0x80-0x9F of Latin-1, Latin-9, ASCII and Windows-1252 are
// left to the stream, which maps and reports them by the encoding (and notes their
// position) as it always has; the other bytes are plain characters.
enum class BuiltIn { Raw, Latin1, Latin9, Mac, Ibm858 };

constexpr std::array<uint16_t, 128> builtInUpper(BuiltIn which) {
    std::array<uint16_t, 128> upper{};
    for (uint32_t i = 0; i < 128; ++i) {
        uint32_t b = 0x80 + i;
        switch (which) {
            case BuiltIn::Raw: upper[i] = uint16_t(b); break;
            case BuiltIn::Latin1:
            case BuiltIn::Latin9: upper[i] = b < 0xA0 ? 0 : uint16_t(b); break;
            case BuiltIn::Mac: upper[i] = kMacRoman[i]; break;
            case BuiltIn::Ibm858: upper[i] = kIbm858[i]; break;
        }
    }
    if (which == BuiltIn::Latin9)
        for (const CodePageEntry& e : kLatin9Differences) upper[e.byte - 0x80] = e.code;
    return upper;
}

// The vendor pages map every byte to a character of 0xA0 or above, so none of theirs needs
// the stream's treatment of 0x80-0x9F.
constexpr bool allAboveC1(BuiltIn which) {
    for (uint16_t c : builtInUpper(which))
        if (c < 0xA0) return false;
    return true;
}
static_assert(allAboveC1(BuiltIn::Mac) && allAboveC1(BuiltIn::Ibm858));

constexpr std::array<uint16_t, 128> kRawUpper = builtInUpper(BuiltIn::Raw);
constexpr std::array<uint16_t, 128> kLatin1Upper = builtInUpper(BuiltIn::Latin1);
constexpr std::array<uint16_t, 128> kLatin9Upper = builtInUpper(BuiltIn::Latin9);
constexpr std::array<uint16_t, 128> kMacUpper = builtInUpper(BuiltIn::Mac);
constexpr std::array<uint16_t, 128> kIbm858Upper = builtInUpper(BuiltIn::Ibm858);

constexpr SingleByteCodec kRawCodec = makeCodec(nullptr, kRawUpper.data());
constexpr SingleByteCodec kLatin1Codec = makeCodec(nullptr, kLatin1Upper.data());
constexpr SingleByteCodec kLatin9Codec = makeCodec(nullptr, kLatin9Upper.data());
constexpr SingleByteCodec kMacCodec = makeCodec(nullptr, kMacUpper.data());
constexpr SingleByteCodec kIbm858Codec = makeCodec(nullptr, kIbm858Upper.data());

inline void putWord(uint8_t* o, uint32_t word) { memcpy(o, &word, sizeof word); }

}  // namespace

const SingleByteCodec* singleByteCodecFor(CharEncoding encoding) {
    switch (encoding) {
        case EncRaw: return &kRawCodec;
        case EncAscii: case EncLatin1: case EncWin1252: return &kLatin1Codec;
        case EncLatin0: return &kLatin9Codec;
        case EncMac: return &kMacCodec;
        case EncIbm858: return &kIbm858Codec;
        default: return nullptr;
    }
}

const SingleByteCodec* singleByteCodecNamed(const char* name) {
    if (!name) return nullptr;
    for (const SingleByteCodec& codec : kWebCodecs)
        if (compareCaseless(codec.name, name) == 0) return &codec;
    return nullptr;
}

void decodeSingleBytes(const SingleByteCodec* codec, const uint8_t** in, const uint8_t* inEnd, uint8_t** out,
                       uint8_t* outEnd) {
    const uint8_t* p = *in;
    uint8_t* o = *out;
    const uint32_t* table = codec->utf8;
    // Sixteen bytes per step: copied whole when they are all ASCII, else each through the
    // table (at most three bytes of UTF-8 each, the last word spilling one byte further).
    constexpr size_t StepRoom = 16 * 3 + 1;
    while (inEnd - p >= 16 && size_t(outEnd - o) >= StepRoom) {
#if defined(__SSE2__)
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(v) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
            p += 16;
            o += 16;
            continue;
        }
#else
        uint64_t a, b;
        memcpy(&a, p, 8);
        memcpy(&b, p + 8, 8);
        if (((a | b) & 0x8080808080808080u) == 0) {
            memcpy(o, p, 16);
            p += 16;
            o += 16;
            continue;
        }
#endif
        for (int i = 0; i < 16; ++i) {
            uint32_t word = table[p[i]];
            putWord(o, word);
            o += packedLength(word);
        }
        p += 16;
    }
    while (p < inEnd && size_t(outEnd - o) >= MaxDecodedByte) {
        uint32_t word = table[*p++];
        putWord(o, word);
        o += packedLength(word);
    }
    *in = p;
    *out = o;
}

size_t countDecodedBytes(const uint8_t* utf8, const uint8_t* end) {
    size_t n = 0;
    for (const uint8_t* p = utf8; p < end; ++n) {
        unsigned b = *p;
        p += b < 0x80 ? 1 : b == InvalidByteMark ? 2 : b >= 0xE0 ? 3 : 2;
    }
    return n;
}

}  // namespace vesk
