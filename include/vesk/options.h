// Options: the catalogue of named options and the value operations on a document.
//
// The catalogue is read-only data shared by every document: one OptionDef per OptionId,
// looked up by id or by name. A document holds one value per option; setters, resets,
// snapshot and restore all follow the same storage rules (texts are copied, an empty text
// is stored as nothing, the option-change callback is called when a value really changed).
#pragma once

#include "vesk/export.h"

#include <cstdint>

#include "vesk/core.h"
#include "vesk/encodings.h"
#include "vesk/message_codes.h"
#include "vesk/option_ids.h"

namespace vesk {

struct Document;

// The value type of an option.
enum OptionType : int {
    OptionString = 0,
    OptionInteger = 1,
    OptionBoolean = 2,
};

// Values of the enumerated options: the positions in their pick lists.
enum TriState : int { TriNo = 0, TriYes = 1, TriAuto = 2 };  // the auto-boolean options
// doctype-mode (the doctype option's mode).
enum DoctypeMode : int {
    DoctypeHtml5 = 0,
    DoctypeOmit = 1,
    DoctypeAuto = 2,
    DoctypeStrict = 3,
    DoctypeLoose = 4,  // "transitional"
    DoctypeUser = 5,
};
enum RepeatedAttributes : int { KeepFirst = 0, KeepLast = 1 };
enum AttributeSort : int { SortNone = 0, SortAlpha = 1 };
enum CustomTagsMode : int {
    CustomTagsNo = 0,
    CustomTagsBlocklevel = 1,
    CustomTagsEmpty = 2,
    CustomTagsInline = 3,
    CustomTagsPre = 4,
};
enum UppercaseAttributes : int { UpperAttrNo = 0, UpperAttrYes = 1, UpperAttrPreserve = 2 };
enum MessageFormat : int { MessageFormatText = 0, MessageFormatJson = 1 };

// The routine that reads an option's value from text. NoParser: the option cannot be set
// from text (unknown! and doctype-mode).
enum OptionParser : uint8_t {
    NoParser = 0,
    IntegerParser,   // unsigned decimal digits
    PickParser,      // one word of the option's pick list
    TabsFlagParser,  // indent-with-tabs: a boolean word; yes also sets indent-spaces to 1
    EncodingParser,  // an encoding short name; char-encoding also sets the encoding pair
    StringParser,    // the rest of the line, optionally quoted
    CssPrefixParser, // css-prefix: a CSS name, stored with a trailing "-"
    DoctypeParser,   // doctype: a quoted public identifier or a doctype-mode word
    NameListParser,  // words separated by spaces, tabs and commas, over continuation lines
};

// One entry of a pick list: its label, the value it stands for (its position) and the
// words that select it on input (compared ignoring ASCII case; the array ends early with
// nothing when fewer than ten words are accepted).
struct PickItem {
    const char* label;
    uint32_t value;
    const char* words[11];
};

// The accepted words of an enumerated or boolean option, at most 15 entries.
struct PickList {
    const PickItem* items;
    uint32_t count;
};

// One catalogue entry.
struct OptionDef {
    OptionId id;               // equal to the entry's position in the catalogue
    MessageCode category;      // VeskDiagnostics ... VeskInternalCategory (301-312)
    const char* name;          // lower-case words joined by hyphens
    OptionType type;
    uint64_t defaultValue;     // integer and boolean options
    OptionParser parser;
    const PickList* pickList;  // or nothing
    const char* defaultText;   // string options: owned by the catalogue, or nothing
    const OptionId* seeAlso;   // related options ending with OptionCount, or nothing
};

// ---- Catalogue lookups (no document needed) ----

VESK_API const OptionDef* getOptionById(OptionId id);           // ids below OptionCount; nothing above
VESK_API const OptionDef* getOptionByName(const char* name);    // ASCII case ignored; nothing if unknown
VESK_API OptionId getOptionIdByName(const char* name);          // OptionCount if unknown

// Field access; a missing entry gives OptionCount, nothing, 0 or false.
VESK_API OptionId getOptionId(const OptionDef* option);
VESK_API const char* getOptionName(const OptionDef* option);
VESK_API OptionType getOptionType(const OptionDef* option);
VESK_API MessageCode getOptionCategory(const OptionDef* option);
VESK_API uint64_t getOptionDefaultValue(const OptionDef* option);
VESK_API const char* getOptionDefaultText(const OptionDef* option);
VESK_API bool isOptionReadOnly(const OptionDef* option);        // no value parser
VESK_API bool isNameListOption(const OptionDef* option);        // read by the name-list parser

// Iteration over the catalogue: ids 1 to OptionCount - 1 in order (unknown! is never yielded).
//   for (OptionIterator it = getFirstOption(); it;) { const OptionDef* o = getNextOption(&it); ... }
using OptionIterator = uintptr_t;
VESK_API OptionIterator getFirstOption();
VESK_API const OptionDef* getNextOption(OptionIterator* iterator);  // the iterator becomes 0 after the last

// Iteration over the labels of an option's pick list; the first iterator is 0 when the
// option has none.
using PickIterator = uintptr_t;
VESK_API PickIterator getFirstPick(const OptionDef* option);
VESK_API const char* getNextPick(const OptionDef* option, PickIterator* iterator);
// The label at a position of the option's pick list, or nothing.
VESK_API const char* getPickLabel(const OptionDef* option, uint64_t value);

// The related options shown as "see also", ending with OptionCount (never nothing).
VESK_API const OptionId* getOptionCrossReferences(const OptionDef* option);

// The description of an option in the current language (a paragraph in a little HTML:
// code, var, em, strong, br and a elements, and the references &lt; &gt; &amp;), or
// nothing for the options that have none.
VESK_API const char* getOptionDescription(const OptionDef* option);

// "VeskDiagnostics" ... "VeskInternalCategory" for 301-312; nothing for any other code.
VESK_API const char* getOptionCategoryName(unsigned code);

// ---- Document value operations. Ids from OptionCount on are refused with 0. ----

// The stored integer (doctype reads doctype-mode); 0 for texts or without a document.
VESK_API uint64_t getOptionValue(const Document* doc, OptionId id);
// The stored text; for doctype the user's text in user mode, else the mode's label.
VESK_API const char* getOptionText(const Document* doc, OptionId id);
// The label of the current value in the option's pick list, or nothing.
VESK_API const char* getOptionPickLabel(const Document* doc, OptionId id);
// The short name of the encoding held by an encoding option, or "unknown".
VESK_API const char* getOptionEncodingName(const Document* doc, OptionId id);
// Stores an integer or boolean unchanged (doctype sets doctype-mode); 1, or 0 for a
// string option, which cannot hold a number.
VESK_API int setOptionValue(Document* doc, OptionId id, uint64_t value);
// Parses a value text with the option's value parser; 1 on success, 0 on failure
// (the failure has been reported).
VESK_API int setOptionText(Document* doc, OptionId id, const char* text);
// The default of one option (ids from 1): 1, else 0.
VESK_API int resetOption(Document* doc, OptionId id);
// Defaults for every option, then every declared tag is dropped: 1, or 0 without a document.
VESK_API int resetAllOptionValues(Document* doc);
// Applies the adjustments between options, then copies every value into the snapshot.
VESK_API int snapshotOptions(Document* doc);
// Copies the snapshot back, re-declaring the tags of tag lists that changed.
VESK_API int restoreOptionsFromSnapshot(Document* doc);
// Makes every option of doc equal to that of source (see the catalogue rules); 1, or 0.
VESK_API int copyOptionsFrom(Document* doc, const Document* source);
// 1 when any option from 1 on differs from its default / any value from its snapshot slot.
VESK_API int optionsDifferFromDefaults(const Document* doc);
VESK_API int optionsDifferFromSnapshot(const Document* doc);

// Iteration over the tags declared through one of the tag-list options (new-blocklevel-tags,
// new-empty-tags, new-inline-tags, new-pre-tags), newest first; the first iterator is 0
// for any other option or when none is declared. Declaring or dropping tags ends the
// validity of an iterator.
//   for (DeclaredTagIterator it = getFirstDeclaredTag(doc, id); it;) { const char* tag = getNextDeclaredTag(doc, id, &it); ... }
using DeclaredTagIterator = uintptr_t;
VESK_API DeclaredTagIterator getFirstDeclaredTag(Document* doc, OptionId id);
VESK_API const char* getNextDeclaredTag(Document* doc, OptionId id, DeclaredTagIterator* iterator);

// Sets an option from a name and a value text, consulting the option callbacks for names
// that are not options; 1 on success, 0 on failure (reported).
VESK_API int setOptionByName(Document* doc, const char* name, const char* value);

// Loads a configuration file: 0 done, 1 done with configuration messages, -1 not opened
// (reported), -22 without a document. A leading "~/" stands for $HOME.
VESK_API int loadConfigFile(Document* doc, const char* path);
// The same, reading the file in the named encoding (an unknown name counts as not opened).
VESK_API int loadConfigFileWithEncoding(Document* doc, const char* path, const char* encoding);
// Whether the file named by a configuration path (with "~/" expanded) exists.
VESK_API bool configFileExists(Document* doc, const char* path);

// Writes "name: value" lines for the options that differ from their defaults, in the
// current output-encoding and newline: 0, -1 when the file cannot be opened or a value
// has no label, -22 without a document or destination.
VESK_API int saveConfigFile(Document* doc, const char* path);
VESK_API int saveConfigToSink(Document* doc, ByteSink* sink);

// Sets char-encoding, input-encoding and output-encoding from an encoding word (ascii,
// latin0, mac, win1252 and ibm858 write ascii; the others read and write the same): 0,
// or -22 after reporting an unknown word.
VESK_API int setEncodingByName(Document* doc, const char* word);
VESK_API int setInputEncodingByName(Document* doc, const char* word);
VESK_API int setOutputEncodingByName(Document* doc, const char* word);

}  // namespace vesk
