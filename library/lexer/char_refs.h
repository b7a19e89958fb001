// Character references: decoding `&...` in text and attribute values.
//
// parseEntity is called by the tokenizer (text) and the attribute scanner (values) right
// after they have appended the `&` to the lexer's text buffer. It reads the rest of the
// reference from doc->input and leaves in the buffer, from the `&` on, what the text is to
// hold: the decoded character, or the reference as written when it is not decoded (or
// when preserve-entities keeps it). It reports what it repairs and narrows
// doc->lexer->versions by the versions of each reference it decodes. The character that
// ended the reference (anything but `;`) is pushed back onto the input for the caller.
//
// Modes: the tokenizer passes the mode it reads the text in; LexPreformatted turns a
// decoded U+00A0 into a plain space and LexForeign keeps references ended by `;` as
// written. The attribute scanner passes LexSkipWhitespace, which decodes plainly, and
// inAttribute: there a name without `;` before `=`, a letter or a digit stays text.
//
// Without `;`, numbers and the old names (those of every version, and AMP, COPY, GT, LT,
// QUOT, REG) are decoded; a name that is no reference as a whole is read as its longest
// beginning that is an old name ("&notit;" is U+00AC and "it;"). A reference to a control
// character other than white space is dropped (INVALID_NCR).
#pragma once

#include <cstdint>

#include "lexer/lexer.h"

namespace vesk {

struct Document;

void parseEntity(Document* doc, LexMode mode, bool inAttribute = false);

// The reference text `text` (starting with `&`, without the `;`), as parseEntity reads it:
// numeric (`&#65`, `&#x41`; `&#X41` too unless xml) or named. Found: *code and *versions
// are the code point and the versions in which the reference exists. Not found: *code is
// 0 and *versions VersionXml under xml, else the vendor bits.
bool decodeReference(const char* text, bool xml, uint32_t* code, VersionSet* versions);

}  // namespace vesk
