// The character-set converter over the Windows code pages (MultiByteToWideChar, then
// WideCharToMultiByte to UTF-8).
//
// The Windows calls convert whole buffers and only say that a buffer held something
// invalid, not where, so the bytes are handed over in runs of whole characters: the
// length of each character follows from its first bytes, by the kind of code page. A run
// that fails is converted again a character at a time up to the one at fault. ISO-2022-JP
// keeps a state in its escape sequences: each run between two of them is converted with
// the last designation in front of it.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/text_converter.h"

namespace vesk::platform {

namespace {

enum class PageKind { DoubleByte, Gb18030, EucJp, Iso2022Jp };

struct CodePage {
    const char* charset;
    UINT page;
    PageKind kind;
    UINT fallback = 0;  // the page to use where the system lacks the first, or 0
};

// The multi-byte web encodings Windows has code pages for (the single-byte ones are read
// by the library's own tables).
constexpr CodePage kCodePages[] = {
    // The web's GBK is read as GB18030, its superset, or as Windows' own GBK where the
    // system has no GB18030.
    {"GBK", 54936, PageKind::Gb18030, 936},
    {"gb18030", 54936, PageKind::Gb18030},
    {"Big5", 950, PageKind::DoubleByte},
    {"EUC-JP", 20932, PageKind::EucJp},
    {"ISO-2022-JP", 50220, PageKind::Iso2022Jp},
    {"Shift_JIS", 932, PageKind::DoubleByte},
    {"EUC-KR", 949, PageKind::DoubleByte},
};

bool sameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

constexpr size_t RunBytes = 2048;  // bytes handed to Windows at once
constexpr uint8_t Esc = 0x1B;

}  // namespace

struct TextConverter {
    UINT page;
    PageKind kind;
    uint8_t designation[4];  // ISO-2022-JP: the escape sequence in force
    int designationLength;   // 0: ASCII
};

namespace {

// The length of the character that starts at p, or 0 when the bytes end inside it.
size_t characterLength(const TextConverter* c, const uint8_t* p, const uint8_t* end) {
    uint8_t b = *p;
    size_t n = 1;
    switch (c->kind) {
        case PageKind::Iso2022Jp:
            break;
        case PageKind::DoubleByte:
            if (IsDBCSLeadByteEx(c->page, b)) n = 2;
            break;
        case PageKind::Gb18030:
            if (b >= 0x81 && b <= 0xFE) {
                if (end - p < 2) return 0;
                n = p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
            }
            break;
        case PageKind::EucJp:
            if (b == 0x8F)
                n = 3;
            else if (b == 0x8E || (b >= 0xA1 && b <= 0xFE))
                n = 2;
            break;
    }
    return size_t(end - p) < n ? 0 : n;
}

// The bytes as UTF-8 into [*out, outEnd); false when they are invalid or do not fit (fits
// tells which).
bool convertRun(const TextConverter* c, const uint8_t* bytes, size_t length, uint8_t** out, uint8_t* outEnd,
                bool* fits) {
    *fits = true;
    WCHAR wide[RunBytes + 8];
    // Stateful code pages take no flags.
    DWORD flags = c->kind == PageKind::Iso2022Jp ? 0 : MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(c->page, flags, reinterpret_cast<LPCCH>(bytes), int(length), wide,
                                int(sizeof wide / sizeof wide[0]));
    if (n <= 0) return false;
    int need = WideCharToMultiByte(CP_UTF8, 0, wide, n, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return false;
    if (need > outEnd - *out) {
        *fits = false;
        return false;
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, n, reinterpret_cast<LPSTR>(*out), need, nullptr, nullptr);
    *out += need;
    return true;
}

ConvertStop convertPlain(TextConverter* c, const uint8_t** in, const uint8_t* inEnd, uint8_t** out, uint8_t* outEnd) {
    while (*in < inEnd) {
        // A run of whole characters.
        const uint8_t* p = *in;
        const uint8_t* runEnd = p;
        while (runEnd < inEnd && size_t(runEnd - p) < RunBytes) {
            size_t n = characterLength(c, runEnd, inEnd);
            if (n == 0 || size_t(runEnd - p) + n > RunBytes) break;
            runEnd += n;
        }
        if (runEnd == p) return ConvertStop::Incomplete;  // the bytes end inside a character
        bool fits;
        if (convertRun(c, p, size_t(runEnd - p), out, outEnd, &fits)) {
            *in = runEnd;
            continue;
        }
        // One character at a time, up to the one that is invalid or does not fit.
        while (*in < runEnd) {
            size_t n = characterLength(c, *in, runEnd);
            if (!convertRun(c, *in, n, out, outEnd, &fits)) return fits ? ConvertStop::Invalid : ConvertStop::OutputFull;
            *in += n;
        }
    }
    return ConvertStop::InputUsed;
}

// An escape sequence of ISO-2022-JP at p: its length, 0 when the bytes end inside it, -1
// when it is none of the sequences the encoding uses.
int escapeLength(const uint8_t* p, const uint8_t* end) {
    if (end - p < 3) return 0;
    if (p[1] == '(' && (p[2] == 'B' || p[2] == 'J' || p[2] == 'I')) return 3;
    if (p[1] == '$' && (p[2] == '@' || p[2] == 'B')) return 3;
    if (p[1] == '$' && p[2] == '(') return end - p < 4 ? 0 : p[3] == 'D' ? 4 : -1;
    return -1;
}

ConvertStop convertIso2022Jp(TextConverter* c, const uint8_t** in, const uint8_t* inEnd, uint8_t** out,
                             uint8_t* outEnd) {
    while (*in < inEnd) {
        const uint8_t* p = *in;
        if (*p == Esc) {
            int n = escapeLength(p, inEnd);
            if (n == 0) return ConvertStop::Incomplete;
            if (n < 0) return ConvertStop::Invalid;
            bool ascii = p[1] == '(' && (p[2] == 'B' || p[2] == 'J');
            c->designationLength = ascii ? 0 : n;
            memcpy(c->designation, p, size_t(n));
            *in += n;
            continue;
        }
        // The bytes up to the next escape, in whole characters of the designated set.
        const uint8_t* runEnd = p;
        while (runEnd < inEnd && *runEnd != Esc && size_t(runEnd - p) < RunBytes - 8) ++runEnd;
        bool twoBytes = c->designationLength > 0 && c->designation[1] == '$';
        if (twoBytes && (runEnd - p) % 2 != 0) --runEnd;
        if (runEnd == p) return ConvertStop::Incomplete;
        uint8_t run[RunBytes];
        size_t length = size_t(c->designationLength);
        memcpy(run, c->designation, length);
        memcpy(run + length, p, size_t(runEnd - p));
        length += size_t(runEnd - p);
        bool fits;
        if (!convertRun(c, run, length, out, outEnd, &fits)) return fits ? ConvertStop::Invalid : ConvertStop::OutputFull;
        *in = runEnd;
    }
    return ConvertStop::InputUsed;
}

}  // namespace

TextConverter* openTextConverter(const char* charset) {
    if (!charset) return nullptr;
    for (const CodePage& entry : kCodePages) {
        if (!sameName(entry.charset, charset)) continue;
        UINT page = entry.page;
        PageKind kind = entry.kind;
        if (!IsValidCodePage(page)) {
            if (!entry.fallback || !IsValidCodePage(entry.fallback)) return nullptr;
            page = entry.fallback;
            kind = PageKind::DoubleByte;
        }
        auto* converter = static_cast<TextConverter*>(calloc(1, sizeof(TextConverter)));
        if (!converter) return nullptr;
        converter->page = page;
        converter->kind = kind;
        return converter;
    }
    return nullptr;
}

void closeTextConverter(TextConverter* converter) { free(converter); }

ConvertStop convertText(TextConverter* converter, const uint8_t** in, const uint8_t* inEnd, uint8_t** out,
                        uint8_t* outEnd) {
    if (converter->kind == PageKind::Iso2022Jp) return convertIso2022Jp(converter, in, inEnd, out, outEnd);
    return convertPlain(converter, in, inEnd, out, outEnd);
}

}  // namespace vesk::platform

#endif
