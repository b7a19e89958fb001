// Catalogue lookups: options by id and name, iteration, pick lists, cross-references and
// category names. All of them read the one table in option_table.inc.
#include "config/option_table.h"

#include "core/strings.h"
#include "vesk/encodings.h"
#include "vesk/language.h"

namespace vesk {

#include "config/option_table.inc"

// Words compare without regard to case, and a null ends an item's word list early. The result is
// the item's own value, not its position. -1 means no match, and a null list or word gives the
// same.
int pickValueOfWord(const PickList* list, const char* word) {
    if (!list || !word) return -1;
    for (uint32_t i = 0; i < list->count; ++i) {
        const PickItem& item = list->items[i];
        for (const char* accepted : item.words) {
            if (!accepted) break;
            if (compareCaseless(accepted, word) == 0) return int(item.value);
        }
    }
    return -1;
}

// isCatalogued keeps the index inside optionTable, which works because each option's id is its
// position there.
const OptionDef* getOptionById(OptionId id) { return isCatalogued(id) ? &optionTable[id] : nullptr; }

// Walks the whole table for each call, ignoring case, so "WRAP" finds an option named "wrap". A
// null name finds nothing.
const OptionDef* getOptionByName(const char* name) {
    if (!name) return nullptr;
    for (const OptionDef& option : optionTable)
        if (compareCaseless(option.name, name) == 0) return &option;
    return nullptr;
}

// OptionCount stands for "not found", since no entry has that id.
OptionId getOptionIdByName(const char* name) {
    const OptionDef* option = getOptionByName(name);
    return option ? option->id : OptionCount;
}

OptionId getOptionId(const OptionDef* option) { return option ? option->id : OptionCount; }
const char* getOptionName(const OptionDef* option) { return option ? option->name : nullptr; }
OptionType getOptionType(const OptionDef* option) { return option ? option->type : OptionString; }
MessageCode getOptionCategory(const OptionDef* option) {
    return option ? option->category : MessageCode(0);
}
uint64_t getOptionDefaultValue(const OptionDef* option) { return option ? option->defaultValue : 0; }
const char* getOptionDefaultText(const OptionDef* option) { return option ? option->defaultText : nullptr; }
bool isOptionReadOnly(const OptionDef* option) { return option && option->parser == NoParser; }
bool isNameListOption(const OptionDef* option) { return option && option->parser == NameListParser; }

// 0 is the end mark of an iterator, so the walk starts at 1 and entry 0 is not handed out.
OptionIterator getFirstOption() { return 1; }

// Steps the iterator before returning. After the last entry, OptionCount - 1, it becomes 0, and
// the next call returns nothing.
const OptionDef* getNextOption(OptionIterator* iterator) {
    if (!iterator || *iterator == 0 || *iterator >= OptionIterator(OptionCount)) {
        if (iterator) *iterator = 0;
        return nullptr;
    }
    const OptionDef* option = &optionTable[*iterator];
    *iterator = *iterator + 1 < OptionIterator(OptionCount) ? *iterator + 1 : 0;
    return option;
}

// Pick iterators are one more than the item's index, leaving 0 for "no more". A list of three goes
// 1, 2, 3, 0.
PickIterator getFirstPick(const OptionDef* option) {
    return option && option->pickList && option->pickList->count ? 1 : 0;
}

const char* getNextPick(const OptionDef* option, PickIterator* iterator) {
    if (!iterator) return nullptr;
    if (!option || !option->pickList || *iterator == 0 || *iterator > option->pickList->count) {
        *iterator = 0;
        return nullptr;
    }
    const char* label = option->pickList->items[*iterator - 1].label;
    *iterator = *iterator < option->pickList->count ? *iterator + 1 : 0;
    return label;
}

// The value is used directly as an index, so an item's position in its list must equal its value.
const char* getPickLabel(const OptionDef* option, uint64_t value) {
    if (!option || !option->pickList || value >= option->pickList->count) return nullptr;
    return option->pickList->items[value].label;
}

// Never null: with no references the list holds just OptionCount.
const OptionId* getOptionCrossReferences(const OptionDef* option) {
    static constexpr OptionId none[] = {OptionCount};
    return option && option->seeAlso ? option->seeAlso : none;
}

// The descriptions live in the language tables under the option's id.
const char* getOptionDescription(const OptionDef* option) {
    return option && option->id != OptUnknown ? getString(unsigned(option->id)) : nullptr;
}

// The range check comes before the subtraction, so the index cannot wrap below zero. Both end
// codes are accepted.
const char* getOptionCategoryName(unsigned code) {
    if (code < VeskDiagnostics || code > VeskInternalCategory) return nullptr;
    return categoryNames[code - VeskDiagnostics];
}

}  // namespace vesk
