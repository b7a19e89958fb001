// What the listings show of one option: its type label, current value and allowed values,
// and the orders in which the listings walk the catalogue.
#pragma once

#include <string>
#include <vector>

#include "vesk/options.h"

namespace vesk::console {

struct OptionInfo {
    const OptionDef* option;
    const char* name;
    const char* categoryName;   // "VeskDiagnostics" ...
    const char* typeLabel;      // "Boolean", "Enum", "Integer", "String", "Encoding", ...
    bool hasCurrentValue;
    std::string currentValue;   // the value as a configuration file would give it
    bool hasValues;
    std::string values;         // what the option accepts, as the help shows it
    bool hasValuesColumn;       // every type but "String"
};

// Describes an option with the document's current values. A category outside the
// catalogue's range is a defect: it is reported on standard error and the program aborts.
OptionInfo describeOption(Document* doc, const OptionDef* option);

// The options the listings show (every one but the internal ones), in catalogue order or
// in name order (byte comparison).
std::vector<const OptionDef*> listedOptionsByCatalogue();
std::vector<const OptionDef*> listedOptionsByName();

// The labels of an option's pick list joined by ", ".
std::string pickLabels(const OptionDef* option);

// Whether an option declares tags (the four tag-list options), and the tags it declared,
// in the order they were declared.
bool isTagListOption(OptionId id);
std::vector<std::string> declaredTags(Document* doc, OptionId id);

}  // namespace vesk::console
