// The catalogue lookups: names, iteration, pick lists, cross-references, categories.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vesk/options.h"

namespace vesk {
namespace {

// Queries the option catalogue alone, without a document: lookups by name and id, walks over
// options and pick labels, cross-references, categories and kinds. Failed lookups answer with
// OptionCount where an id is expected and with a null pointer where an entry or a label is. The
// walks share one pattern, an iterator that is passed by address, advances on each call and
// becomes zero at the end.
TEST(OptionCatalogue, NameLookupIgnoresCaseButNotSpaces) {
    EXPECT_EQ(getOptionIdByName("WRAP"), OptWrap);
    EXPECT_EQ(getOptionIdByName("Indent-Spaces"), OptIndentSpaces);
    EXPECT_EQ(getOptionIdByName("wrap "), OptionCount);
    EXPECT_EQ(getOptionIdByName(""), OptionCount);
    EXPECT_EQ(getOptionIdByName(nullptr), OptionCount);
    EXPECT_EQ(getOptionByName("no-such-option"), nullptr);
    EXPECT_EQ(getOptionById(OptionCount), nullptr);
    EXPECT_EQ(getOptionById(OptionId(-1)), nullptr);
}

TEST(OptionCatalogue, EveryEntryIsFoundByItsOwnName) {
    // Collects the names seen so far; insert reports false in its second member when a name occurs
    // twice.
    std::set<std::string> names;
    for (int id = 0; id < OptionCount; ++id) {
        const OptionDef* option = getOptionById(OptionId(id));
        ASSERT_NE(option, nullptr);
        // An entry's id must equal its position, because lookups by id and loops over the ids both
        // count on it.
        EXPECT_EQ(option->id, id);
        EXPECT_EQ(getOptionIdByName(option->name), id) << option->name;
        EXPECT_TRUE(names.insert(option->name).second) << "duplicate name " << option->name;
        EXPECT_NE(getOptionCategoryName(option->category), nullptr);
        // Only string options carry a default text; only css-prefix has one.
        EXPECT_EQ(option->defaultText != nullptr, id == OptCssPrefix);
    }
}

TEST(OptionCatalogue, IterationYieldsEveryIdFrom1ThenEnds) {
    std::vector<int> ids;
    // The walk starts at id 1, so position 0 is left out and the list is one shorter than
    // OptionCount: the first element is 1 and the last is OptionCount - 1.
    OptionIterator it = getFirstOption();
    while (it) ids.push_back(getNextOption(&it)->id);
    ASSERT_EQ(ids.size(), size_t(OptionCount) - 1);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int(i) + 1);
    // Asking again after the end is allowed: the answer is null and the iterator stays zero.
    EXPECT_EQ(getNextOption(&it), nullptr);
    EXPECT_EQ(it, 0u);
}

std::vector<std::string> pickLabels(OptionId id) {
    std::vector<std::string> labels;
    const OptionDef* option = getOptionById(id);
    // An option without a pick list gets a zero iterator at once, so the loop is skipped and the
    // result is empty.
    PickIterator it = getFirstPick(option);
    while (it) labels.push_back(getNextPick(option, &it));
    return labels;
}

TEST(OptionCatalogue, PickListIteration) {
    EXPECT_EQ(pickLabels(OptNewline), (std::vector<std::string>{"LF", "CRLF", "CR"}));
    EXPECT_EQ(pickLabels(OptAltText), std::vector<std::string>{});
    EXPECT_EQ(pickLabels(OptIndent), (std::vector<std::string>{"no", "yes", "auto"}));
    EXPECT_EQ(pickLabels(OptDoctype),
              (std::vector<std::string>{"html5", "omit", "auto", "strict", "transitional", "user"}));
    // Labels stand in value order, so a new encoding changes this count, and one put anywhere but
    // at the end also shifts the values behind it.
    EXPECT_EQ(pickLabels(OptCharEncoding).size(), 14u);
    EXPECT_EQ(pickLabels(OptCharEncoding).front(), "raw");
    EXPECT_EQ(pickLabels(OptCharEncoding).back(), "shiftjis");
}

TEST(OptionCatalogue, LabelOfAValue) {
    EXPECT_STREQ(getPickLabel(getOptionById(OptAccessibilityCheck), 2), "2 (Priority 2 Checks)");
    EXPECT_STREQ(getPickLabel(getOptionById(OptCharEncoding), 7), "win1252");
    // The three newline labels have the values 0 to 2, so 3 is the first value past the end; wrap
    // has no labels at all.
    EXPECT_EQ(getPickLabel(getOptionById(OptNewline), 3), nullptr);
    EXPECT_EQ(getPickLabel(getOptionById(OptWrap), 0), nullptr);
}

TEST(OptionCatalogue, CrossReferencesInOrder) {
    // The list ends with OptionCount, not with a null pointer. An option without references still
    // gets a list, whose first element is that end mark, so the loop needs no null check.
    auto related = [](OptionId id) {
        std::vector<int> ids;
        for (const OptionId* r = getOptionCrossReferences(getOptionById(id)); *r != OptionCount; ++r)
            ids.push_back(*r);
        return ids;
    };
    EXPECT_EQ(related(OptNewBlocklevelTags),
              (std::vector<int>{OptNewEmptyTags, OptNewInlineTags, OptNewPreTags, OptCustomTags}));
    EXPECT_EQ(related(OptWrapAttributes), (std::vector<int>{OptWrapScriptLiterals, OptLiteralAttributes}));
    EXPECT_EQ(related(OptNumericEntities), (std::vector<int>{OptDoctype, OptPreserveEntities}));
    EXPECT_EQ(related(OptWrap), std::vector<int>{});
    // A null option also yields an empty list and not a null pointer.
    EXPECT_EQ(*getOptionCrossReferences(nullptr), OptionCount);
}

TEST(OptionCatalogue, CategoryNames) {
    // The valid category numbers run from 301 to 312; the tests below probe one step outside
    // either end.
    EXPECT_STREQ(getOptionCategoryName(301), "VeskDiagnostics");
    EXPECT_STREQ(getOptionCategoryName(312), "VeskInternalCategory");
    EXPECT_EQ(getOptionCategoryName(300), nullptr);
    EXPECT_EQ(getOptionCategoryName(313), nullptr);
    EXPECT_EQ(getOptionCategory(getOptionById(OptNewCustomTags)), VeskInternalCategory);
}

TEST(OptionCatalogue, KindsOfOption) {
    EXPECT_TRUE(isOptionReadOnly(getOptionById(OptDoctypeMode)));
    EXPECT_TRUE(isOptionReadOnly(getOptionById(OptUnknown)));
    EXPECT_FALSE(isOptionReadOnly(getOptionById(OptDoctype)));
    int nameLists = 0;
    for (int id = 0; id < OptionCount; ++id) nameLists += isNameListOption(getOptionById(OptionId(id)));
    // Adds up true results as ones; the total has to be raised when another name-list option joins
    // the catalogue.
    EXPECT_EQ(nameLists, 7);
    EXPECT_TRUE(isNameListOption(getOptionById(OptMute)));
    EXPECT_FALSE(isNameListOption(nullptr));
}

}  // namespace
}  // namespace vesk
