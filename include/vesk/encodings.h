// Character encoding identifiers, as used by the encoding options and switches.
#pragma once

namespace vesk {

enum CharEncoding : int {
    EncRaw = 0,
    EncAscii = 1,
    EncLatin0 = 2,
    EncLatin1 = 3,
    EncUtf8 = 4,
    EncIso2022 = 5,
    EncMac = 6,
    EncWin1252 = 7,
    EncIbm858 = 8,
    EncUtf16le = 9,
    EncUtf16be = 10,
    EncUtf16 = 11,
    EncBig5 = 12,
    EncShiftjis = 13,
};

// Newline styles, the positions of the newline pick list.
enum NewlineStyle : int {
    NewlineLF = 0,
    NewlineCRLF = 1,
    NewlineCR = 2,
};

// The line ends of the build platform: the default of the newline option.
#ifdef _WIN32
constexpr NewlineStyle PlatformNewline = NewlineCRLF;
#else
constexpr NewlineStyle PlatformNewline = NewlineLF;
#endif

}  // namespace vesk
