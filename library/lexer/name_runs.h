// Taking the name characters of tag and attribute names from the input in one step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/input_stream.h"
#include "lexer/char_classes.h"
#include "tree/lexer_state.h"

namespace vesk {

// Appends the run of name characters (letters, digits and -.:_) at the read position to
// the lexer's text, lower-cased when asked; the caller goes on with readChar, which also
// delivers what ended the run. Returns how many there were.
inline size_t appendNameRun(Lexer* lexer, InputStream* in, bool lower) {
    const uint8_t* run;
    size_t n = readAcceptedRun(in, nameChars.yes, &run);
    if (n == 0) return 0;
    reserveText(lexer, n);
    uint8_t* to = lexer->textBuffer + lexer->size;
    if (lower)
        for (size_t i = 0; i < n; ++i) to[i] = uint8_t(toLower(run[i]));
    else
        for (size_t i = 0; i < n; ++i) to[i] = run[i];
    lexer->size += uint32_t(n);
    lexer->textBuffer[lexer->size] = '\0';
    return n;
}

}  // namespace vesk
