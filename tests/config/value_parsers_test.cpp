// The value parsers through setOptionText: value texts in, option values and messages out.
#include <gtest/gtest.h>

#include <string>

#include "config_fixture.h"
#include "core/byte_io.h"

namespace vesk::test {
namespace {

// Runs value texts through the option setters and checks three results together: the returned
// status, the value or text then stored, and the number of messages raised. Tables of cases cover
// numbers, pick words, encodings, strings, CSS names, document types and name lists, and each row
// runs on a document of its own. The single tests add what a row cannot show, such as options that
// set others, length limits, callback counts and the wording of messages. A rejected value leaves
// the earlier one in place, so the expected value of a failing row is the default.
struct NumberCase {
    OptionId id;
    const char* text;
    int result;
    uint64_t value;     // read back with getOptionValue
    unsigned messages;  // configuration messages raised
};

// A row gets a new fixture, so message counts start from zero and no value leaks from one row to
// the next.
class NumberParsers : public ConfigTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberParsers, StoreOrReject) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(setOptionText(doc, c.id, c.text), c.result);
    EXPECT_EQ(getOptionValue(doc, c.id), c.value);
    EXPECT_EQ(configMessages(), c.messages);
}

// Integers skip leading blanks and stop at the first character that is not a digit, so \"4x\"
// gives 4, but a sign or a letter in front leaves no digits and is refused. 4294967296 is 2 to the
// power of 32, whose low 32 bits are all zero; the expected 0x7FFFFFFF shows that it is capped,
// not cut. Pick words must match in full: \"ye\" and \"yess\" fail, while \"auto and more\" is cut
// to \"auto\". Failing rows expect the default, such as 2 for indent-spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberParsers,
    ::testing::Values(
        // integer
        NumberCase{OptIndentSpaces, "4", 1, 4, 0}, NumberCase{OptIndentSpaces, "4x", 1, 4, 0},
        NumberCase{OptIndentSpaces, "  \t12", 1, 12, 0}, NumberCase{OptIndentSpaces, "abc", 0, 2, 1},
        NumberCase{OptIndentSpaces, "", 0, 2, 1}, NumberCase{OptIndentSpaces, "-3", 0, 2, 1},
        NumberCase{OptIndentSpaces, "+3", 0, 2, 1}, NumberCase{OptTabSize, "0", 1, 0, 0},
        // huge numbers stay within a 32-bit slot that every reader sees as positive
        NumberCase{OptWrap, "99999999999999999999999", 1, 0x7FFFFFFF, 0},
        NumberCase{OptWrap, "4294967296", 1, 0x7FFFFFFF, 0},
        // pick: whole words, ASCII case ignored, cut at white space
        NumberCase{OptIndent, "auto", 1, TriAuto, 0}, NumberCase{OptIndent, "YES", 1, TriYes, 0},
        NumberCase{OptIndent, "auto and more", 1, TriAuto, 0}, NumberCase{OptIndent, "maybe", 0, TriNo, 1},
        NumberCase{OptIndent, "", 0, TriNo, 1}, NumberCase{OptIndent, "ye", 0, TriNo, 1},
        NumberCase{OptIndent, "yess", 0, TriNo, 1}, NumberCase{OptMarkup, "f", 1, 0, 0},
        NumberCase{OptAccessibilityCheck, "0 (Vesk Classic)", 1, 0, 0},
        NumberCase{OptAccessibilityCheck, "3 (Priority 3 Checks)", 1, 3, 0},
        NumberCase{OptAccessibilityCheck, "4", 0, 0, 1}, NumberCase{OptCustomTags, "t", 0, 0, 1},
        NumberCase{OptDoctype, "loose", 1, DoctypeLoose, 0},
        NumberCase{OptDoctype, "bogus", 0, DoctypeAuto, 1},
        // encodings: short names only
        NumberCase{OptCharEncoding, "utf-8", 0, EncUtf8, 1}, NumberCase{OptCharEncoding, "", 0, EncUtf8, 1},
        NumberCase{OptOutputEncoding, "ShiftJIS", 1, EncShiftjis, 0},
        // read-only options and ids outside the catalogue
        NumberCase{OptDoctypeMode, "strict", 0, DoctypeAuto, 1}, NumberCase{OptUnknown, "1", 0, 0, 1},
        NumberCase{OptionCount, "1", 0, 0, 1}));

TEST_F(ConfigTest, EveryPickWordSelectsItsPosition) {
    // The loop header has no step because getNextOption advances the iterator; leaving the body
    // early with continue is therefore fine.
    for (OptionIterator it = getFirstOption(); it;) {
        const OptionDef* option = getNextOption(&it);
        // Options without a parser refuse any text, so their pick words cannot be tried here.
        if (!option->pickList || option->parser == NoParser) continue;
        for (uint32_t i = 0; i < option->pickList->count; ++i) {
            const PickItem& item = option->pickList->items[i];
            // The stored value must equal the position in the list, since the check further down
            // compares the option with i.
            EXPECT_EQ(item.value, i);
            for (const char* word : item.words) {
                // Unused places in the word array are null and follow the used ones.
                if (!word) break;
                std::string upper = word;
                // The cast keeps bytes above 127 from reaching toupper as negative numbers, for
                // which its behaviour is undefined.
                for (char& ch : upper) ch = char(toupper((unsigned char)ch));
                // Words with spaces ("0 (Vesk Classic)") are cut at the first one and
                // selected by their leading digit.
                EXPECT_EQ(setOptionText(doc, option->id, upper.c_str()), 1) << option->name << " " << word;
                EXPECT_EQ(getOptionValue(doc, option->id), i) << option->name << " " << word;
            }
        }
    }
    EXPECT_EQ(configMessages(), 0u);
}

TEST_F(ConfigTest, BlankPickValueOfTheCommandLineIsMalformed) {
    // A null text counts as an empty value and not as a request to clear the option: both calls
    // fail, and each raises one message.
    EXPECT_EQ(setOptionText(doc, OptIndent, nullptr), 0);
    EXPECT_EQ(setOptionByName(doc, "indent", nullptr), 0);
    EXPECT_EQ(configMessages(), 2u);
}

TEST_F(ConfigTest, TabsFlagSetsOneSpacePerLevel) {
    EXPECT_EQ(setOptionText(doc, OptIndentWithTabs, "no"), 1);
    // \"no\" leaves the width at its default of 2; \"yes\" overwrites it with 1 as a side effect.
    EXPECT_EQ(getOptionValue(doc, OptIndentSpaces), 2u);
    EXPECT_EQ(setOptionText(doc, OptIndentWithTabs, "yes"), 1);
    EXPECT_EQ(getOptionValue(doc, OptIndentWithTabs), 1u);
    EXPECT_EQ(getOptionValue(doc, OptIndentSpaces), 1u);
    // This option takes yes or no only; the third word that indent accepts is refused here.
    EXPECT_EQ(setOptionText(doc, OptIndentWithTabs, "auto"), 0);
    EXPECT_EQ(configMessages(), 1u);
}

// The encodings that one word must select for input and for output. They differ where a word names
// a legacy set for reading but output goes to ASCII, as with \"mac\".
struct EncodingPairCase {
    const char* word;
    CharEncoding in, out;
};

// The parser and the setter by name are tried on the same document, one after the other.
class EncodingPair : public ConfigTest, public ::testing::WithParamInterface<EncodingPairCase> {};

TEST_P(EncodingPair, CharEncodingSetsInputAndOutput) {
    const EncodingPairCase& c = GetParam();
    // Through the parser and through the setter alike.
    ASSERT_EQ(setOptionText(doc, OptCharEncoding, c.word), 1);
    EXPECT_EQ(getOptionValue(doc, OptInputEncoding), uint64_t(c.in));
    EXPECT_EQ(getOptionValue(doc, OptOutputEncoding), uint64_t(c.out));
    // Both options are moved to a value that no row expects, so the second round cannot pass on
    // what the first one left behind.
    setOptionValue(doc, OptInputEncoding, EncUtf16);
    setOptionValue(doc, OptOutputEncoding, EncUtf16);
    // This setter returns 0 for success, while setOptionText returns 1.
    ASSERT_EQ(setEncodingByName(doc, c.word), 0);
    EXPECT_EQ(getOptionValue(doc, OptInputEncoding), uint64_t(c.in));
    EXPECT_EQ(getOptionValue(doc, OptOutputEncoding), uint64_t(c.out));
    // The encoding's name and its pick label have to be the same word, so that a name read here
    // can be given back as a value.
    EXPECT_STREQ(getOptionEncodingName(doc, OptOutputEncoding), getPickLabel(getOptionById(OptOutputEncoding), c.out));
}

// The first five words read a single-byte set and write ASCII, the other four use one encoding
// both ways. \"ascii\" itself reads as Latin-1. Mixed case in some rows checks that case is
// ignored.
INSTANTIATE_TEST_SUITE_P(Words, EncodingPair,
                         ::testing::Values(EncodingPairCase{"ascii", EncLatin1, EncAscii},
                                           EncodingPairCase{"LATIN0", EncLatin0, EncAscii},
                                           EncodingPairCase{"mac", EncMac, EncAscii},
                                           EncodingPairCase{"WIN1252", EncWin1252, EncAscii},
                                           EncodingPairCase{"ibm858", EncIbm858, EncAscii},
                                           EncodingPairCase{"raw", EncRaw, EncRaw},
                                           EncodingPairCase{"latin1", EncLatin1, EncLatin1},
                                           EncodingPairCase{"utf16le", EncUtf16le, EncUtf16le},
                                           EncodingPairCase{"big5", EncBig5, EncBig5}));

TEST_F(ConfigTest, EncodingSettersRejectUnknownWords) {
    // The hyphenated spelling is no accepted word, nor is a null pointer; each of the three
    // refusals adds one message.
    EXPECT_EQ(setEncodingByName(doc, "utf-8"), StatusBadArgument);
    EXPECT_EQ(setInputEncodingByName(doc, "klingon"), StatusBadArgument);
    EXPECT_EQ(setOutputEncodingByName(doc, nullptr), StatusBadArgument);
    EXPECT_EQ(configMessages(), 3u);
    EXPECT_EQ(setInputEncodingByName(doc, "mac"), 0);
    EXPECT_EQ(getOptionValue(doc, OptInputEncoding), uint64_t(EncMac));
    // The input setter must leave the output encoding at its default, unlike setEncodingByName,
    // which sets both.
    EXPECT_EQ(getOptionValue(doc, OptOutputEncoding), uint64_t(EncUtf8));
    // With no document there is nowhere to report to, so the status is the only sign of failure.
    EXPECT_EQ(setEncodingByName(nullptr, "utf8"), StatusBadArgument);
}

// One row for an option read back as text. A refused value may return 0 without a message, so
// result and messages are stated separately.
struct TextCase {
    OptionId id;
    const char* text;
    int result;
    const char* stored;  // getOptionText afterwards; nullptr for nothing
    unsigned messages;
};

// Kept apart from the number cases because the outcome is read with getOptionText, where null
// means that nothing is stored.
class TextParsers : public ConfigTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextParsers, StoreOrReject) {
    const TextCase& c = GetParam();
    EXPECT_EQ(setOptionText(doc, c.id, c.text), c.result);
    const char* stored = getOptionText(doc, c.id);
    // Absent text is checked on its own branch. There the extra output of the stored text is
    // evaluated only after a failure, when the pointer is known not to be null.
    if (c.stored)
        EXPECT_STREQ(stored, c.stored);
    else
        EXPECT_EQ(stored, nullptr) << stored;
    EXPECT_EQ(configMessages(), c.messages);
}

// A quoted string ends at the same kind of quote that opened it, so \"'it\\\"s' no\" keeps the
// double quote and drops the rest. CSS names allow a backslash with up to four hex digits: \\1234x
// passes, \\12345 fails and \"c\" stays. \"LOOSE\" reads back as \"transitional\", the label of
// its mode. For name lists, an empty text clears the option and succeeds, while blanks or commas
// alone return 0 without a message. Empty items vanish, as between \"baz\" and \"qux\".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextParsers,
    ::testing::Values(
        // string: leading white space dropped, inner and trailing kept, one space each
        TextCase{OptAltText, "   a  b  ", 1, "a  b  ", 0}, TextCase{OptAltText, "\"  x 'y' \" z", 1, "x 'y' ", 0},
        TextCase{OptAltText, "'it\"s' no", 1, "it\"s", 0}, TextCase{OptAltText, "", 1, nullptr, 0},
        TextCase{OptAltText, "\"\"", 1, nullptr, 0}, TextCase{OptAltText, "caf\xC3\xA9", 1, "caf\xC3\xA9", 0},
        TextCase{OptAltText, "one\ntwo", 1, "one", 0},
        // css-prefix: a CSS name, stored with its hyphen
        TextCase{OptCssPrefix, "my", 1, "my-", 0}, TextCase{OptCssPrefix, "my-", 1, "my-", 0},
        TextCase{OptCssPrefix, "x1-y", 1, "x1-y-", 0}, TextCase{OptCssPrefix, "a b", 1, "a-", 0},
        TextCase{OptCssPrefix, "\\1234x", 1, "\\1234x-", 0}, TextCase{OptCssPrefix, "a\\_b", 1, "a\\_b-", 0},
        TextCase{OptCssPrefix, "\\12345", 0, "c", 1}, TextCase{OptCssPrefix, "1abc", 0, "c", 1},
        TextCase{OptCssPrefix, "-x", 0, "c", 1}, TextCase{OptCssPrefix, "a_b", 0, "c", 1},
        TextCase{OptCssPrefix, "", 1, nullptr, 0},
        // doctype: a quoted or signed identifier is the user's, a word picks the mode
        TextCase{OptDoctype, "\"-//W3C//DTD HTML 4.01//EN\"", 1, "-//W3C//DTD HTML 4.01//EN", 0},
        TextCase{OptDoctype, "-//ACME//DTD X//EN", 1, "-//ACME//DTD X//EN", 0},
        TextCase{OptDoctype, "strict", 1, "strict", 0}, TextCase{OptDoctype, "LOOSE", 1, "transitional", 0},
        TextCase{OptDoctype, "bogus", 0, "auto", 1}, TextCase{OptDoctype, "", 1, "auto", 0},
        // name lists: words joined by ", "
        TextCase{OptNewInlineTags, "foo, bar\tbaz,,qux", 1, "foo, bar, baz, qux", 0},
        TextCase{OptNewInlineTags, "", 1, nullptr, 0}, TextCase{OptNewInlineTags, "  ", 0, nullptr, 0},
        TextCase{OptNewInlineTags, " , ,", 0, nullptr, 0},
        TextCase{OptPriorityAttributes, "id,name", 1, "id, name", 0},
        TextCase{OptNewPreTags, "a\n  b", 1, "a, b", 0}));

TEST_F(ConfigTest, DoctypeUserTextAndMode) {
    // Quotes make the text an identifier even though they are not stored with it.
    ASSERT_EQ(setOptionText(doc, OptDoctype, "'-//X//Y'"), 1);
    EXPECT_EQ(getOptionValue(doc, OptDoctype), uint64_t(DoctypeUser));
    EXPECT_STREQ(getOptionText(doc, OptDoctype), "-//X//Y");
    // Another mode hides the user's text without losing it.
    setOptionValue(doc, OptDoctype, DoctypeStrict);
    // The mode option is read-only for callers but follows the value set on doctype.
    EXPECT_EQ(getOptionValue(doc, OptDoctypeMode), uint64_t(DoctypeStrict));
    EXPECT_STREQ(getOptionText(doc, OptDoctype), "strict");
    EXPECT_STREQ(getOptionPickLabel(doc, OptDoctype), "strict");
    // Going back to the user mode by number alone brings the earlier text back, since it was kept
    // in its own slot.
    setOptionValue(doc, OptDoctype, DoctypeUser);
    EXPECT_STREQ(getOptionText(doc, OptDoctype), "-//X//Y");
}

TEST_F(ConfigTest, LongNameListWordsAreSplit) {
    // One word of 1030 characters is cut after 1022, and the remaining 8 become a second name, so
    // the option reads back as two entries. The call still succeeds.
    std::string word(1030, 'a');
    ASSERT_EQ(setOptionText(doc, OptNewBlocklevelTags, word.c_str()), 1);
    EXPECT_EQ(text(OptNewBlocklevelTags), std::string(1022, 'a') + ", " + std::string(8, 'a'));
}

TEST_F(ConfigTest, StringValuesStopAfter8190Characters) {
    // 9000 characters go in and the last 810 are dropped; the result is 1 all the same, so a
    // caller gets no sign of the cut.
    std::string value(9000, 'x');
    ASSERT_EQ(setOptionText(doc, OptAltText, value.c_str()), 1);
    EXPECT_EQ(text(OptAltText).size(), 8190u);
}

// Shared by the tests of this file and not cleared by the fixture; a test that uses it has to
// empty it first.
std::vector<std::string> changes;
// Stores the catalogue name, which makes a failed comparison readable.
void recordChange(Document*, const OptionDef* option) { changes.push_back(option->name); }

TEST_F(ConfigTest, NameListCallsTheChangeCallbackOnceWhenTheListChanged) {
    changes.clear();
    setOptionChangeCallback(doc, recordChange);
    // Three words are added, but the callback runs once for the whole list and not per word.
    setOptionText(doc, OptNewEmptyTags, "a b c");
    EXPECT_EQ(changes, std::vector<std::string>{"new-empty-tags"});
    // The separators differ, yet the joined form is \"a, b, c\" again, and the comparison is made
    // on that form.
    setOptionText(doc, OptNewEmptyTags, "a,b,c");  // same text: no call
    EXPECT_EQ(changes.size(), 1u);
    // Removing the text counts as a change, so the callback runs a second time.
    setOptionText(doc, OptNewEmptyTags, "");
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(getOptionText(doc, OptNewEmptyTags), nullptr);
}

TEST_F(ConfigTest, ValuesWithBytesOfAnyKindNeverBreakAParser) {
    std::string bytes;
    // Starts at 1 because a zero byte would end the C string at once.
    for (int b = 1; b < 256; ++b) bytes += char(b);
    for (int id = 1; id < OptionCount; ++id) {
        // The second value begins at index 128, which holds byte 129, so it has no ASCII in it.
        // The first starts with control characters and contains every nonzero byte.
        for (const char* value : {bytes.c_str(), bytes.c_str() + 128}) {
            // All options are set on the same document, so later parsers also meet the state left
            // by earlier ones. Accepting or refusing is equally good here; only another result is
            // wrong.
            int result = setOptionText(doc, OptionId(id), value);
            EXPECT_TRUE(result == 0 || result == 1) << getOptionById(OptionId(id))->name;
        }
    }
    // Whatever the parsers took is a value the configuration writer can name.
    Buffer buf;
    bufferInit(&buf, nullptr);
    ByteSink sink;
    // The sink writes into buf, so the buffer has to be initialised before and freed only after
    // the save.
    makeBufferSink(&sink, &buf);
    // 0 means that the whole configuration was written, including the odd values stored above.
    EXPECT_EQ(saveConfigToSink(doc, &sink), 0);
    bufferFree(&buf);
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

TEST_F(ConfigTest, MessagesNameTheOption) {
    setOptionText(doc, OptIndent, "maybe");
    // An id outside the catalogue has no name, so its message shows the number instead.
    setOptionText(doc, OptionCount, "1");
    // The three encoding setters must name the option they stand for, although they receive the
    // same bad word.
    setEncodingByName(doc, "x");
    setInputEncodingByName(doc, "x");
    setOutputEncodingByName(doc, "x");
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "STRING_MISSING_MALFORMED: missing or malformed argument for option: indent",
                            "STRING_UNKNOWN_OPTION: unknown option: " + std::to_string(OptionCount),
                            "STRING_MISSING_MALFORMED: missing or malformed argument for option: char-encoding",
                            "STRING_MISSING_MALFORMED: missing or malformed argument for option: in-char-encoding",
                            "STRING_MISSING_MALFORMED: missing or malformed argument for option: out-char-encoding",
                        }));
}

TEST_F(ConfigTest, MuteTakesReportKeysOnly) {
    // Of the three words only the first is a report key: TC_LABEL_COL is refused, and so is the
    // lower-case spelling, because keys are compared with case. Bad words do not fail the call,
    // which returns 1.
    EXPECT_EQ(setOptionText(doc, OptMute, "MISSING_ENDTAG_FOR, TC_LABEL_COL missing_endtag_for"), 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"STRING_MUTING_TYPE", "STRING_ARGUMENT_BAD", "STRING_ARGUMENT_BAD"}));
    EXPECT_EQ(reported[1], "STRING_ARGUMENT_BAD: option \"mute\" given bad argument \"TC_LABEL_COL\"");
    // Stops the test if nothing was muted, since the next line reads the first element.
    ASSERT_EQ(doc->muteCount, 1u);
    EXPECT_EQ(doc->muteList[0], uint32_t(MISSING_ENDTAG_FOR));
    // A later occurrence replaces the text; the codes muted before stay.
    EXPECT_EQ(setOptionText(doc, OptMute, "UNKNOWN_ELEMENT"), 1);
    EXPECT_EQ(text(OptMute), "UNKNOWN_ELEMENT");
    EXPECT_EQ(doc->muteCount, 2u);
    // Muting notices count as configuration messages too: one notice and two bad arguments from
    // the first call, one notice from the second.
    EXPECT_EQ(configMessages(), 4u);
}

}  // namespace
}  // namespace vesk::test
