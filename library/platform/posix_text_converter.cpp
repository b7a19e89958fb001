// The character-set converter over iconv. A WebAssembly build has none
// (wasm_text_converter.cpp): documents in other encodings are reported as not converted.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)

#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include "platform/text_converter.h"

namespace vesk::platform {

struct TextConverter {
    iconv_t handle;
};

namespace {

// The iconv names to try for a web encoding, best first. The web's EUC-KR, Shift_JIS,
// Big5 and GBK are the wider vendor sets that pages actually use, so those come first;
// the plain names are the fallback for converters that lack them.
struct IconvNames {
    const char* charset;
    const char* names[3];
};

constexpr IconvNames kIconvNames[] = {
    {"EUC-KR", {"CP949", "UHC", "EUC-KR"}},
    {"Shift_JIS", {"WINDOWS-31J", "CP932", "SHIFT_JIS"}},
    {"Big5", {"BIG5-HKSCS", "BIG5", nullptr}},
    {"GBK", {"GB18030", "GBK", nullptr}},
};

iconv_t openNamed(const char* name) { return iconv_open("UTF-8", name); }

}  // namespace

TextConverter* openTextConverter(const char* charset) {
    if (!charset || !*charset) return nullptr;
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
    bool listed = false;
    for (const IconvNames& entry : kIconvNames) {
        if (strcasecmp(entry.charset, charset) != 0) continue;
        listed = true;
        for (const char* name : entry.names)
            if (name && (handle = openNamed(name)) != reinterpret_cast<iconv_t>(-1)) break;
        break;
    }
    // Every other web name (EUC-JP, gb18030, ISO-2022-JP, ...) is iconv's own.
    if (!listed) handle = openNamed(charset);
    if (handle == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto* converter = static_cast<TextConverter*>(malloc(sizeof(TextConverter)));
    if (!converter) {
        iconv_close(handle);
        return nullptr;
    }
    converter->handle = handle;
    return converter;
}

void closeTextConverter(TextConverter* converter) {
    if (!converter) return;
    iconv_close(converter->handle);
    free(converter);
}

ConvertStop convertText(TextConverter* converter, const uint8_t** in, const uint8_t* inEnd, uint8_t** out,
                        uint8_t* outEnd) {
    char* from = reinterpret_cast<char*>(const_cast<uint8_t*>(*in));
    char* to = reinterpret_cast<char*>(*out);
    size_t fromLeft = size_t(inEnd - *in);
    size_t toLeft = size_t(outEnd - *out);
    size_t result = iconv(converter->handle, &from, &fromLeft, &to, &toLeft);
    int error = errno;
    *in = reinterpret_cast<const uint8_t*>(from);
    *out = reinterpret_cast<uint8_t*>(to);
    if (result != size_t(-1)) return ConvertStop::InputUsed;
    switch (error) {
        case E2BIG: return ConvertStop::OutputFull;
        case EINVAL: return ConvertStop::Incomplete;
        default: return ConvertStop::Invalid;
    }
}

}  // namespace vesk::platform

#endif
