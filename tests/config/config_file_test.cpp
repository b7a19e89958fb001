// Configuration files, options by name with the option callbacks, and saving a
// configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config_fixture.h"
#include "core/byte_io.h"

namespace vesk::test {
namespace {

// `result` is what loading returns and `messages` is how many configuration messages it gave. They
// are not the same number: the malformed file gives two messages, yet the result is 1. An option
// listed in `values` need not occur in the file, which is how a row states that an option kept its
// earlier value.
struct FileCase {
    const char* name;
    const char* contents;
    int result;
    std::vector<std::pair<OptionId, uint64_t>> values;
    std::vector<std::pair<OptionId, const char*>> texts;
    unsigned messages;
};

// ConfigTest is a test fixture already, so only the parameter interface is added. TestWithParam
// would bring in a second ::testing::Test base.
class ConfigFiles : public ConfigTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ConfigFiles, LinesInValuesAndMessagesOut) {
    const FileCase& c = GetParam();
    EXPECT_EQ(load(c.contents), c.result);
    // The option's name is attached to a failure, as the numeric id alone would not tell which
    // option differs.
    for (auto [id, value] : c.values) EXPECT_EQ(getOptionValue(doc, id), value) << getOptionById(id)->name;
    for (auto [id, expected] : c.texts) EXPECT_EQ(text(id), expected) << getOptionById(id)->name;
    EXPECT_EQ(configMessages(), c.messages);
}

// An indented line continues the value before it, across blank lines too: "foo, bar" followed by "
// baz" gives "foo, bar, baz", and "  indent: yes" below "wrap: 50" leaves indent at no. A rejected
// value leaves the one before it in place, so "indent: maybe" after "indent: auto" still gives
// auto, and reading goes on with the next line. Quotes keep leading blanks out of reach of
// trimming only on the far side: "  an image " is stored as "an image ". A wrap of 0 is turned
// into 0x7FFFFFFF once the file has ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFiles,
    ::testing::Values(
        FileCase{"CommentsHaveNoEffect", "wrap: 72\nindent: auto\n# wrap: 10\n/ wrap: 11\n", 0,
                 {{OptWrap, 72}, {OptIndent, TriAuto}}, {}, 0},
        FileCase{"NameIsNotTrimmed", "wrap : 72\n", 1, {{OptWrap, 68}}, {}, 1},
        FileCase{"NamesIgnoreCase", "WRAP: 50\nShow-Warnings: no", 0, {{OptWrap, 50}, {OptShowWarnings, 0}}, {}, 0},
        FileCase{"LeadingBlanksOfTheFile", "  \t wrap: 40\n", 0, {{OptWrap, 40}}, {}, 0},
        FileCase{"ContinuationLines", "new-inline-tags: foo, bar\n  baz\nwrap: 99\n", 0, {{OptWrap, 99}},
                 {{OptNewInlineTags, "foo, bar, baz"}}, 0},
        FileCase{"ContinuationAcrossBlankLine", "new-pre-tags: a\n\n\tb\n\nwrap: 30", 0, {{OptWrap, 30}},
                 {{OptNewPreTags, "a, b"}}, 0},
        FileCase{"IndentedLinesNeverStartAnOption", "wrap: 50\n  indent: yes\n", 0,
                 {{OptWrap, 50}, {OptIndent, TriNo}}, {}, 0},
        FileCase{"MalformedLinesThenTheRest", "indent: auto\nindent-spaces: abc\nindent: maybe\nwrap: 33\n", 1,
                 {{OptIndentSpaces, 2}, {OptWrap, 33}, {OptIndent, TriAuto}}, {}, 2},
        FileCase{"UnknownNameThenTheRest", "no-such: 1\nwrap: 34\n", 1, {{OptWrap, 34}}, {}, 1},
        FileCase{"LineWithoutColonIsIgnored", "just words\nwrap: 35\n", 0, {{OptWrap, 35}}, {}, 0},
        FileCase{"CrLfAndLoneCr", "wrap: 36\r\nindent: yes\rtab-size: 4\r\n", 0,
                 {{OptWrap, 36}, {OptIndent, TriYes}, {OptTabSize, 4}}, {}, 0},
        FileCase{"QuotedStringValue", "alt-text: \"  an image \" ignored\nerror-file: 'err.txt'\n", 0, {},
                 {{OptAltText, "an image "}, {OptErrorFile, "err.txt"}}, 0},
        FileCase{"DoctypeIdentifierAndMode", "doctype: \"-//W3C//DTD HTML 4.01//EN\"\n", 0,
                 {{OptDoctypeMode, DoctypeUser}}, {{OptDoctype, "-//W3C//DTD HTML 4.01//EN"}}, 0},
        FileCase{"DoctypeLoose", "doctype: loose\n", 0, {{OptDoctypeMode, DoctypeLoose}}, {}, 0},
        FileCase{"CharEncodingPair", "char-encoding: WIN1252\n", 0,
                 {{OptCharEncoding, EncWin1252}, {OptInputEncoding, EncWin1252}, {OptOutputEncoding, EncAscii}},
                 {}, 0},
        FileCase{"EmptyValue", "indent:\nwrap: 12", 1, {{OptIndent, TriNo}, {OptWrap, 12}}, {}, 1},
        FileCase{"LastLineWithoutLineEnd", "wrap: 13", 0, {{OptWrap, 13}}, {}, 0},
        FileCase{"EmptyFile", "", 0, {}, {}, 0},
        // The adjustments run at the end of the file.
        FileCase{"AdjustedAtTheEnd", "wrap: 0\nindent-spaces: 6\n", 0, {{OptWrap, 0x7FFFFFFF}, {OptIndentSpaces, 0}},
                 {}, 0},
        FileCase{"ReadOnlyOptionIsReported", "doctype-mode: 3\nwrap: 14\n", 1,
                 {{OptDoctypeMode, DoctypeAuto}, {OptWrap, 14}}, {}, 1},
        // An unknown name and an empty one.
        FileCase{"BinaryGarbage", "\x01\xff:\x80\x9d\nwrap: 15\n:::\n", 1, {{OptWrap, 15}}, {}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, UnknownNameIsReportedAsWritten) {
    // Everything before the colon is the name, so "wrap " with its blank is unknown, and the blank
    // shows in the message. The letter case of the file is kept in the message too, although
    // lookup ignores it.
    EXPECT_EQ(load("wrap : 72\nMiss-Spelt: 1\n"), 1);
    EXPECT_EQ(reported, (std::vector<std::string>{"STRING_UNKNOWN_OPTION: unknown option: wrap ",
                                                  "STRING_UNKNOWN_OPTION: unknown option: Miss-Spelt"}));
}

TEST_F(ConfigTest, MutingNoticesCountAsConfigurationMessages) {
    // The value runs over a continuation line and names two message types. Each one gives a
    // notice, and a notice is enough to make the result 1 even though both names are valid.
    EXPECT_EQ(load("mute: MISSING_ENDTAG_FOR\n  UNKNOWN_ELEMENT\nwrap: 5\n"), 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"STRING_MUTING_TYPE", "STRING_MUTING_TYPE"}));
    // The stored text is the normalised list, joined with a comma and a blank whatever separated
    // the names in the file.
    EXPECT_EQ(text(OptMute), "MISSING_ENDTAG_FOR, UNKNOWN_ELEMENT");
    EXPECT_EQ(getOptionValue(doc, OptWrap), 5u);
}

TEST_F(ConfigTest, NameOf63CharactersIsTheLimit) {
    // The two names lie on either side of the limit, and each file has a valid wrap line after the
    // long name to show that reading continues.
    std::string name63(63, 'n'), name64(64, 'n');
    // 63 characters and a colon: a name (unknown); 64 characters: the line is ignored.
    EXPECT_EQ(load(name63 + ": 1\nwrap: 20\n"), 1);
    EXPECT_EQ(configMessages(), 1u);
    EXPECT_EQ(load(name64 + ": 1\nwrap: 21\n"), 0);
    // The count runs on over both loads, so an unchanged 1 means that the 64-character line was
    // skipped without a message.
    EXPECT_EQ(configMessages(), 1u);
    EXPECT_EQ(getOptionValue(doc, OptWrap), 21u);
}

TEST_F(ConfigTest, UnreadableFileIsReportedAndChangesNothing) {
    setOptionValue(doc, OptWrap, 0);  // would be adjusted if the file were read
    std::string missing = tempFolder() + "does-not-exist.cfg";
    EXPECT_EQ(loadConfigFile(doc, missing.c_str()), StatusNoConfigFile);
    EXPECT_EQ(loadConfigFile(doc, tempFolder().c_str()), StatusNoConfigFile);  // a folder
    // This file exists and is readable, so the failure below can only come from the encoding name.
    std::string path = writeFile("fine.cfg", "wrap: 50\n");
    EXPECT_EQ(loadConfigFileWithEncoding(doc, path.c_str(), "no-such-encoding"), StatusNoConfigFile);
    // The three failures count as document messages, not configuration messages; the two totals
    // are kept apart.
    EXPECT_EQ(documentMessages(), 3u);
    EXPECT_EQ(configMessages(), 0u);
    // ASSERT is needed because the next line reads reported[0], which must exist.
    ASSERT_EQ(keys(), (std::vector<std::string>(3, "FILE_CANT_OPEN_CFG")));
    EXPECT_NE(reported[0].find("\"" + missing + "\""), std::string::npos) << reported[0];
    // A completed load would have adjusted this 0 to 0x7FFFFFFF, so the 0 shows that a failed load
    // does not run the adjustments either.
    EXPECT_EQ(getOptionValue(doc, OptWrap), 0u);
    EXPECT_EQ(loadConfigFile(nullptr, path.c_str()), StatusBadArgument);
    EXPECT_EQ(loadConfigFile(doc, nullptr), StatusBadArgument);
}

TEST_F(ConfigTest, HomeDirectoryExpansion) {
    writeFile("home.cfg", "wrap: 77\n");
    const char* oldHome = getenv("HOME");
    // The value is copied because the pointer from getenv may become invalid once the environment
    // is changed.
    std::string saved = oldHome ? oldHome : "";
    std::string home = tempFolder();
    // The rest of the path brings its own slash: "~/home.cfg" becomes the folder, "/" and
    // "home.cfg".
    home.pop_back();  // no trailing slash
    setEnvironment("HOME", home.c_str());
    EXPECT_TRUE(configFileExists(doc, "~/home.cfg"));
    EXPECT_FALSE(configFileExists(doc, "home.cfg"));  // "~/" only expands at the start
    EXPECT_FALSE(configFileExists(doc, "~/absent.cfg"));
    EXPECT_EQ(loadConfigFile(doc, "~/home.cfg"), 0);
    EXPECT_EQ(getOptionValue(doc, OptWrap), 77u);
    // With HOME unset there is nothing to put in place of "~", and the same path that loaded a
    // moment ago is reported as not found.
    setEnvironment("HOME", nullptr);
    EXPECT_EQ(loadConfigFile(doc, "~/home.cfg"), StatusNoConfigFile);
    // HOME is put back only if it was set before. Otherwise it stays unset, as the test found it.
    if (oldHome) setEnvironment("HOME", saved.c_str());
}

TEST_F(ConfigTest, ConfigFileEncoding) {
    // Latin-1 bytes in a latin1 file become UTF-8 text.
    std::string path = writeFile("latin1.cfg", "alt-text: caf\xE9\n");
    // The byte E9 is U+00E9 in Latin-1 and takes the two bytes C3 A9 in UTF-8, the form in which
    // the option text is held.
    EXPECT_EQ(loadConfigFileWithEncoding(doc, path.c_str(), "latin1"), 0);
    EXPECT_EQ(text(OptAltText), "caf\xC3\xA9");
}

// ---- Option callbacks for names outside the catalogue ----

std::vector<std::string> offered;
// Returning true claims the option. The calls are recorded in a namespace-level vector because a
// plain function pointer carries no state of its own.
bool nameCallback(const char* name, const char* value) {
    // Appending `value` needs a non-null pointer. setOptionByName meets this by passing on a null
    // value as an empty string, as the "name:nobody=" entry below shows.
    offered.push_back(std::string("name:") + name + "=" + value);
    return std::string(name) == "by-name";
}
// This one is asked second, and only about names that nameCallback has declined.
bool docCallback(Document*, const char* name, const char* value) {
    offered.push_back(std::string("doc:") + name + "=" + value);
    return std::string(name) == "by-doc";
}

class OptionCallbacks : public ConfigTest {
protected:
    OptionCallbacks() {
        // `offered` outlives each test, so entries of an earlier one have to be cleared before the
        // callbacks are set.
        offered.clear();
        setOptionCallback(doc, nameCallback);
        setDocOptionCallback(doc, docCallback);
    }
};

TEST_F(OptionCallbacks, FileOffersUnknownNamesWithTheirValue) {
    // Callbacks get the value already read: blanks after the colon are dropped and trailing ones
    // kept, while a quoted value ends at its closing quote, so " rest" is lost. "by-name" is
    // claimed by the first callback and never reaches the second.
    EXPECT_EQ(load("by-name:   a  b \nby-doc: 'quoted' rest\nnobody: x\nwrap: 40\n"), 1);
    EXPECT_EQ(offered, (std::vector<std::string>{"name:by-name=a  b ", "name:by-doc=quoted", "doc:by-doc=quoted",
                                                 "name:nobody=x", "doc:nobody=x"}));
    EXPECT_EQ(configMessages(), 1u);  // only "nobody"
    EXPECT_EQ(getOptionValue(doc, OptWrap), 40u);
}

TEST_F(OptionCallbacks, SetOptionByName) {
    EXPECT_EQ(setOptionByName(doc, "by-doc", "v"), 1);
    EXPECT_EQ(setOptionByName(doc, "nobody", nullptr), 0);
    EXPECT_EQ(setOptionByName(doc, "Wrap", "45"), 1);
    // The option is known but its value is malformed, so the call fails and the 45 set just before
    // stays.
    EXPECT_EQ(setOptionByName(doc, "wrap", "x"), 0);
    EXPECT_EQ(getOptionValue(doc, OptWrap), 45u);
    // Neither "Wrap" nor "wrap" appears: names in the catalogue are not offered to the callbacks,
    // not even when their value is rejected.
    EXPECT_EQ(offered, (std::vector<std::string>{"name:by-doc=v", "doc:by-doc=v", "name:nobody=", "doc:nobody="}));
    // One message is for the unclaimed "nobody", the other for the malformed wrap value.
    EXPECT_EQ(configMessages(), 2u);
}

TEST_F(ConfigTest, SetOptionByNameWithoutCallbacks) {
    EXPECT_EQ(setOptionByName(doc, "by-name", "x"), 0);
    EXPECT_EQ(setOptionByName(doc, nullptr, "x"), 0);
    EXPECT_EQ(setOptionByName(nullptr, "wrap", "1"), 0);
    EXPECT_GE(configMessages(), 1u);
}

// ---- Saving a configuration ----

std::string saveToString(Document* doc) {
    Buffer buf;
    bufferInit(&buf, nullptr);
    ByteSink sink;
    makeBufferSink(&sink, &buf);
    EXPECT_EQ(saveConfigToSink(doc, &sink), 0);
    // When nothing was written the buffer may hold no memory at all, so a pointer to an empty
    // literal stands in for its null pointer.
    std::string text(reinterpret_cast<const char*>(buf.bytes ? buf.bytes : reinterpret_cast<const uint8_t*>("")), buf.size);
    bufferFree(&buf);
    return text;
}

// Text with LF line ends as the default newline writes it: CRLF where that is the platform's.
std::string withPlatformLineEnds(std::string text) {
    if (PlatformNewline != NewlineCRLF) return text;
    // Inserting the CR moves the LF one place on, so the search has to skip both. In "a\nb" the LF
    // is at 1, moves to 2, and the search resumes at 3; a step of 1 would find the same LF for
    // ever.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, 1, '\r');
    return text;
}

TEST_F(ConfigTest, SaveWritesOnlyWhatDiffersFromTheDefaults) {
    EXPECT_EQ(saveToString(doc), "");
    setOptionValue(doc, OptNewline, NewlineCR);  // written with the stream's own line end
    EXPECT_EQ(saveToString(doc), "newline: CR\r");
    // Back at its default, newline is no longer written, and the lines below end as the platform's
    // do.
    setOptionValue(doc, OptNewline, PlatformNewline);
    setOptionValue(doc, OptWrap, 100);
    setOptionValue(doc, OptIndent, TriAuto);
    setOptionValue(doc, OptQuiet, 1);
    setOptionText(doc, OptAltText, "a picture");
    setOptionText(doc, OptNewInlineTags, "foo bar");
    setOptionText(doc, OptDoctype, "strict");
    // One call sets three options, which is why char-encoding, input-encoding and output-encoding
    // all appear in the saved text.
    setEncodingByName(doc, "latin1");
    // The lines are not sorted by name, as input-encoding stands before indent, so the expected
    // text depends on the order in which options are written.
    EXPECT_EQ(saveToString(doc), withPlatformLineEnds("alt-text: a picture\n"
                                                      "char-encoding: latin1\n"
                                                      "doctype: strict\n"
                                                      "input-encoding: latin1\n"
                                                      "indent: auto\n"
                                                      "new-inline-tags: foo, bar\n"
                                                      "output-encoding: latin1\n"
                                                      "quiet: yes\n"
                                                      "wrap: 100\n"));
    // A keyword such as strict is saved bare, but an identifier is saved in quotes, which is the
    // form that the reader takes as an identifier.
    setOptionText(doc, OptDoctype, "\"-//X//Y\"");
    EXPECT_NE(saveToString(doc).find(withPlatformLineEnds("doctype: \"-//X//Y\"\n")), std::string::npos);
}

TEST_F(ConfigTest, SavedConfigurationReadsBackTheSame) {
    setOptionValue(doc, OptWrap, 100);
    setOptionText(doc, OptCssPrefix, "pre");
    setOptionText(doc, OptDoctype, "'-//X//Y'");
    setOptionText(doc, OptPriorityAttributes, "id name");
    setOptionValue(doc, OptAccessibilityCheck, 2);
    setOptionValue(doc, OptCustomTags, CustomTagsPre);
    setOptionValue(doc, OptNewline, NewlineLF);
    setEncodingByName(doc, "mac");
    snapshotOptions(doc);  // the adjustments, as reading the file back applies them
    std::string path = tempFolder() + "saved.cfg";
    // ASSERT, since without the file the comparison below would only report a long list of
    // follow-up failures.
    ASSERT_EQ(saveConfigFile(doc, path.c_str()), 0);

    // The second document starts from the defaults, so each value that was changed above can match
    // only if it came through the file.
    Document* other = createDocument();
    EXPECT_EQ(loadConfigFile(other, path.c_str()), 0);
    // Going through the whole catalogue also catches an option that the load changed by accident,
    // not just the ones set above.
    for (int id = 1; id < OptionCount; ++id) {
        const OptionDef* option = getOptionById(OptionId(id));
        if (option->type == OptionString) {
            const char* a = getOptionText(doc, option->id);
            const char* b = getOptionText(other, option->id);
            // An unset text is compared as "-", which keeps it distinct from an empty one.
            EXPECT_EQ(std::string(a ? a : "-"), std::string(b ? b : "-")) << option->name;
        } else {
            EXPECT_EQ(getOptionValue(doc, option->id), getOptionValue(other, option->id)) << option->name;
        }
    }
    releaseDocument(other);
}

TEST_F(ConfigTest, SaveRefusesValuesWithoutALabel) {
    // Newline is saved by label, as in "newline: CR", and the value 9 has none, so there is
    // nothing that could be written for it.
    setOptionValue(doc, OptNewline, 9);
    Buffer buf;
    bufferInit(&buf, nullptr);
    ByteSink sink;
    makeBufferSink(&sink, &buf);
    EXPECT_EQ(saveConfigToSink(doc, &sink), StatusNoConfigFile);
    bufferFree(&buf);
    // The file on disk is left as it was.
    std::string path = writeFile("keep.cfg", "wrap: 1\n");
    // The old contents survive only if the failure is noticed before the existing file is
    // replaced, so a save must not begin by emptying its target.
    EXPECT_EQ(saveConfigFile(doc, path.c_str()), StatusNoConfigFile);
    EXPECT_EQ(readFile(path), "wrap: 1\n");
    EXPECT_EQ(saveConfigFile(doc, (tempFolder() + "no/such/folder.cfg").c_str()), StatusNoConfigFile);
}

}  // namespace
}  // namespace vesk::test
