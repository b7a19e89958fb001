// Option values in a document: defaults, storage rules, the change callback, reset,
// snapshot and restore, copying between documents and the adjustments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/option_state.h"
#include "config_fixture.h"

namespace vesk::test {
namespace {

// Drives the option setters and getters on a fresh document and compares what is stored, what is
// reported and what the snapshot holds. Tests on the OptionValues fixture share one list, into
// which recordChange puts the id of each option reported as changed, in order. The list lives
// outside the fixture because the callback receives just the document and the option, and the
// document's app data already points to the base fixture for messages. The adjustment cases run on
// the plain base fixture instead and read the snapshot array directly.
std::vector<OptionId> changed;
void recordChange(Document*, const OptionDef* option) { changed.push_back(option->id); }

class OptionValues : public ConfigTest {
protected:
    // The base constructor has already created the document, so nothing from its creation is
    // recorded. The list outlives each test and must be emptied here, or ids from an earlier test
    // would show up in the next.
    OptionValues() {
        changed.clear();
        setOptionChangeCallback(doc, recordChange);
    }
};

TEST_F(OptionValues, DefaultsAfterCreation) {
    EXPECT_EQ(getOptionValue(doc, OptWrap), 68u);
    EXPECT_EQ(getOptionValue(doc, OptNewline), uint64_t(PlatformNewline));  // LF here, CRLF on Windows
    EXPECT_EQ(getOptionValue(doc, OptDoctype), uint64_t(DoctypeAuto));
    EXPECT_STREQ(getOptionText(doc, OptDoctype), "auto");
    EXPECT_STREQ(getOptionText(doc, OptCssPrefix), "c");
    // Compares addresses, not characters: an option at its default hands out the shared default
    // text itself.
    EXPECT_EQ(getOptionText(doc, OptCssPrefix), getOptionDefaultText(getOptionById(OptCssPrefix)));
    EXPECT_STREQ(getOptionPickLabel(doc, OptAccessibilityCheck), "0 (Vesk Classic)");
    EXPECT_STREQ(getOptionEncodingName(doc, OptCharEncoding), "utf8");
    EXPECT_STREQ(getOptionEncodingName(doc, OptWrap), "unknown");
    EXPECT_FALSE(optionsDifferFromDefaults(doc));
    // Holds although the test has taken no snapshot of its own.
    EXPECT_FALSE(optionsDifferFromSnapshot(doc));
}

TEST_F(OptionValues, RefusedIdsAndMissingDocument) {
    EXPECT_EQ(getOptionValue(nullptr, OptWrap), 0u);
    EXPECT_EQ(setOptionValue(doc, OptionCount, 1), 0);
    EXPECT_EQ(resetOption(doc, OptUnknown), 0);
    EXPECT_EQ(resetOption(doc, OptionCount), 0);
    // A number option yields null here, not its digits as text.
    EXPECT_EQ(getOptionText(doc, OptWrap), nullptr);
    // A number cannot go into a text slot.
    EXPECT_EQ(setOptionValue(doc, OptAltText, 12345), 0);
    // The refused call left the slot as it was, and this option has no default text.
    EXPECT_EQ(getOptionText(doc, OptAltText), nullptr);
    EXPECT_EQ(setOptionValue(doc, OptWrap, 80), 1);
    EXPECT_EQ(getOptionValue(doc, OptWrap), 80u);
}

TEST_F(OptionValues, ChangeCallbackOnlyForRealChanges) {
    setOptionValue(doc, OptWrap, 68);  // the value it has
    // The option holds no text yet, and setting an empty one does not count as a change.
    setOptionText(doc, OptAltText, "");
    EXPECT_TRUE(changed.empty());
    setOptionValue(doc, OptWrap, 70);
    setOptionText(doc, OptAltText, "x");
    setOptionText(doc, OptAltText, "x");
    // Booleans are stored unchanged, not normalised.
    setOptionValue(doc, OptQuiet, 7);
    EXPECT_EQ(getOptionValue(doc, OptQuiet), 7u);
    // Five of the six calls in this test follow the rule of one entry per real change: the equal
    // 68, the empty text and the second "x" leave no trace, which is why OptAltText appears once.
    EXPECT_EQ(changed, (std::vector<OptionId>{OptWrap, OptAltText, OptQuiet}));
}

TEST_F(OptionValues, ResetOneAndAll) {
    setOptionText(doc, OptCssPrefix, "my");
    setOptionValue(doc, OptIndent, TriAuto);
    setOptionText(doc, OptDoctype, "\"-//X//Y\"");
    EXPECT_TRUE(optionsDifferFromDefaults(doc));
    EXPECT_EQ(resetOption(doc, OptCssPrefix), 1);
    // Back to the shared default text, not a copy of it.
    EXPECT_EQ(getOptionText(doc, OptCssPrefix), getOptionDefaultText(getOptionById(OptCssPrefix)));
    EXPECT_EQ(resetOption(doc, OptDoctype), 1);
    EXPECT_STREQ(getOptionText(doc, OptDoctype), "auto");
    EXPECT_EQ(resetAllOptionValues(doc), 1);
    // OptIndent was TriAuto until the full reset; the two text options had already been reset
    // singly.
    EXPECT_EQ(getOptionValue(doc, OptIndent), uint64_t(TriNo));
    EXPECT_FALSE(optionsDifferFromDefaults(doc));
}

TEST_F(OptionValues, SnapshotAndRestore) {
    setOptionValue(doc, OptIndent, TriAuto);
    setOptionText(doc, OptAltText, "kept");
    snapshotOptions(doc);
    // Texts are copied: holding any text counts as different from the snapshot.
    EXPECT_TRUE(optionsDifferFromSnapshot(doc));
    setOptionValue(doc, OptIndent, TriYes);
    setOptionText(doc, OptAltText, "changed");
    // Drops the entries made by the setters above, so that the list shows what the restore alone
    // reports.
    changed.clear();
    restoreOptionsFromSnapshot(doc);
    EXPECT_EQ(getOptionValue(doc, OptIndent), uint64_t(TriAuto));
    EXPECT_EQ(text(OptAltText), "kept");
    // The restore reports through the same callback, and its order is not that of the setter
    // calls, which changed OptIndent first.
    EXPECT_EQ(changed, (std::vector<OptionId>{OptAltText, OptIndent}));
    // Restoring twice changes nothing more.
    changed.clear();
    restoreOptionsFromSnapshot(doc);
    EXPECT_TRUE(changed.empty());
}

TEST_F(OptionValues, SnapshotRestoreKeepsNameListsUsable) {
    setOptionText(doc, OptNewInlineTags, "foo bar");
    snapshotOptions(doc);
    setOptionText(doc, OptNewInlineTags, "other");
    restoreOptionsFromSnapshot(doc);
    // The list was given with a space and reads back joined by a comma and a space, so the text is
    // not returned as typed.
    EXPECT_EQ(text(OptNewInlineTags), "foo, bar");
    setOptionText(doc, OptNewInlineTags, "");
    // A second restore from the same snapshot still works, this time over an emptied list:
    // restoring does not use the snapshot up.
    restoreOptionsFromSnapshot(doc);
    EXPECT_EQ(text(OptNewInlineTags), "foo, bar");
}

// One row: the options set before the snapshot, in order, and the values wanted after it. The
// second list may name options the first never touched, which shows that one option drives
// another.
struct AdjustmentCase {
    const char* name;
    std::vector<std::pair<OptionId, uint64_t>> set;
    std::vector<std::pair<OptionId, uint64_t>> expect;
};

class Adjustments : public ConfigTest, public ::testing::WithParamInterface<AdjustmentCase> {};

TEST_P(Adjustments, AppliedAtEverySnapshot) {
    for (auto [id, value] : GetParam().set) setOptionValue(doc, id, value);
    snapshotOptions(doc);
    for (auto [id, value] : GetParam().expect) {
        EXPECT_EQ(getOptionValue(doc, id), value) << getOptionById(id)->name;
        // The adjusted value must be in the snapshot as well as in the live options.
        EXPECT_EQ(doc->snapshot[id].v, value) << "snapshot of " << getOptionById(id)->name;
    }
}

// For example, WrapZero stores 0 and expects 0x7FFFFFFF, which is 2147483647. Rows also work in
// contrast: XML output in Latin-1 gains a declaration, while ASCII and UTF-16 do not, and NoXml
// shows that Latin-1 alone is not enough. The names become part of the test names, so they must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Adjustments,
    ::testing::Values(
        AdjustmentCase{"EncloseBlockText", {{OptEncloseBlockText, 1}}, {{OptEncloseText, 1}}},
        AdjustmentCase{"IndentNo", {{OptIndent, TriNo}, {OptIndentSpaces, 4}}, {{OptIndentSpaces, 0}}},
        AdjustmentCase{"IndentAuto", {{OptIndent, TriAuto}, {OptIndentSpaces, 4}}, {{OptIndentSpaces, 4}}},
        AdjustmentCase{"WrapZero", {{OptWrap, 0}}, {{OptWrap, 0x7FFFFFFF}}},
        AdjustmentCase{"InputXml",
                       {{OptInputXml, 1}, {OptOutputXhtml, 1}, {OptUppercaseTags, 1}},
                       {{OptOutputXhtml, 0}, {OptOutputXml, 1}, {OptAssumeXmlProcins, 1},
                        {OptUppercaseTags, 0}, {OptQuoteAmpersand, 1}}},
        AdjustmentCase{"OutputXhtml",
                       {{OptOutputXhtml, 1}, {OptUppercaseTags, 1}, {OptUppercaseAttributes, UpperAttrPreserve},
                        {OptOmitOptionalTags, 1}, {OptQuoteAmpersand, 0}},
                       {{OptOutputXml, 1}, {OptUppercaseTags, 0}, {OptUppercaseAttributes, UpperAttrNo},
                        {OptOmitOptionalTags, 0}, {OptQuoteAmpersand, 1}, {OptAddXmlDecl, 0}}},
        AdjustmentCase{"XhtmlLatin1",
                       {{OptOutputXhtml, 1}, {OptOutputEncoding, EncLatin1}},
                       {{OptAddXmlDecl, 1}, {OptOutputBom, TriAuto}}},
        AdjustmentCase{"XmlUtf16",
                       {{OptOutputXml, 1}, {OptOutputEncoding, EncUtf16be}},
                       {{OptAddXmlDecl, 0}, {OptOutputBom, TriYes}}},
        AdjustmentCase{"XmlAscii", {{OptOutputXml, 1}, {OptOutputEncoding, EncAscii}}, {{OptAddXmlDecl, 0}}},
        AdjustmentCase{"NoXml",
                       {{OptOutputEncoding, EncLatin1}, {OptOmitOptionalTags, 1}},
                       {{OptAddXmlDecl, 0}, {OptOmitOptionalTags, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionValues, CopyFromAnotherDocument) {
    Document* source = createDocument();
    setOptionText(source, OptAltText, "from source");
    setOptionValue(source, OptWrap, 0);
    setOptionValue(source, OptOutputXhtml, 1);
    // The source never sets this option, so finding TriNo after the copy shows that defaults are
    // copied over the target's values too.
    setOptionValue(doc, OptIndent, TriYes);
    ASSERT_EQ(copyOptionsFrom(doc, source), 1);
    EXPECT_EQ(text(OptAltText), "from source");
    EXPECT_NE(getOptionText(doc, OptAltText), getOptionText(source, OptAltText));  // a copy
    EXPECT_EQ(getOptionValue(doc, OptIndent), uint64_t(TriNo));
    // The adjustments ran on the copy.
    EXPECT_EQ(getOptionValue(doc, OptWrap), 0x7FFFFFFFu);
    EXPECT_EQ(getOptionValue(doc, OptOutputXml), 1u);
    // The target's old values went to its snapshot.
    EXPECT_EQ(doc->snapshot[OptIndent].v, uint64_t(TriYes));
    // Released before the text is read again, to show that the copy does not depend on the
    // source's memory. The fixture releases just its own document, so this one is released by
    // hand.
    releaseDocument(source);
    EXPECT_EQ(text(OptAltText), "from source");
    EXPECT_EQ(copyOptionsFrom(doc, nullptr), 0);
}

}  // namespace
}  // namespace vesk::test
