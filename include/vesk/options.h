// Options: the catalogue of named options and the value operations on a document.
#pragma once

#include <cstdint>

#include "vesk/core.h"
#include "vesk/option_ids.h"

namespace vesk {

struct Document;
struct OptionDef;

// Document value operations. Ids above 102 are refused with 0.
uint64_t getOptionValue(const Document* doc, OptionId id);
const char* getOptionText(const Document* doc, OptionId id);
int setOptionValue(Document* doc, OptionId id, uint64_t value);  // returns 1
// Parses a value text with the option's value parser; 1 on success, 0 on failure
// (the failure has been reported).
int setOptionText(Document* doc, OptionId id, const char* text);
int resetOption(Document* doc, OptionId id);
// Sets an option from a name and a value text, consulting the option callbacks for names
// that are not options; 1 on success, 0 on failure (reported).
int setOptionByName(Document* doc, const char* name, const char* value);
// Loads a configuration file: 0 done, 1 done with configuration messages, -1 not opened.
int loadConfigFile(Document* doc, const char* path);
// Sets char-encoding, input-encoding and output-encoding from an encoding word: 0, or -22.
int setEncodingByName(Document* doc, const char* word);
int setInputEncodingByName(Document* doc, const char* word);
int setOutputEncodingByName(Document* doc, const char* word);

}  // namespace vesk
