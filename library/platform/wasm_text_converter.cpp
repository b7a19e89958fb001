// WebAssembly has no character-set converter: a browser gives a module none to call, and
// the package carries no tables of its own for encodings the library does not decode. A
// document declared in one of them is read as the library's own encodings allow, with a
// message that its encoding could not be converted, as on any platform without a converter.
#ifdef __EMSCRIPTEN__

#include "platform/text_converter.h"

namespace vesk::platform {

struct TextConverter {};

TextConverter* openTextConverter(const char*) { return nullptr; }

void closeTextConverter(TextConverter*) {}

ConvertStop convertText(TextConverter*, const uint8_t**, const uint8_t*, uint8_t**, uint8_t*) {
    return ConvertStop::Invalid;
}

}  // namespace vesk::platform

#endif
