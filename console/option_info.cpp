/*
 * Turns the library's option catalogue into what the console listings print. The two list
 * functions choose and order the options, and describeOption then fills one OptionInfo per option
 * from the document's present settings. Tag lists take a second route: describeOption gives only
 * their label and a sample of values, and callers fetch the tags themselves through declaredTags.
 * Nothing is kept between calls, so a listing reflects the document at the moment it is asked.
 */
#include "option_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vesk/language.h"

namespace vesk::console {

namespace {

bool isEncodingOption(OptionId id) {
    return id == OptCharEncoding || id == OptInputEncoding || id == OptOutputEncoding;
}

bool isListed(const OptionDef* option) { return getOptionCategory(option) != VeskInternalCategory; }

}  // namespace

bool isTagListOption(OptionId id) {
    return id == OptNewBlocklevelTags || id == OptNewEmptyTags || id == OptNewInlineTags || id == OptNewPreTags;
}

// Joins the labels in pick order, as in "a, b, c"; an option without picks gives an empty string.
std::string pickLabels(const OptionDef* option) {
    std::string labels;
    for (PickIterator it = getFirstPick(option); it;) {
        const char* label = getNextPick(option, &it);
        if (!label) break;
        if (!labels.empty()) labels += ", ";
        labels += label;
    }
    return labels;
}

std::vector<std::string> declaredTags(Document* doc, OptionId id) {
    std::vector<std::string> tags;
    for (DeclaredTagIterator it = getFirstDeclaredTag(doc, id); it;)
        if (const char* tag = getNextDeclaredTag(doc, id, &it)) tags.emplace_back(tag);
    // Tags declared as a, then b, are read as b, a and returned as a, b.
    std::reverse(tags.begin(), tags.end());  // the dictionary keeps the newest first
    return tags;
}

OptionInfo describeOption(Document* doc, const OptionDef* option) {
    OptionInfo info{};
    info.option = option;
    info.name = getOptionName(option);
    MessageCode category = getOptionCategory(option);
    info.categoryName = getOptionCategoryName(category);
    // Every option needs a category with a name, internal ones included if described; otherwise
    // the whole process ends here.
    if (!info.categoryName) {
        fprintf(stderr, getString(TC_STRING_FATAL_ERROR), int(category));
        fprintf(stderr, "\n");
        fflush(stderr);
        abort();
    }

    OptionId id = getOptionId(option);
    // Null and empty text both count as no current value, and currentValue then stays empty.
    auto setCurrent = [&info](const char* text) {
        info.hasCurrentValue = text && *text;
        if (info.hasCurrentValue) info.currentValue = text;
    };
    auto setValues = [&info](std::string text) {
        info.hasValues = true;
        info.values = std::move(text);
    };

    if (isTagListOption(id)) {
        info.typeLabel = "Tag Names";
        setValues("tagX, tagY, ...");
    } else if (isEncodingOption(id)) {
        info.typeLabel = "Encoding";
        const char* encoding = getOptionEncodingName(doc, id);
        // A missing name and "unknown" both show as "?", so an encoding always has a current
        // value.
        setCurrent(encoding && strcmp(encoding, "unknown") != 0 ? encoding : "?");
        setValues(pickLabels(option));
    } else if (id == OptPriorityAttributes) {
        info.typeLabel = "Attributes Names";
        // The names given, joined by ", ", so that an exported configuration keeps them.
        setCurrent(getOptionText(doc, id));
        setValues("attributeX, attributeY, ...");
    } else if (getOptionType(option) == OptionBoolean) {
        info.typeLabel = "Boolean";
        setCurrent(getOptionPickLabel(doc, id));
        setValues(pickLabels(option));
    } else if (getOptionType(option) == OptionInteger && getFirstPick(option)) {
        // Integers with picks must be caught before the plain integer case below, or they would
        // show a bare number instead of a label.
        info.typeLabel = "Enum";
        setCurrent(getOptionPickLabel(doc, id));
        setValues(pickLabels(option));
    } else if (getOptionType(option) == OptionInteger) {
        info.typeLabel = "Integer";
        // The largest 64-bit value has 20 digits, so 24 bytes hold it with its terminator.
        char number[24];
        snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(getOptionValue(doc, id)));
        setCurrent(number);
        setValues(id == OptWrap ? "0 (no wrapping), 1, 2, ..." : "0, 1, 2, ...");
    } else {
        info.typeLabel = "String";
        setCurrent(getOptionText(doc, id));
    }
    // Depends on the exact label set above: renaming "String" there alone would turn this flag on
    // for string options.
    info.hasValuesColumn = strcmp(info.typeLabel, "String") != 0;
    return info;
}

std::vector<const OptionDef*> listedOptionsByCatalogue() {
    std::vector<const OptionDef*> options;
    for (OptionIterator it = getFirstOption(); it;)
        if (const OptionDef* option = getNextOption(&it); option && isListed(option)) options.push_back(option);
    return options;
}

std::vector<const OptionDef*> listedOptionsByName() {
    std::vector<const OptionDef*> options = listedOptionsByCatalogue();
    // strcmp orders by byte value, so the order does not change with the locale; equal names would
    // keep their catalogue order.
    std::stable_sort(options.begin(), options.end(), [](const OptionDef* a, const OptionDef* b) {
        return strcmp(getOptionName(a), getOptionName(b)) < 0;
    });
    return options;
}

}  // namespace vesk::console
