// Option values held by a document: defaults, the storage rules, snapshot and restore,
// and the adjustments by which options imply one another.
#pragma once

#include <cstdint>

#include "tree/option_values.h"
#include "vesk/encodings.h"
#include "vesk/option_ids.h"

namespace vesk {

struct Document;

void initOptionValues(Document* doc);         // every option and snapshot slot to its default
void resetAllOptions(Document* doc);          // defaults again, then drop every declared tag
void freeOptionValues(Document* doc);         // release owned texts of values and snapshot
void takeOptionSnapshot(Document* doc);       // apply the adjustments, then copy into the snapshot
void restoreOptionSnapshot(Document* doc);    // copy the snapshot back (re-declaring changed tags)

// The storage rules every setter goes through: integers are stored unchanged; a text is
// copied (the catalogue's default text is shared, an empty text is stored as nothing) and
// the old one released; the option-change callback is called when the value changed.
void storeOptionInteger(Document* doc, OptionId id, uint64_t value);
void storeOptionText(Document* doc, OptionId id, const char* text);
void storeOptionDefault(Document* doc, OptionId id);

// The document turned out to be XHTML (by its doctype or an xml: attribute): unless
// output-html holds the output to HTML, it is written as XHTML, whose names are lower case.
void switchOutputToXhtml(Document* doc);

// Both absent, or byte for byte equal.
bool optionTextsEqual(const char* a, const char* b);

// The adjustments, in their order (run at the end of every configuration file, at every
// snapshot and after copying options between documents).
void applyOptionAdjustments(Document* doc);

// While one lives, the document's messages belong to no input: they are about options (or
// another setting of the document), whatever file was read last.
class MessagesApartFromInput {
public:
    explicit MessagesApartFromInput(Document* doc);
    ~MessagesApartFromInput();
    MessagesApartFromInput(const MessagesApartFromInput&) = delete;
    MessagesApartFromInput& operator=(const MessagesApartFromInput&) = delete;

private:
    Document* doc;
    char* name;
};

// The values the adjustments make of a set of values, without a document: texts are the
// same pointers, so adjusted lives no longer than values.
void adjustedOptionValues(const OptionValue* values, OptionValue* adjusted);
// Integers by value, texts by content.
bool optionValuesEqual(const OptionValue* a, const OptionValue* b);
// Copies every value as the snapshot does (texts duplicated through doc's allocator, the
// catalogue's default text shared, no callback); to's old texts are released.
void copyOptionValues(Document* doc, OptionValue* to, const OptionValue* from);
// Releases the texts of a set of values filled by copyOptionValues and empties them.
void releaseOptionValues(Document* doc, OptionValue* values);

// char-encoding takes the encoding; input-encoding and output-encoding follow the pair
// rule (the single-byte vendor encodings and ascii write ascii).
void setEncodingPair(Document* doc, CharEncoding encoding);

// Records that the user set option id: setting input-encoding or char-encoding, from any
// source, is a choice of the input encoding that a document's declaration does not
// override.
void noteOptionChoice(Document* doc, OptionId id);

}  // namespace vesk
