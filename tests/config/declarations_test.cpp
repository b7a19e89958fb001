// What the name-list options leave in the dictionaries: declared tags (kept, dropped and
// re-declared as options change) and the priority-attribute list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_fixture.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/tag_defs.h"

namespace vesk::test {
namespace {

// Feeds tag names and attribute names to the name-list options, through the setter or a loaded
// configuration text, and compares the option text with what the dictionaries then hold. The
// fixture's document carries all the state, and a small cursor walk turns its declared tags into a
// list. The text and the tags can part: a new text replaces the old one while earlier tags stay,
// until a reset, a restore or a copy rebuilds them.
class Declarations : public ConfigTest {
protected:
    // Declared names of one kind, oldest first.
    std::vector<std::string> declared(DeclaredTagKind kind) {
        std::vector<std::string> names;
        // The zeroed cursor starts a walk that yields the newest name first, so each name is
        // inserted at the front.
        DeclaredTagCursor cursor{};
        while (const char* name = nextDeclaredTag(doc, kind, &cursor)) names.insert(names.begin(), name);
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(Declarations, ContinuationLinesDeclareEveryWord) {
    // The indented second line continues the list, while the third starts a new option because it
    // begins in the first column.
    EXPECT_EQ(load("new-inline-tags: foo, bar\n  baz\nnew-pre-tags: code-block\n"), 0);
    EXPECT_EQ(text(OptNewInlineTags), "foo, bar, baz");
    EXPECT_EQ(declared(DeclaredInline), (Names{"foo", "bar", "baz"}));
    EXPECT_EQ(declared(DeclaredPre), Names{"code-block"});
}

TEST_F(Declarations, LaterOccurrencesReplaceTheTextButKeepTheTags) {
    setOptionText(doc, OptNewEmptyTags, "one");
    setOptionText(doc, OptNewEmptyTags, "two");
    EXPECT_EQ(text(OptNewEmptyTags), "two");
    EXPECT_EQ(declared(DeclaredEmpty), (Names{"one", "two"}));
}

TEST_F(Declarations, RestoreRedeclaresAListThatChanged) {
    setOptionText(doc, OptNewBlocklevelTags, "kept");
    setOptionText(doc, OptNewInlineTags, "stays");
    snapshotOptions(doc);
    // Two words are added to the one in the snapshot, so the restore has to drop tags as well as
    // put the old text back.
    setOptionText(doc, OptNewBlocklevelTags, "added later");
    EXPECT_EQ(declared(DeclaredBlock), (Names{"kept", "added", "later"}));
    restoreOptionsFromSnapshot(doc);
    EXPECT_EQ(text(OptNewBlocklevelTags), "kept");
    EXPECT_EQ(declared(DeclaredBlock), Names{"kept"});
    EXPECT_EQ(declared(DeclaredInline), Names{"stays"});
}

TEST_F(Declarations, ResetDropsTheTagsOfItsKind) {
    setOptionText(doc, OptNewBlocklevelTags, "b1");
    setOptionText(doc, OptNewInlineTags, "i1");
    // Only the inline kind is emptied here; the block tag must survive until all options are
    // reset.
    resetOption(doc, OptNewInlineTags);
    EXPECT_EQ(declared(DeclaredInline), Names{});
    EXPECT_EQ(declared(DeclaredBlock), Names{"b1"});
    resetAllOptionValues(doc);
    EXPECT_EQ(declared(DeclaredAnyKind), Names{});
}

TEST_F(Declarations, CopyRedeclaresTheSourceLists) {
    Document* source = createDocument();
    setOptionText(source, OptNewPreTags, "listing-x");
    // The target starts with a tag of its own, to show that the copy replaces declarations and
    // does not merge them.
    setOptionText(doc, OptNewPreTags, "mine");
    copyOptionsFrom(doc, source);
    EXPECT_EQ(declared(DeclaredPre), Names{"listing-x"});
    releaseDocument(source);
}

TEST_F(Declarations, Word2000DeclaresItsParagraphTagAtTheSnapshot) {
    // Setting the option declares nothing yet; the tag appears with the adjustments that the
    // snapshot applies.
    setOptionValue(doc, OptWord2000, 1);
    EXPECT_EQ(declared(DeclaredInline), Names{});
    snapshotOptions(doc);
    EXPECT_EQ(declared(DeclaredInline), Names{"o:p"});
}

TEST_F(Declarations, CustomTagsChooseTheKindOfNewCustomTags) {
    // The first line comes before custom-tags is set, so its name is refused as unknown and the
    // load returns 1. After blocklevel is chosen, the same option name is accepted and declares a
    // block tag.
    EXPECT_EQ(load("new-custom-tags: my-widget\ncustom-tags: blocklevel\nnew-custom-tags: my-box\n"), 1);
    EXPECT_EQ(reported, Names{"STRING_UNKNOWN_OPTION: unknown option: new-custom-tags"});
    EXPECT_EQ(declared(DeclaredBlock), Names{"my-box"});
}

TEST_F(Declarations, PriorityAttributes) {
    EXPECT_EQ(load("priority-attributes: id,\n name title\n"), 0);
    const char* const* names = priorityAttributes(doc);
    // The loop below dereferences the array up to its null terminator, so a missing array has to
    // stop the test here.
    ASSERT_NE(names, nullptr);
    Names list;
    for (; *names; ++names) list.push_back(*names);
    EXPECT_EQ(list, (Names{"id", "name", "title"}));
    EXPECT_EQ(text(OptPriorityAttributes), "id, name, title");
}

}  // namespace
}  // namespace vesk::test
