// The encodings a web page can declare, under every label browsers accept for them
// ("latin1", "x-sjis", "ks_c_5601-1987", ...), and what reads each one here: a decoder of
// our own (CharEncoding) or the platform's converter, by the encoding's canonical name.
#pragma once

#include <cstddef>

#include "vesk/encodings.h"

namespace vesk {

struct WebEncoding {
    const char* name;  // the canonical name ("EUC-KR", "windows-1252"), as converters know it
    int builtin;       // the CharEncoding that decodes it exactly, or -1
    // The built-in decoder passes the bytes through (Big5, Shift_JIS, ISO-2022-JP): it is
    // right only when the output is written in the same encoding.
    bool passesBytes;
};

// The encoding a label names, with ASCII white space around it ignored and ASCII case
// ignored; nothing for labels no browser knows, and for the labels browsers decline to
// decode at all (ISO-2022-KR, HZ-GB-2312, ...).
const WebEncoding* webEncodingForLabel(const char* label, size_t length);

// The entry for UTF-8 (what a declaration of UTF-16 means in a document that could be
// read as ASCII to find it).
const WebEncoding* webEncodingUtf8();

}  // namespace vesk
