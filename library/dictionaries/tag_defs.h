// Element definitions: what an element is, in which versions it exists, its content
// model, and the routines that parse its content and check its attributes.
#pragma once

#include <cstdint>

#include "dictionaries/tag_ids.h"
#include "lexer/versions.h"

namespace vesk {

struct Document;
struct Node;
struct AttrVersionEntry;

using ContentModel = uint32_t;

enum : ContentModel {
    ModelEmpty = 0x1,
    ModelHtml = 0x2,
    ModelHead = 0x4,
    ModelBlock = 0x8,
    ModelInline = 0x10,
    ModelList = 0x20,
    ModelDefList = 0x40,
    ModelTable = 0x80,
    ModelRowGroup = 0x100,
    ModelRow = 0x200,
    ModelField = 0x400,
    ModelObject = 0x800,
    ModelParam = 0x1000,
    ModelFrames = 0x2000,
    ModelHeading = 0x4000,
    ModelOptionalEnd = 0x8000,
    ModelImage = 0x10000,
    ModelMixed = 0x20000,
    ModelNoIndent = 0x40000,
    ModelObsolete = 0x80000,
    ModelNew = 0x100000,
    ModelOmitStart = 0x200000,
};

// The routine that parses an element's content; ParseNone for the generic XML entry.
enum ParserKind : uint8_t {
    ParseNone = 0,
    ParseHtml,
    ParseHead,
    ParseTitle,
    ParseScript,
    ParseBody,
    ParseFrameSet,
    ParseNoFrames,
    ParseBlock,
    ParseInline,
    ParseEmpty,
    ParseList,
    ParseDefList,
    ParsePre,
    ParseTable,
    ParseColGroup,
    ParseRowGroup,
    ParseRow,
    ParseSelect,
    ParseOptGroup,
    ParseText,
    ParseDatalist,
    ParseForeign,
};

// The routine that checks an element's attributes; CheckDefault is checkAttributes.
enum CheckerKind : uint8_t {
    CheckDefault = 0,
    CheckImg,
    CheckLink,
    CheckArea,
    CheckTable,
    CheckCaption,
    CheckHtml,
};

struct TagDef {
    unsigned id;                     // TagId; 0 for declared elements and the XML entry
    const char* name;                // lower-case element name; owned for declared entries
    VersionSet versions;             // versions in which the element exists
    const AttrVersionEntry* attrVersions; // attribute-version table; empty when none
    ContentModel model;              // content-model bits
    ParserKind parser;               // content parser
    CheckerKind checker;             // attribute checker
    TagDef* next;                    // link in the list of declared entries
};

// Looks an element name up: the built-in table, then declared tags; nothing when unknown.
const TagDef* findTag(Document* doc, const char* name);
// The built-in entry with the given id; nothing for 0 or ids out of range.
const TagDef* lookupTagDef(unsigned id);

}  // namespace vesk
