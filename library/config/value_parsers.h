// The value parsers: each reads one option's value from the configuration reading state
// of the document (doc->configStream, current character doc->configChar), starting at the
// current character and leaving it at the first character it did not use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/options.h"

namespace vesk {

struct Document;

// Runs the option's parser over the reading state; its result (1 taken, 0 rejected).
int parseOptionValue(Document* doc, const OptionDef& option);

// Runs the option's parser over a text given directly (command line, text setters),
// read with the raw encoding so its bytes reach the parser unchanged.
int parseOptionText(Document* doc, const OptionDef& option, const char* text);

// Reads a value the way the string parser does (optional quote, the rest of the line,
// leading white space dropped, every later white-space character one space) into dest
// as UTF-8, at most 8190 characters; dest needs RawValueBytes bytes.
constexpr size_t RawValueChars = 8190;
constexpr size_t RawValueBytes = RawValueChars * 4 + 1;
void readRawValue(Document* doc, char* dest);

// Appends one character of the reading state to text: as it came when the stream passes
// bytes through (raw, iso2022, big5, shiftjis: a value above 255 is a byte pair), else in
// UTF-8. Returns the position after it (at most 4 bytes written).
bool configCharsAreBytes(const Document* doc);
uint8_t* appendConfigChar(uint8_t* out, uint32_t c, bool bytes);

// Moves to the next character of the reading state and returns it.
int nextConfigChar(Document* doc);
// Skips spaces and tabs (never line ends).
void skipConfigBlanks(Document* doc);

}  // namespace vesk
