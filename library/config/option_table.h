// The option catalogue as the library sees it: the table itself and the lookups that the
// value parsers, the storage rules and the configuration reader share.
#pragma once

#include <cstdint>

#include "vesk/options.h"

namespace vesk {

extern const OptionDef optionTable[OptionCount];

inline bool isCatalogued(OptionId id) { return unsigned(id) < unsigned(OptionCount); }
inline const OptionDef& optionDef(OptionId id) { return optionTable[id]; }

// The value of the pick-list entry that accepts word (ASCII case ignored), or -1.
int pickValueOfWord(const PickList* list, const char* word);

// The tag-list options whose declarations are re-made when their text changes on a restore
// or copy (new-blocklevel-tags, new-empty-tags, new-inline-tags, new-pre-tags).
constexpr OptionId tagListOptions[] = {OptNewBlocklevelTags, OptNewEmptyTags, OptNewInlineTags,
                                       OptNewPreTags};

}  // namespace vesk
