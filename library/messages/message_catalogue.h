// The message catalogue: keys of the public codes, the dispatch table of report messages
// and accessibility findings, and the dialogue table of position-less texts.
#pragma once

#include <cstdint>

#include "vesk/message_codes.h"
#include "vesk/messages.h"

namespace vesk {

// ---- keys (keyOfCode, codeOfKey and nextKeyCode are in vesk/messages.h) ----

// The number of rows of the key table.
uint32_t messageKeyCount();

// ---- dispatch ----

// Which routine turns the caller's arguments into the message's arguments.
enum MessageFormatter : uint8_t {
    FormatAccess,     // accessibility findings: no arguments
    FormatAttribute,  // first further argument an Attribute
    FormatCharacter,  // a character code and a discarded flag
    FormatGeneral,    // texts, codes or nothing, per shape
    FormatDiscard,    // DISCARDING_UNEXPECTED
};

// Where the line and column of a message come from. The three node sources fall back to
// the lexer's position when no node is given.
enum PositionSource : uint8_t {
    FromNode,           // the node's start
    FromElementOrNode,  // the element when one is given, else the node
    FromElement,        // the element
    FromLexer,          // the lexer's current position; 0, 0 without a lexer
    FromInput,          // the input stream's position, copied into the lexer first
    FromNone,           // no position
};

// The arguments a message takes. "desc" is the description of the node, "edesc" that of
// the element; "name" a node's element name. Shapes that print a node name need a node,
// shapes that print an element name need an element; the message is dropped without one.
enum ArgumentShape : uint8_t {
    ShapeNoArguments,
    ShapeDesc,                 // desc
    ShapeElementDesc,          // edesc
    ShapeElementDescDesc,      // edesc, desc
    ShapeTextOrNull,           // the text passed, or "NULL"
    ShapeRequiredText,         // the text passed; dropped without one
    ShapeTwoTexts,             // the two texts passed
    ShapeThreeTexts,           // the three texts passed
    ShapeTwoCodes,             // the two code values passed, as unsigned numbers
    ShapeNodeName,             // node name
    ShapeNodeNameTwice,        // node name, node name
    ShapeNodeNameElementName,  // node name, element name
    ShapeDescElementName,      // desc, element name
    ShapeElementName,          // element name
    ShapeElementNameDesc,      // element name, desc
    ShapeCustomTag,            // edesc, the word for the custom-tags value
    ShapeDescVersion,          // desc, version name
    ShapeDescRequiredText,     // desc, the text passed; dropped without one
    // attribute formatter (the attribute's name and value read "NULL" when absent)
    ShapeName,                 // name
    ShapeDescName,             // desc, name
    ShapeDescValue,            // desc, value
    ShapeDescNameValue,        // desc, name, value
    ShapeDescValueName,        // desc, value, name
    ShapeDescNameVersion,      // desc, name, version name
    // character formatter
    ShapeEncodingNames,        // the input's encoding name, the name of the encoding passed
    ShapeActionDecimal,        // action word, the code in decimal
    ShapeActionHex,            // action word, the code as U+%04X
    ShapeActionEncodingByte,   // action word, the input's character set, the byte as 0x%02X
};

struct DispatchRow {
    uint16_t code;
    uint16_t level;             // ReportLevel
    MessageFormatter formatter;
    PositionSource position;
    ArgumentShape shape;
    uint8_t charAdvice;         // charAdvice bit set by the character formatter
    uint16_t followUp;          // code reported right after this one with the same arguments; 0 none
};

// The dispatch row of a code, or nothing: codes 545-656 and 658-776 have one.
const DispatchRow* findDispatchRow(uint32_t code);

// The level at which reportDialogue prints a code, or 0 when the code is not a dialogue text.
uint32_t dialogueLevel(uint32_t code);

}  // namespace vesk
