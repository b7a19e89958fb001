// The C interface: the classic program, callbacks through the handle record, the neutral
// results for missing handles, callers' allocators, sources and sinks, option catalogue
// and values, and the tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vesk/capi.h"

namespace {

// What the message callback works on. A callback is handed only a message, so the fixture stores a
// pointer to this record as the document's app data and collectKeys fetches it from there. The
// keys stay in order of arrival. What accept holds goes back to the library: 1 lets a message be
// printed, 0 hides it.
struct Seen {
    std::vector<std::string> keys;
    VeskDoc* doc = nullptr;
    // Starts true and is only ever and-ed, so a single message naming another document leaves it
    // false for the rest of the test.
    bool sameDoc = true;
    int accept = 1;
};

// Goes from the message to its document and from there to the Seen record, so the app data has to
// be in place before the first message arrives.
int collectKeys(VeskMessage* m) {
    auto* seen = static_cast<Seen*>(veskGetAppData(veskMessageGetDoc(m)));
    seen->sameDoc = seen->sameDoc && veskMessageGetDoc(m) == seen->doc;
    seen->keys.push_back(veskMessageKey(m));
    return seen->accept;
}

// A document whose messages are recorded, never printed.
struct CDocument : ::testing::Test {
    // Members are initialised in this order before the constructor body runs, so the body can
    // already hand out the document, the buffer and the address of seen.
    VeskDoc* doc = veskCreate();
    VeskBuffer* errors = veskBufferCreate();
    Seen seen;

    CDocument() {
        seen.doc = doc;
        // Set ahead of the callback, because collectKeys dereferences this pointer without a
        // check.
        veskSetAppData(doc, &seen);
        veskSetMessageCallback(doc, collectKeys);
        // The same texts on every platform: LF line ends (the message stream takes them
        // when it is set) and no generator meta naming the platform.
        veskOptSetValue(doc, "newline", "LF");
        veskOptSetValue(doc, "vesk-mark", "no");
        veskSetMessageBuffer(doc, errors);
    }
    ~CDocument() override {
        // The document goes first, while the buffer its messages are written to still exists. The
        // fixture owns both and releases each itself.
        veskRelease(doc);
        veskBufferRelease(errors);
    }
    std::string errorText() const {
        // The length comes from the buffer, so the bytes need no terminating zero.
        return std::string(reinterpret_cast<const char*>(veskBufferBytes(errors)), veskBufferSize(errors));
    }
    // Returns what would be printed as a string of its own. The status is not looked at: if the
    // library hands back no text, the pointer is null and the result is "<nothing>", which matches
    // no expected output. The text belongs to the caller and goes back through veskFree once
    // copied; veskFree accepts null.
    std::string save() {
        char* text = nullptr;
        size_t length = 0;
        veskSaveString(doc, &text, &length);
        std::string out = text ? std::string(text, length) : "<nothing>";
        veskFree(text);
        return out;
    }
};

TEST_F(CDocument, TheClassicProgramRepairsAndReports) {
    EXPECT_EQ(std::string(veskLibraryVersion()), "5.6.0");
    ASSERT_EQ(veskOptSetValue(doc, "indent", "auto"), 1);
    // The b element opens at column 26: 7 characters of title tag, 1 of text, 8 of closing tag, 3
    // of p tag and 6 of "Hello " come before it. That is the position expected in the printed
    // warning further down.
    EXPECT_EQ(veskParseString(doc, "<title>T</title><p>Hello <b>world\n"), 1);
    EXPECT_EQ(veskRepair(doc), 1);
    EXPECT_EQ(veskDiagnose(doc), 1);
    EXPECT_EQ(save(),
              "<!DOCTYPE html>\n<html>\n<head>\n  <title>T</title>\n</head>\n<body>\n"
              "  <p>Hello <b>world</b></p>\n</body>\n</html>\n");
    EXPECT_EQ(veskStatus(doc), 1);
    EXPECT_EQ(veskWarningCount(doc), 3);
    EXPECT_EQ(veskErrorCount(doc), 0);
    // Five keys against a count of three warnings: the first three are the warnings, while the two
    // closing texts also pass through the callback without being counted.
    EXPECT_EQ(seen.keys, (std::vector<std::string>{"MISSING_DOCTYPE", "INSERTING_TAG", "MISSING_ENDTAG_FOR",
                                                   "STRING_CONTENT_LOOKS", "STRING_ERROR_COUNT"}));
    EXPECT_TRUE(seen.sameDoc);
    // The callback accepted them: they were printed too.
    EXPECT_NE(errorText().find("line 1 column 26 - Warning: missing </b>\n"), std::string::npos) << errorText();
}

TEST_F(CDocument, ARejectingCallbackHidesButCounts) {
    // Has to be set before parsing, since messages are already raised while the document is read.
    seen.accept = 0;
    veskParseString(doc, "<p><b>x</p>");
    veskRepair(doc);
    veskDiagnose(doc);
    EXPECT_EQ(errorText(), "");
    // The same markup gives its four warnings by key in ReportFiltersSeeReportsOnly: doctype,
    // inserted tag, missing end tag and missing title.
    EXPECT_EQ(veskWarningCount(doc), 4);
    EXPECT_EQ(veskStatus(doc), 1);
}

// One message argument, copied into strings so that the test can examine it after the callback has
// returned.
struct Argument {
    VeskArgumentType type;
    std::string format;
    std::string text;
    unsigned number;
};
// Filled by collectArguments at file scope instead of through the app data, so a test must clear
// it before it starts.
std::vector<Argument> arguments;

// Records the arguments of the closing count alone. Other messages are accepted untouched, so they
// are still printed and counted.
int collectArguments(VeskMessage* m) {
    if (std::string(veskMessageKey(m)) != "STRING_ERROR_COUNT") return 1;
    // An iterator is a plain number where 0 means nothing is left. The next call takes its address
    // and moves it on, so the loop needs no step of its own.
    for (VeskIterator it = veskFirstMessageArgument(m); it;) {
        int arg = veskNextMessageArgument(m, &it);
        const char* text = veskArgumentString(m, arg);
        // The text can be null, and a std::string must not be built from null, so an empty string
        // stands in for it.
        arguments.push_back({veskArgumentType(m, arg), veskArgumentFormat(m, arg), text ? text : "",
                             veskArgumentUnsigned(m, arg)});
    }
    // The four placeholders match the four arguments in order. For the markup used here they are
    // filled with 4, "warnings", 0 and "errors".
    EXPECT_STREQ(veskMessageDefaultFormat(m), "Vesk found %u %s and %u %s!\n");
    EXPECT_EQ(veskMessageLevel(m), VeskSummaryLevel);
    EXPECT_EQ(veskMessageLine(m), 0);
    return 1;
}

TEST_F(CDocument, MessageArgumentsKeepTheirTypes) {
    arguments.clear();
    // Takes the place of the fixture's collectKeys, so this test checks the arguments and not
    // seen.keys.
    veskSetMessageCallback(doc, collectArguments);
    veskParseString(doc, "<p><b>x</p>");
    veskDiagnose(doc);
    // An assertion that stops the test, because the lines below index the vector up to 3.
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[0].type, VeskArgUnsigned);
    EXPECT_EQ(arguments[0].format, "%u");
    EXPECT_EQ(arguments[0].number, 4u);
    EXPECT_EQ(arguments[1].type, VeskArgString);
    EXPECT_EQ(arguments[1].text, "warnings");
    EXPECT_EQ(arguments[1].number, 0u);  // a text has no number
    EXPECT_EQ(arguments[2].number, 0u);
    EXPECT_EQ(arguments[3].text, "errors");
}

// Refuses the finished text of each report it is offered, whatever its level.
int rejectAll(VeskDoc*, VeskLevel, unsigned, unsigned, const char*) { return 0; }

std::vector<std::string> filtered;
// Records key, level and line of each report, and accepts it. The argument list carries no types,
// so it is read only for the one key whose arguments are known to be two strings. Reading it with
// the wrong type or count would be undefined behaviour.
int keepArguments(VeskDoc*, VeskLevel level, unsigned line, unsigned, const char* key, va_list args) {
    std::string s = std::string(key) + " " + std::to_string(level) + " " + std::to_string(line);
    if (std::string(key) == "MISSING_ENDTAG_BEFORE") {
        s += std::string(" ") + va_arg(args, const char*);
        s += std::string(" ") + va_arg(args, const char*);
    }
    filtered.push_back(s);
    return 1;
}

TEST_F(CDocument, ReportFiltersSeeReportsOnly) {
    filtered.clear();
    veskSetReportArgFilter(doc, keepArguments);
    // Both filters are active at once. The argument filter accepts and this one refuses, and one
    // refusal is enough to keep a report out of the output, though the argument filter still sees
    // all five.
    veskSetReportFilter(doc, rejectAll);
    veskParseString(doc, "<p><b>x</p>");
    veskDiagnose(doc);
    EXPECT_EQ(filtered, (std::vector<std::string>{"MISSING_DOCTYPE 351 1", "INSERTING_TAG 351 1",
                                                  "MISSING_ENDTAG_BEFORE 351 1 b </p>", "MISSING_TITLE_ELEMENT 351 1",
                                                  "STRING_CONTENT_LOOKS 350 0"}));
    // The text filter rejected every report; the summary is no report and is printed.
    EXPECT_EQ(errorText(), "Vesk found 4 warnings and 0 errors!\n\n");
}

TEST(CInterface, MissingHandlesGiveNeutralValues) {
    // Both outputs start with values that are plainly wrong, so the checks prove that the failing
    // call resets them to null and 0. The pointer is never dereferenced.
    char* text = reinterpret_cast<char*>(1);
    size_t length = 7;
    uint32_t size = 0;
    EXPECT_EQ(veskSaveString(nullptr, &text, &length), VeskBadArgument);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 0u);
    // The calls are grouped by the value they give for a missing handle. These report a status, so
    // they give VeskBadArgument.
    const int negatives[] = {
        veskStatus(nullptr),         veskParseString(nullptr, "x"),   veskParseFile(nullptr, "x"),
        veskParseBuffer(nullptr, nullptr), veskParseSource(nullptr, nullptr), veskRepair(nullptr),
        veskDiagnose(nullptr),       veskReportMarkupVersion(nullptr), veskSaveFile(nullptr, "x"),
        veskSaveBuffer(nullptr, nullptr),  veskSaveSink(nullptr, nullptr), veskSaveMemory(nullptr, nullptr, &size),
        veskSetMessageCallback(nullptr, nullptr), veskSetReportFilter(nullptr, nullptr),
        veskSetMessageBuffer(nullptr, nullptr),   veskSetMessageSink(nullptr, nullptr),
        veskLoadConfig(nullptr, "x"), veskSaveConfigToSink(nullptr, nullptr), veskSetEncoding(nullptr, "utf8"),
        veskSetOptionCallback(nullptr, nullptr),  veskSetOptionChangeCallback(nullptr, nullptr),
    };
    for (int result : negatives) EXPECT_EQ(result, VeskBadArgument);
    // Counts give -1, which cannot be mistaken for a document with 0 errors or warnings.
    const int minusOne[] = {veskErrorCount(nullptr), veskWarningCount(nullptr), veskAccessWarningCount(nullptr),
                            veskConfigErrorCount(nullptr)};
    for (int result : minusOne) EXPECT_EQ(result, -1);
    // Here 0 means refused, no or nothing. The option setters, for instance, return 1 on success.
    const int zeros[] = {
        veskSaveNode(nullptr, nullptr, nullptr), veskOptSetValue(nullptr, "wrap", "1"), veskOptSetInt(nullptr, 1, 1),
        veskOptSetText(nullptr, 1, "1"), veskOptReset(nullptr, 1),  veskOptResetAll(nullptr),
        veskOptCopy(nullptr, nullptr), veskOptionIsReadOnly(nullptr), veskMessageLine(nullptr),
        veskMessageIsMuted(nullptr), veskNextMessageArgument(nullptr, nullptr), veskNodeText(nullptr, nullptr, nullptr),
        veskNodeIsProprietary(nullptr), veskNodeLine(nullptr), veskInitSource(nullptr, nullptr, nullptr, nullptr, nullptr),
    };
    for (int result : zeros) EXPECT_EQ(result, 0);
    const void* nothing[] = {veskGetAppData(nullptr), veskMessageGetDoc(nullptr), veskMessageKey(nullptr),
                             veskMessageText(nullptr), veskOptionName(nullptr), veskOptionByName("no-such-option"),
                             veskOptGetText(nullptr, 2), veskDocumentRoot(nullptr), veskNodeFirstChild(nullptr),
                             veskAttributeName(nullptr), veskBufferBytes(nullptr), veskNextOption(nullptr)};
    for (const void* result : nothing) EXPECT_EQ(result, nullptr);
    // Real ids run from 1 to VESK_OPTION_COUNT - 1, as TheCatalogueIsIterable checks, so the count
    // itself can serve as the answer for no such option.
    EXPECT_EQ(veskOptionId(nullptr), VESK_OPTION_COUNT);
    EXPECT_EQ(veskOptionIdByName("no-such-option"), VESK_OPTION_COUNT);
    EXPECT_EQ(veskOptionById(VESK_OPTION_COUNT), nullptr);
    EXPECT_EQ(veskOptionById(-5), nullptr);
    EXPECT_EQ(veskOptGetValue(nullptr, 1), 0u);
    EXPECT_EQ(veskFirstMessageArgument(nullptr), 0u);
    // Releasing nothing must simply return; there is no result to compare.
    veskRelease(nullptr);
    veskBufferRelease(nullptr);
    veskFree(nullptr);
}

TEST_F(CDocument, IncompleteSourcesAndSinksAreRefused) {
    // The empty braces make every member null or zero, so the structures exist but have no
    // functions to call.
    VeskInputSource source{};
    VeskOutputSink sink{};
    EXPECT_EQ(veskParseSource(doc, &source), VeskBadArgument);
    EXPECT_EQ(veskSaveSink(doc, &sink), VeskBadArgument);
    EXPECT_EQ(veskSetMessageSink(doc, &sink), VeskBadArgument);
    EXPECT_EQ(veskOptSetInt(doc, 9999, 1), 0);
    EXPECT_EQ(veskOptGetText(doc, -1), nullptr);
}

// ---- allocators, sources and sinks ----

struct CountingAllocator {
    VeskAllocator base;
    long allocations;
    long frees;
};

void* countingAlloc(VeskAllocator* self, size_t size) {
    ++reinterpret_cast<CountingAllocator*>(self)->allocations;
    return malloc(size);
}
void* countingRealloc(VeskAllocator* self, void* block, size_t size) {
    // Only a call without a block counts, since it creates one. Resizing trades an existing block
    // for another, which is still freed once: allocate, grow and free give 1 allocation and 1
    // free.
    if (!block) ++reinterpret_cast<CountingAllocator*>(self)->allocations;
    return realloc(block, size);
}
void countingFree(VeskAllocator* self, void* block) {
    // Freeing null releases nothing, so counting it would upset the balance with the allocations.
    if (block) ++reinterpret_cast<CountingAllocator*>(self)->frees;
    free(block);
}
// Ends the process and so never returns to the library.
void countingPanic(VeskAllocator*, const char* message) {
    fprintf(stderr, "%s\n", message);
    abort();
}
// The entries are positional: allocate, reallocate, free, panic.
const VeskAllocatorVtbl countingVtbl = {countingAlloc, countingRealloc, countingFree, countingPanic};

TEST(CInterface, ACallersAllocatorServesTheWholeDocument) {
    CountingAllocator counting{{&countingVtbl}, 0, 0};
    VeskDoc* doc = veskCreateWithAllocator(&counting.base);
    VeskBuffer* errors = veskBufferCreate();
    veskSetMessageBuffer(doc, errors);
    veskParseString(doc, "<ul><li>one<li>two</ul><table><td>cell</table>");
    veskRepair(doc);
    VeskBuffer* out = veskBufferCreate();
    EXPECT_EQ(veskSaveBuffer(doc, out), 1);
    EXPECT_GT(veskBufferSize(out), 0u);
    EXPECT_GT(counting.allocations, 1);
    veskRelease(doc);
    // Compared only after the document is released. Both buffers are still alive here, so equal
    // counts also show that they hold no memory from the caller's allocator.
    EXPECT_EQ(counting.allocations, counting.frees);
    veskBufferRelease(out);
    veskBufferRelease(errors);
}

// A zero-terminated text and the index of the next byte to deliver. A zero byte inside the text
// would end it early.
struct StringSource {
    const char* text;
    size_t next;
};
int sourceGet(void* data) {
    auto* s = static_cast<StringSource*>(data);
    // The cast keeps bytes above 127 positive: 0xC3 is delivered as 195, not as -61 where char is
    // signed. At the end the index stays put, so asking again gives the end mark again.
    return s->text[s->next] ? static_cast<unsigned char>(s->text[s->next++]) : VESK_END_OF_STREAM;
}
// Steps back one place and ignores the byte, which is right as long as the byte returned is the
// one last read.
void sourceUnget(void* data, unsigned char) { --static_cast<StringSource*>(data)->next; }
int sourceAtEnd(void* data) {
    auto* s = static_cast<StringSource*>(data);
    return s->text[s->next] == '\0';
}
// The data pointer is the std::string given to veskInitSink, so that string must live as long as
// the sink is in use.
void sinkPut(void* data, unsigned char byte) { static_cast<std::string*>(data)->push_back(char(byte)); }

TEST_F(CDocument, ReadsFromSourcesAndWritesToSinksAndMemory) {
    StringSource text{"<p>caf\xC3\xA9</p>", 0};
    VeskInputSource source;
    ASSERT_EQ(veskInitSource(&source, &text, sourceGet, sourceUnget, sourceAtEnd), 1);
    std::string messages;
    VeskOutputSink messageSink;
    ASSERT_EQ(veskInitSink(&messageSink, &messages, sinkPut), 1);
    // Success is 0 here but 1 for the two init calls above: the former is a status, the latter a
    // yes or no.
    ASSERT_EQ(veskSetMessageSink(doc, &messageSink), 0);
    ASSERT_EQ(veskOptSetValue(doc, "show-body-only", "yes"), 1);
    // ASCII has no é, so the two UTF-8 bytes 0xC3 0xA9 are read as one character and written as
    // the entity &eacute; below.
    ASSERT_EQ(veskOptSetValue(doc, "output-encoding", "ascii"), 1);
    EXPECT_EQ(veskParseSource(doc, &source), 0);  // printing the body alone, nothing is missing
    EXPECT_EQ(veskDiagnose(doc), 0);
    EXPECT_NE(messages.find("No warnings or errors were found.\n"), std::string::npos) << messages;

    std::string written;
    VeskOutputSink sink;
    veskInitSink(&sink, &written, sinkPut);
    EXPECT_EQ(veskSaveSink(doc, &sink), 0);
    EXPECT_EQ(written, "<p>caf&eacute;</p>\n");

    // Memory too small: nothing copied, the size needed given back; then it fits.
    char memory[64];
    // Goes in as the room available and comes back as the bytes needed: 3 becomes 19, the length
    // of the saved paragraph with its line end.
    uint32_t size = 3;
    memset(memory, '#', sizeof memory);
    EXPECT_EQ(veskSaveMemory(doc, memory, &size), VeskNoStream);
    EXPECT_EQ(size, written.size());
    EXPECT_EQ(memory[0], '#');
    // Passes exactly those 19 bytes as the room, so no space for a terminating zero is asked for.
    // The string below is therefore built with an explicit length.
    EXPECT_EQ(veskSaveMemory(doc, memory, &size), 0);
    EXPECT_EQ(std::string(memory, size), written);
    veskSetMessageBuffer(doc, errors);  // the sink's string ends with this test
}

TEST_F(CDocument, ReadsBuffersWithTheirExactBytes) {
    VeskBuffer* input = veskBufferCreate();
    const char page[] = "<p>one</p>";
    // sizeof counts the terminating zero of the literal, 11 in all, and only the 10 bytes of
    // markup are to be appended.
    veskBufferAppend(input, page, sizeof page - 1);
    veskOptSetValue(doc, "show-body-only", "yes");
    EXPECT_EQ(veskParseBuffer(doc, input), 0);
    EXPECT_EQ(save(), "<p>one</p>\n");
    veskBufferRelease(input);
}

// ---- options ----

std::vector<std::string> offered;
// Notes each option it is offered and accepts just x-name. The record shows who was asked, and in
// what order.
int nameForm(const char* option, const char* value) {
    offered.push_back(std::string("name ") + option + "=" + value);
    return std::string(option) == "x-name";
}
// The second callback also receives the document. Should that be null, the recorded text would say
// so and the comparison would fail.
int docForm(VeskDoc* doc, const char* option, const char* value) {
    offered.push_back(std::string("doc ") + option + "=" + value + (doc ? "" : " without document"));
    return std::string(option) == "x-doc";
}
std::vector<std::string> changed;
void optionChanged(VeskDoc*, VeskOption* option) { changed.push_back(veskOptionName(option)); }

TEST_F(CDocument, NamesThatAreNoOptionsGoToTheCallbacksInOrder) {
    offered.clear();
    veskSetOptionCallback(doc, nameForm);
    veskSetDocOptionCallback(doc, docForm);
    EXPECT_EQ(veskOptSetValue(doc, "x-name", "1"), 1);
    EXPECT_EQ(veskOptSetValue(doc, "x-doc", "2"), 1);
    EXPECT_EQ(veskOptSetValue(doc, "x-none", "3"), 0);
    // The form with a document is asked only after the plain one refuses: x-name stops at the
    // first, x-doc reaches the second, and x-none is refused by both and then reported as unknown.
    EXPECT_EQ(offered, (std::vector<std::string>{"name x-name=1", "name x-doc=2", "doc x-doc=2", "name x-none=3",
                                                 "doc x-none=3"}));
    EXPECT_EQ(seen.keys, std::vector<std::string>{"STRING_UNKNOWN_OPTION"});
    // Without callbacks, names that are no options are refused at once.
    veskSetOptionCallback(doc, nullptr);
    veskSetDocOptionCallback(doc, nullptr);
    offered.clear();
    EXPECT_EQ(veskOptSetValue(doc, "x-name", "1"), 0);
    EXPECT_TRUE(offered.empty());
}

TEST_F(CDocument, OptionValuesByIdAndByName) {
    changed.clear();
    veskSetOptionChangeCallback(doc, optionChanged);
    // Option names are found without regard to case: this lookup and the lower-case one below give
    // the same id.
    int wrap = veskOptionIdByName("WRAP");
    ASSERT_NE(wrap, VESK_OPTION_COUNT);
    EXPECT_EQ(veskOptionId(veskOptionByName("wrap")), wrap);
    EXPECT_EQ(veskOptSetValue(doc, "wrap", "40"), 1);
    EXPECT_EQ(veskOptGetValue(doc, wrap), 40u);
    EXPECT_EQ(veskOptSetValue(doc, "wrap", "wide"), 0);
    EXPECT_EQ(seen.keys.back(), "STRING_MISSING_MALFORMED");
    EXPECT_EQ(veskOptGetValue(doc, wrap), 40u);
    // One entry for two attempts: 40 was stored and announced, while "wide" was refused, left the
    // value at 40 and announced nothing. The fixture's own settings came before this callback was
    // set.
    EXPECT_EQ(changed, std::vector<std::string>{"wrap"});
    EXPECT_EQ(veskOptDiffersFromDefaults(doc), 1);

    int indent = veskOptionIdByName("indent");
    EXPECT_EQ(veskOptSetText(doc, indent, "auto"), 1);
    EXPECT_STREQ(veskOptGetPickLabel(doc, indent), "auto");
    EXPECT_EQ(veskSetEncoding(doc, "latin1"), 0);
    EXPECT_STREQ(veskOptGetEncodingName(doc, veskOptionIdByName("output-encoding")), "latin1");
    EXPECT_EQ(veskSetEncoding(doc, "klingon"), VeskBadArgument);

    VeskDoc* copy = veskCreate();
    // The target comes first. A fresh document receives the values, so the 40 read from it below
    // can only come from the copy.
    EXPECT_EQ(veskOptCopy(copy, doc), 1);
    EXPECT_EQ(veskOptGetValue(copy, wrap), 40u);
    veskRelease(copy);
    EXPECT_EQ(veskOptResetAll(doc), 1);
    EXPECT_EQ(veskOptGetValue(doc, wrap), veskOptionDefaultValue(veskOptionById(wrap)));
}

TEST(CInterface, TheCatalogueIsIterable) {
    int count = 0;
    bool ordered = true;
    for (VeskIterator it = veskFirstOption(); it;) {
        VeskOption* option = veskNextOption(&it);
        ++count;
        // The count has just been raised, so this requires ids 1, 2, 3 and so on without gaps.
        ordered = ordered && veskOptionId(option) == count;
        // Looking up the name must give back the same handle, which also rules out two options
        // sharing a name.
        EXPECT_EQ(veskOptionByName(veskOptionName(option)), option);
        EXPECT_EQ(veskCategoryCode(veskCategoryName(veskOptionCategory(option))), veskOptionCategory(option));
    }
    EXPECT_EQ(count, VESK_OPTION_COUNT - 1);
    EXPECT_TRUE(ordered);

    VeskOption* indent = veskOptionByName("indent");
    std::vector<std::string> picks;
    for (VeskIterator it = veskFirstPick(indent); it;) picks.push_back(veskNextPick(indent, &it));
    EXPECT_EQ(picks, (std::vector<std::string>{"no", "yes", "auto"}));
    EXPECT_EQ(veskOptionType(indent), VeskOptInteger);
    EXPECT_EQ(veskOptionType(veskOptionByName("alt-text")), VeskOptString);
    EXPECT_EQ(veskCategoryCode("NoSuchCategory"), 0u);
    EXPECT_NE(std::string(veskOptionDescription(indent)).find("<code>"), std::string::npos);
    EXPECT_EQ(veskOptionDescription(nullptr), nullptr);

    // Cross-references end, and each is an option.
    int related = 0;
    for (VeskIterator it = veskFirstCrossReference(indent); it;) {
        EXPECT_NE(veskNextCrossReference(indent, &it), nullptr);
        // Also bounds the loop: a list that ran in circles would stop the test here and not hang
        // it.
        ASSERT_LT(++related, VESK_OPTION_COUNT);
    }
    EXPECT_GT(related, 0);
    // An iterator far beyond the list gives null and is set to 0, so a loop testing it ends.
    VeskIterator past = 1000;
    EXPECT_EQ(veskNextCrossReference(indent, &past), nullptr);
    EXPECT_EQ(past, 0u);
}

TEST_F(CDocument, DeclaredTagsAreListedNewestFirst) {
    int inlineTags = veskOptionIdByName("new-inline-tags");
    // With no tags declared there is nothing to iterate, so the iterator is 0 from the start.
    EXPECT_EQ(veskFirstDeclaredTag(doc, inlineTags), 0u);
    ASSERT_EQ(veskOptSetValue(doc, "new-inline-tags", "x-one, x-two"), 1);
    std::vector<std::string> tags;
    for (VeskIterator it = veskFirstDeclaredTag(doc, inlineTags); it;)
        tags.push_back(veskNextDeclaredTag(doc, inlineTags, &it));
    EXPECT_EQ(tags, (std::vector<std::string>{"x-two", "x-one"}));
    // The list belongs to the option asked about: tags declared as inline do not appear among the
    // empty ones.
    EXPECT_EQ(veskFirstDeclaredTag(doc, veskOptionIdByName("new-empty-tags")), 0u);
    EXPECT_EQ(veskFirstDeclaredTag(nullptr, inlineTags), 0u);
}

// ---- the tree ----

TEST_F(CDocument, TheTreeCanBeWalked) {
    // The markup holds only a paragraph. The html, head, title and body nodes walked below are
    // supplied by the parser.
    veskParseString(doc, "<p class=intro>Hi<!--note--><marquee>x</marquee></p>");
    VeskNode* body = veskDocumentBody(doc);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(veskNodeParent(body), veskDocumentHtml(doc));
    EXPECT_STREQ(veskNodeName(veskNodeFirstChild(veskDocumentHead(doc))), "title");
    EXPECT_EQ(veskNodeParent(veskDocumentHtml(doc)), veskDocumentRoot(doc));
    EXPECT_EQ(veskNodeKind(veskDocumentRoot(doc)), VeskRootNode);

    VeskNode* p = veskNodeFirstChild(body);
    EXPECT_EQ(veskNodeKind(p), VeskStartTagNode);
    EXPECT_EQ(veskNodeLine(p), 1);
    EXPECT_EQ(veskNodeColumn(p), 1);
    VeskAttr* cls = veskNodeFirstAttribute(p);
    EXPECT_STREQ(veskAttributeName(cls), "class");
    EXPECT_STREQ(veskAttributeValue(cls), "intro");
    EXPECT_NE(veskAttributeId(cls), 0u);
    EXPECT_EQ(veskAttributeNext(cls), nullptr);

    VeskNode* text = veskNodeFirstChild(p);
    VeskNode* comment = veskNodeNext(text);
    VeskNode* marquee = veskNodeNext(comment);
    EXPECT_EQ(veskNodePrevious(comment), text);
    VeskBuffer* buffer = veskBufferCreate();
    EXPECT_EQ(veskNodeText(doc, text, buffer), 1);
    EXPECT_EQ(veskNodeText(doc, comment, buffer), 1);
    // Only the text and comment nodes have text of their own. The element is refused and adds
    // nothing, so the buffer holds "Hi" and "note" run together.
    EXPECT_EQ(veskNodeText(doc, p, buffer), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(veskBufferBytes(buffer)), veskBufferSize(buffer)), "Hinote");
    EXPECT_EQ(veskNodeIsProprietary(marquee), 1);
    EXPECT_EQ(veskNodeIsProprietary(p), 0);
    EXPECT_NE(veskNodeTagId(p), 0u);

    // Node text is appended to what the buffer already holds, so it is emptied before the saved
    // markup is compared.
    veskBufferClear(buffer);
    EXPECT_EQ(veskSaveNode(doc, buffer, p), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(veskBufferBytes(buffer)), veskBufferSize(buffer)),
              "<p class=\"intro\">Hi<!--note--><marquee>x</marquee></p>\n");
    veskBufferRelease(buffer);
}

TEST(CInterface, LanguagesAndTexts) {
    EXPECT_EQ(veskSelectLanguage("en"), 1);
    EXPECT_STREQ(veskCurrentLanguage(), "en");
    EXPECT_EQ(veskSelectLanguage(nullptr), 0);
    // The number picks the form: 2 gives the plural, while veskGetString gives the singular for
    // the same code. The texts are English because "en" was selected above, and the refused null
    // did not change that.
    EXPECT_STREQ(veskGetPluralString(503, 2), "errors");  // STRING_ERROR_COUNT_ERROR
    EXPECT_STREQ(veskGetString(503), "error");
    EXPECT_STREQ(veskCategoryName(301), "VeskDiagnostics");
    EXPECT_EQ(veskCategoryName(300), nullptr);
}

}  // namespace
