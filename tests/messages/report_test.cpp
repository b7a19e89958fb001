// Reporting end to end inside the library: the exact lines written to the message
// destination, the counters, the gates, muting, hooks, records and the summaries.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/project_links.h"
#include "encoding/output_stream.h"
#include "localisation/language.h"
#include "messages/message_record.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "vesk/document.h"
#include "vesk/encodings.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk {
namespace {

// A document whose messages land in a Buffer, with LF line ends.
class Reporting : public ::testing::Test {
protected:
    void SetUp() override {
        resetLanguageSelection();
        doc = createDocument();
        ASSERT_NE(doc, nullptr);
        // The line end is chosen before the buffer is attached. LineEndsFollowTheMessageStream
        // keeps the same order when it switches to CRLF.
        setOptionValue(doc, OptNewline, NewlineLF);
        bufferInit(&out, defaultAllocator());
        ASSERT_EQ(setMessageBuffer(doc, &out), 0);
    }
    void TearDown() override {
        doc->lexer = nullptr;  // only ever a stack lexer of a test
        // The document goes first because its message stream still refers to the buffer; freeing
        // the buffer first would leave that stream pointing at released memory.
        releaseDocument(doc);
        bufferFree(&out);
    }

    std::string text() {
        // The stream may hold back what was written, so it is flushed before the buffer is read.
        // The buffer is not emptied: a second call returns the earlier lines too, unless clearText
        // came between.
        flushOutputStream(doc->messageStream);
        // The buffer has no storage while nothing has been written. A std::string must not be
        // built from a null pointer, so an empty literal stands in for it.
        return std::string(reinterpret_cast<const char*>(out.bytes ? out.bytes : reinterpret_cast<const uint8_t*>("")),
                           out.size);
    }
    void clearText() {
        // Flushes first, since output still held by the stream would otherwise arrive after the
        // clearing and appear in the next case's text.
        flushOutputStream(doc->messageStream);
        bufferClear(&out);
    }

    // A detached node of the given kind; the element name is copied into the fixture.
    Node* node(NodeKind kind, const char* name, int line, int column) {
        names.emplace_back(name ? name : "");
        nodes.emplace_back();
        Node& n = nodes.back();
        n.kind = kind;
        // Points into the string stored in the fixture, so the caller's name need not outlive the
        // call. A null name stays null, as for the text node, instead of becoming an empty name.
        n.element = name ? names.back().data() : nullptr;
        n.line = line;
        n.column = column;
        return &n;
    }

    Document* doc = nullptr;
    Buffer out{};
    // Deques, because appending to them leaves references to earlier elements valid. With vectors,
    // growth would move the nodes and the short strings and break the pointers that tests already
    // hold.
    std::deque<std::string> names;
    std::deque<Node> nodes;
};

TEST_F(Reporting, ComposesPositionLevelAndText) {
    Node* li = node(StartTagNode, "li", 12, 3);
    Node* p = node(StartTagNode, "p", 4, 9);
    Node* plain = node(TextNode, nullptr, 7, 1);
    Node* endB = node(EndTagNode, "b", 2, 20);
    report(doc, li, nullptr, MISSING_ENDTAG_FOR);
    report(doc, nullptr, p, UNKNOWN_ELEMENT);
    report(doc, p, plain, TAG_NOT_ALLOWED_IN);       // followed by PREVIOUS_LOCATION at the element
    // The code decides whose position is printed: this message stands at the element, 12:3,
    // although the node has a position of its own at 2:20. TAG_NOT_ALLOWED_IN above stands at the
    // node instead.
    report(doc, li, endB, NON_MATCHING_ENDTAG);
    report(doc, nullptr, node(StartTagNode, "x", 0, 5), MISSING_STARTTAG);  // line 0: no position
    report(doc, nullptr, node(DocTypeNode, "html", 1, 1), CANT_BE_NESTED);
    report(doc, nullptr, node(XmlDeclNode, "xml", 3, 0), SPACE_PRECEDING_XMLDECL);  // column 0: no position
    EXPECT_EQ(text(),
              "line 12 column 3 - Warning: missing </li>\n"
              "line 4 column 9 - Error: <p> is not recognized!\n"
              "line 7 column 1 - Warning: plain text isn't allowed in <p> elements\n"
              "line 4 column 9 - Info: <p> previously mentioned\n"
              "line 12 column 3 - Warning: replacing unexpected </b> with </li>\n"
              "Warning: missing <x>\n"
              "line 1 column 1 - Warning: <!DOCTYPE> can't be nested\n"
              "Warning: removing whitespace preceding XML Declaration\n");
    EXPECT_EQ(doc->counters.warnings, 6u);
    EXPECT_EQ(doc->counters.errors, 1u);
    // The one info is the PREVIOUS_LOCATION line that TAG_NOT_ALLOWED_IN brought along, so a
    // follow-up message is counted at its own level.
    EXPECT_EQ(doc->counters.infos, 1u);
}

TEST_F(Reporting, MessagesWithoutANodeStandWhereTheLexerIs) {
    Lexer lexer{};
    lexer.line = 3;
    lexer.column = 7;
    // The lexer lives on the stack of the test, so TearDown has to detach it before the document
    // is released.
    doc->lexer = &lexer;
    report(doc, nullptr, nullptr, MALFORMED_COMMENT);                     // element, else node
    report(doc, nullptr, nullptr, SUSPECTED_MISSING_QUOTE);
    // With no element the description is empty, which leaves two spaces after "Warning:" in the
    // expected line. CUSTOM_TAG_DETECTED shows the same gap before its semicolon.
    reportAttribute(doc, nullptr, nullptr, UNEXPECTED_GT);                // attribute messages
    report(doc, nullptr, nullptr, SPACE_PRECEDING_XMLDECL);               // node
    report(doc, nullptr, nullptr, CUSTOM_TAG_DETECTED);                   // element
    // A node that is given keeps its own position, even line 0, which prints none.
    report(doc, nullptr, node(StartTagNode, "q", 0, 0), NESTED_QUOTATION);
    report(doc, nullptr, nullptr, STRING_NO_SYSID);                       // never a position
    EXPECT_EQ(text(),
              "line 3 column 7 - Info: vesk replaced adjacent \"-\" with \"=\"\n"
              "line 3 column 7 - Warning: suspected missing quote mark for attribute value\n"
              "line 3 column 7 - Warning:  missing '>' for end of tag\n"
              "line 3 column 7 - Warning: removing whitespace preceding XML Declaration\n"
              "line 3 column 7 - Info: detected autonomous custom tag ; will treat as pre\n"
              "Warning: nested q elements, possible typo.\n"
              "Info: No system identifier in emitted doctype\n");
}

TEST_F(Reporting, DropsMessagesWithoutTheirRequiredParts) {
    report(doc, nullptr, nullptr, MISSING_ENDTAG_FOR);        // needs an element
    report(doc, nullptr, nullptr, INSERTING_TAG);             // needs a node
    report(doc, nullptr, nullptr, FILE_CANT_OPEN, nullptr);   // needs its text
    reportMissingAttribute(doc, node(StartTagNode, "img", 1, 1), nullptr);
    report(doc, nullptr, nullptr, MessageCode(544));          // no dispatch row
    report(doc, nullptr, nullptr, TEXT_BAD_FORM);             // a dialogue text, not a report
    report(nullptr, nullptr, nullptr, MISSING_DOCTYPE);       // no document
    EXPECT_EQ(text(), "");
    // These calls are dropped before counting. That sets them apart from muted, filtered or hidden
    // messages, which leave no line either but still raise their counter.
    EXPECT_EQ(doc->counters.warnings + doc->counters.errors + doc->counters.documentMessages, 0u);
}

TEST_F(Reporting, FormatsEachKindOfArgument) {
    Lexer lexer{};
    lexer.line = 5;
    lexer.column = 17;
    doc->lexer = &lexer;
    Node* img = node(StartTagNode, "img", 8, 2);
    Attribute attr{};
    char name[] = "ALIGN", value[] = "middle";
    attr.name = name;
    attr.value = value;
    reportAttribute(doc, img, &attr, BAD_ATTRIBUTE_VALUE);
    reportAttribute(doc, img, nullptr, PROPRIETARY_ATTRIBUTE);  // no attribute: NULL
    // An attribute without a value prints NULL in the value's place and keeps its name. This
    // message takes the value first and the name second, the reverse of BAD_ATTRIBUTE_VALUE.
    attr.value = nullptr;
    reportAttribute(doc, img, &attr, REPEATED_ATTRIBUTE);
    report(doc, nullptr, nullptr, UNKNOWN_ENTITY, "&bogus");
    // A null text is accepted here because the message does not depend on it, whereas
    // FILE_CANT_OPEN with a null text is dropped in the test above.
    report(doc, nullptr, nullptr, APOS_UNDEFINED, nullptr);
    report(doc, nullptr, nullptr, BAD_SURROGATE_PAIR, 0xD800u, 0xDC0Fu);
    // The last argument selects the verb: false prints "replacing", true prints "discarding". The
    // value is printed as decimal 150 for a character reference but as U+FFFE for the bytes.
    reportEncodingError(doc, INVALID_NCR, 150, false);
    reportEncodingError(doc, INVALID_UTF8, 0xFFFE, true);
    // The number here is an encoding id, printed as its name, iso-8859-1. The other name in the
    // line, utf-8, is not passed in the call.
    reportEncodingError(doc, ENCODING_MISMATCH, EncLatin1, false);
    report(doc, nullptr, nullptr, STRING_ARGUMENT_BAD, "mute", "TC_LABEL_COL");
    report(doc, nullptr, nullptr, OPTION_REMOVED_APPLIED, "old-name", "new-name", "yes");
    reportMissingAttribute(doc, img, "src");
    // File problems carry no position even while a lexer is attached. The text ends with its own
    // line feed and the writer adds another, which gives the blank line in the expected output.
    reportFileProblem(doc, FILE_CANT_OPEN, "missing.html");
    setOptionValue(doc, OptCustomTags, CustomTagsInline);
    report(doc, node(StartTagNode, "flag-icon", 9, 4), nullptr, CUSTOM_TAG_DETECTED);
    doc->lexer = nullptr;
    report(doc, nullptr, nullptr, UNESCAPED_AMPERSAND, "&");  // the lexer is gone: no position
    EXPECT_EQ(text(),
              "line 8 column 2 - Warning: <img> attribute \"ALIGN\" has invalid value \"middle\"\n"
              "line 8 column 2 - Warning: <img> proprietary attribute \"NULL\"\n"
              "line 8 column 2 - Warning: <img> dropping value \"NULL\" for repeated attribute \"ALIGN\"\n"
              "line 5 column 17 - Warning: unescaped & or unknown entity \"&bogus\"\n"
              "line 5 column 17 - Warning: named entity &apos; only defined in XML/XHTML\n"
              "line 5 column 17 - Warning: Have out-of-range surrogate pair U+D800:U+DC0F, replaced with U+FFFD "
              "value.\n"
              "line 5 column 17 - Warning: replacing invalid numeric character reference 150\n"
              "line 5 column 17 - Warning: discarding invalid UTF-8 bytes (char. code U+FFFE)\n"
              "line 5 column 17 - Warning: specified input encoding (utf-8) does not match actual input encoding "
              "(iso-8859-1)\n"
              "line 5 column 17 - Config: option \"mute\" given bad argument \"TC_LABEL_COL\"\n"
              "line 5 column 17 - Config: option \"old-name\" replaced with \"new-name\", which Vesk has set to "
              "\"yes\".\n"
              "line 8 column 2 - Warning: <img> lacks \"src\" attribute\n"
              "Document: Can't open \"missing.html\"\n\n"
              "line 9 column 4 - Info: detected autonomous custom tag <flag-icon>; will treat as inline\n"
              "Warning: unescaped & which should be written as &amp;\n");
    // Compared for equality, so this also checks that no report in this test sets a further bit.
    // The footnotes are chosen later from such bits.
    EXPECT_EQ(doc->advice.charAdvice, 0x40u | 0x4u | 0x10u);
    EXPECT_EQ(doc->counters.documentMessages, 1u);
    // The two are STRING_ARGUMENT_BAD and OPTION_REMOVED_APPLIED: both have the Config level and
    // count apart from errors and warnings.
    EXPECT_EQ(doc->counters.configErrors, 2u);
}

TEST_F(Reporting, DiscardedElementIsAnErrorOnceFormAdviceIsSet) {
    Node* form = node(EndTagNode, "form", 3, 1);
    report(doc, nullptr, form, DISCARDING_UNEXPECTED);
    // The code and the node stay the same for both calls; the advice bit alone raises the level
    // from Warning to Error, overriding the usual level of the message.
    doc->advice.formAdvice |= 0x1;
    report(doc, nullptr, form, DISCARDING_UNEXPECTED);
    EXPECT_EQ(text(),
              "line 3 column 1 - Warning: discarding unexpected </form>\n"
              "line 3 column 1 - Error: discarding unexpected </form>\n");
}

TEST_F(Reporting, AccessibilityFindingsSetTheAdviceWord) {
    Lexer lexer{};
    lexer.line = 2;
    lexer.column = 6;
    doc->lexer = &lexer;
    report(doc, nullptr, node(StartTagNode, "img", 4, 1), IMG_MISSING_ALT);
    report(doc, nullptr, nullptr, METADATA_MISSING);  // no node: the lexer's position
    EXPECT_EQ(text(),
              "line 4 column 1 - Access: [1.1.1.1]: <img> missing 'alt' text.\n"
              "line 2 column 6 - Access: [13.2.1.1]: Metadata missing.\n");
    // Both findings together leave just the top bit set. FramesAdviceAndAccessibilityAdvice shows
    // what it leads to: the accessibility advice at check level 2.
    EXPECT_EQ(doc->advice.accessAdvice, 0x80000000u);
    EXPECT_EQ(doc->counters.accessWarnings, 2u);
}

TEST_F(Reporting, GnuEmacsFormAndMuteIdSuffix) {
    Node* li = node(StartTagNode, "li", 3, 5);
    setOptionValue(doc, OptGnuEmacs, 1);
    report(doc, li, nullptr, MISSING_ENDTAG_FOR);  // no file name yet: the usual position
    // Both the option and a file name are needed for the file:line:column form, so the same report
    // is made before and after this line.
    ASSERT_EQ(setOptionText(doc, OptGnuEmacsFile, "page.html"), 1);
    report(doc, li, nullptr, MISSING_ENDTAG_FOR);
    setOptionValue(doc, OptMuteId, 1);
    report(doc, li, nullptr, MISSING_ENDTAG_FOR);
    report(doc, nullptr, node(StartTagNode, "q", 0, 0), NESTED_QUOTATION);
    reportDialogue(doc, STRING_NO_ERRORS);     // dialogue texts never get the key
    reportDialogue(doc, TEXT_USING_BODY);
    EXPECT_EQ(text(),
              "line 3 column 5 - Warning: missing </li>\n"
              "page.html:3:5: Warning: missing </li>\n"
              "page.html:3:5: Warning: missing </li> (MISSING_ENDTAG_FOR)\n"
              "Warning: nested q elements, possible typo. (NESTED_QUOTATION)\n"
              "No warnings or errors were found.\n\n"
              "You are recommended to use CSS to specify page and link colors\n");
}

// Reports n errors and m warnings, errors first.
void reportProblems(Document* doc, Node* at, int errors, int warnings) {
    for (int i = 0; i < errors; ++i) report(doc, nullptr, at, UNKNOWN_ELEMENT);
    // Both helper loops use a single code per level, so each expected block is one line repeated.
    for (int i = 0; i < warnings; ++i) report(doc, nullptr, at, NESTED_EMPHASIS);
}

std::string repeatLine(const std::string& line, int n) {
    // A count of zero gives an empty string, which is how the cases below express that no warning
    // is shown.
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

TEST_F(Reporting, ShowErrorsLimitsEveryReportLevelButCountsAll) {
    Node* blink = node(StartTagNode, "blink", 1, 1);
    const std::string error = "line 1 column 1 - Error: <blink> is not recognized!\n";
    struct Case {
        int errors;
        int warnings;
        int shownErrors;
        int shownWarnings;
        const char* summary;
    } cases[] = {
        // Six errors are shown; so is a warning after them only while fewer than six exist.
        {6, 2, 6, 0, "Vesk found 2 warnings and 6 errors!\n\n"},
        {7, 0, 6, 0, "Vesk found 0 warnings and 7 errors! Not all warnings/errors were shown.\n\n"},
        {5, 1, 5, 1, "Vesk found 1 warning and 5 errors!\n\n"},
        {1, 1, 1, 1, "Vesk found 1 warning and 1 error!\n\n"},
    };
    // Six is the limit in force here. In the first case the sixth error is still shown, but both
    // warnings arrive with six errors already counted and are hidden. In the second case the
    // seventh error is hidden, and since 7 exceeds 6 the summary adds that not all were shown;
    // exactly 6 errors do not trigger that note.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        clearText();
        // The limit is judged by the counters, so without this reset the errors of one case would
        // use up the limit of the next.
        doc->counters = MessageCounters{};
        reportProblems(doc, blink, c.errors, c.warnings);
        reportErrorCount(doc);
        std::string want = repeatLine(error, c.shownErrors) +
                           repeatLine("line 1 column 1 - Warning: nested emphasis <blink>\n", c.shownWarnings) +
                           c.summary;
        EXPECT_EQ(text(), want);
        // The counters must match what was reported, not what was shown: 7 errors in the second
        // case although 6 lines were written.
        EXPECT_EQ(doc->counters.errors, uint32_t(c.errors));
        EXPECT_EQ(doc->counters.warnings, uint32_t(c.warnings));
    }
}

TEST_F(Reporting, ShowErrorsZeroHidesEveryReportLevel) {
    setOptionValue(doc, OptShowErrors, 0);
    Node* p = node(StartTagNode, "p", 2, 2);
    report(doc, p, nullptr, MISSING_ENDTAG_FOR);
    report(doc, nullptr, nullptr, FILE_NOT_FILE, "dir");
    report(doc, nullptr, p, IMG_MISSING_ALT);
    // No error exceeds the limit of 0, so the count line is the plain one.
    reportErrorCount(doc);
    // The summary names warnings and errors alone; the document message and the accessibility
    // finding have counters of their own and do not appear in it.
    EXPECT_EQ(text(), "Vesk found 1 warning and 0 errors!\n\n");
    EXPECT_EQ(doc->counters.warnings, 1u);
    EXPECT_EQ(doc->counters.documentMessages, 1u);
    EXPECT_EQ(doc->counters.accessWarnings, 1u);
}

TEST_F(Reporting, QuietKeepsErrorsAndTheInterventionNotice) {
    setOptionValue(doc, OptQuiet, 1);
    Node* p = node(StartTagNode, "blink", 1, 1);
    report(doc, nullptr, nullptr, STRING_DOCTYPE_GIVEN, "-//W3C//DTD HTML 4.01//EN");
    report(doc, nullptr, nullptr, STRING_CONTENT_LOOKS, "HTML 4.01 Strict");
    report(doc, nullptr, p, UNKNOWN_ELEMENT);
    report(doc, nullptr, nullptr, STRING_UNKNOWN_OPTION, "bogus");  // config level: hidden
    report(doc, nullptr, p, MALFORMED_COMMENT);                      // info level: hidden
    // The count summary is silenced by quiet, so nothing of it is expected below, while the
    // intervention notice that follows gets through.
    reportErrorCount(doc);
    reportDialogue(doc, STRING_NEEDS_INTERVENTION);
    reportDialogue(doc, TEXT_BAD_FORM);
    reportGeneralInfo(doc);
    EXPECT_EQ(text(),
              "line 1 column 1 - Error: <blink> is not recognized!\n"
              "This document has errors that must be fixed before\n"
              "using HTML Vesk to generate a vesked up version.\n\n");
    EXPECT_EQ(doc->counters.configErrors, 1u);
    // The two messages about the document type and the malformed comment are info reports. Hiding
    // them does not keep them from being counted.
    EXPECT_EQ(doc->counters.infos, 3u);
}

TEST_F(Reporting, ShowInfoAndShowWarnings) {
    Node* p = node(StartTagNode, "p", 1, 1);
    // This option covers two paths: info reports such as MISSING_ENDTAG_OPTIONAL and the general
    // information text. Neither leaves a line in the output.
    setOptionValue(doc, OptShowInfo, 0);
    report(doc, p, nullptr, MISSING_ENDTAG_OPTIONAL);
    reportGeneralInfo(doc);
    setOptionValue(doc, OptShowWarnings, 0);
    report(doc, p, nullptr, MISSING_ENDTAG_FOR);
    report(doc, nullptr, p, UNKNOWN_ELEMENT);
    reportErrorCount(doc);  // warnings are hidden, so not all were shown
    EXPECT_EQ(text(),
              "line 1 column 1 - Error: <p> is not recognized!\n"
              "Vesk found 1 warning and 1 error! Not all warnings/errors were shown.\n\n");
    // One info is the hidden optional end tag; the general information is dialogue and raises no
    // counter here.
    EXPECT_EQ(doc->counters.infos, 1u);
}

TEST_F(Reporting, MutedMessagesStillCount) {
    // Muting is itself acknowledged with a Config line, which is why the expected output starts
    // with one.
    muteMessage(doc, OptMute, "MISSING_ENDTAG_FOR");
    EXPECT_TRUE(hasMutedMessages(doc));
    Node* li = node(StartTagNode, "li", 2, 1);
    report(doc, li, nullptr, MISSING_ENDTAG_FOR);
    // A different code about the same element is still shown, so muting works by code and not by
    // element. There is no node to name, so the text ends after "before ".
    report(doc, li, nullptr, MISSING_ENDTAG_BEFORE);
    reportErrorCount(doc);
    EXPECT_EQ(text(),
              "Config: messages of type \"MISSING_ENDTAG_FOR\" will not be output\n"
              "line 2 column 1 - Warning: missing </li> before \n"
              "Vesk found 2 warnings and 0 errors!\n\n");
    EXPECT_EQ(doc->counters.warnings, 2u);
    // The status is 1 although one of the two warnings was muted: muting changes what is written,
    // not the result for the document.
    EXPECT_EQ(documentStatus(doc), 1);
}

TEST_F(Reporting, MuteRejectsWhatIsNotAReportMessageKey) {
    // The texts added after the catalogue are no report messages either.
    for (const char* word : {"IMG_MISSING_ALT", "missing_endtag_for", "TC_LABEL_COL", "STRING_NO_ERRORS", "nonsense",
                             "VESKSTRINGS_FIRST", "TC_OPT_CHECK", "STRING_WOULD_CHANGE"})
        muteMessage(doc, OptMute, word);
    EXPECT_FALSE(hasMutedMessages(doc));
    // Each of the eight refused words is reported as a bad argument and counted once.
    EXPECT_EQ(doc->counters.configErrors, 8u);
    EXPECT_EQ(text().rfind("Config: option \"mute\" given bad argument \"IMG_MISSING_ALT\"\n"
                           "Config: option \"mute\" given bad argument \"missing_endtag_for\"\n",
                           0),
              0u);
    // Both ends of the report range are accepted, and the report messages added after it.
    muteMessage(doc, OptMute, "ADDED_MISSING_CHARSET");
    muteMessage(doc, OptMute, "XML_ID_SYNTAX");
    muteMessage(doc, OptMute, "FILE_NOT_REPLACED");
    // Counts the three accepted keys only; the eight refused words must not have taken a place in
    // the list.
    EXPECT_EQ(doc->muteCount, 3u);
}

TEST_F(Reporting, MuteListGrowsAndIterates) {
    const char* keys[] = {"ANCHOR_NOT_UNIQUE", "APOS_UNDEFINED", "BAD_CDATA_CONTENT", "CANT_BE_NESTED",
                          "COERCE_TO_ENDTAG", "CONTENT_AFTER_BODY", "DOCTYPE_AFTER_TAGS", "DUPLICATE_FRAMESET",
                          "ELEMENT_NOT_EMPTY", "ESCAPED_ILLEGAL_URI", "FIXED_BACKSLASH", "ID_NAME_MISMATCH",
                          "INSERTING_TAG", "INVALID_NCR", "JOINING_ATTRIBUTE", "MISSING_DOCTYPE",
                          "MISSING_STARTTAG", "NESTED_EMPHASIS", "OBSOLETE_ELEMENT", "TRIM_EMPTY_ELEMENT",
                          "UNKNOWN_ELEMENT", "WHITE_IN_URI"};
    for (const char* key : keys) muteMessage(doc, OptMute, key);
    ASSERT_EQ(doc->muteCount, std::size(keys));
    // One slot beyond the count is needed for the closing zero, so the 22 keys require room for at
    // least 23. Code 0 has no key, so it cannot be mistaken for an entry.
    EXPECT_GE(doc->muteCapacity, doc->muteCount + 1);
    EXPECT_EQ(doc->muteList[doc->muteCount], 0u);
    uint32_t cursor = 1;
    size_t i = 0;
    while (const char* key = nextMutedKey(doc, &cursor)) EXPECT_STREQ(key, keys[i++]);
    // Shows that the walk reached the last key and did not stop early; the loop itself would pass
    // with no keys at all.
    EXPECT_EQ(i, std::size(keys));
    report(doc, nullptr, node(StartTagNode, "blink", 1, 1), UNKNOWN_ELEMENT);
    EXPECT_EQ(doc->counters.errors, 1u);
    EXPECT_EQ(text().find("is not recognized"), std::string::npos);
}

TEST_F(Reporting, RepeatedMuteKeysAreAcknowledgedButKeptOnce) {
    // Every report scans the mute list, so a key repeated many times must not lengthen it.
    for (int i = 0; i < 1000; ++i) muteMessage(doc, OptMute, i % 2 ? "UNKNOWN_ELEMENT" : "MISSING_ENDTAG_FOR");
    // The two keys arrive 500 times each, and the list still holds two entries.
    EXPECT_EQ(doc->muteCount, 2u);
    EXPECT_EQ(doc->counters.configErrors, 1000u);  // each occurrence is still acknowledged
    uint32_t cursor = 1;
    // The order is that of first appearance: the loop starts at 0, an even number, so
    // MISSING_ENDTAG_FOR came first.
    EXPECT_STREQ(nextMutedKey(doc, &cursor), "MISSING_ENDTAG_FOR");
    EXPECT_STREQ(nextMutedKey(doc, &cursor), "UNKNOWN_ELEMENT");
    // The cursor turns to 0 together with the last key, not one call later, so a loop may test the
    // cursor alone.
    EXPECT_EQ(cursor, 0u);
    clearText();
    report(doc, nullptr, node(StartTagNode, "blink", 1, 1), UNKNOWN_ELEMENT);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(doc->counters.errors, 1u);
}

// ---- hooks ----

struct HookLog {
    std::vector<std::string> filtered;
    std::vector<std::string> arguments;
    std::vector<std::string> records;
    // When set, textFilter returns false and the message is not written. It can be switched
    // between reports without installing the hook again.
    bool rejectText = false;
    bool rejectRecords = false;
};
// The hooks receive no context pointer of their own, so they reach the log of the running test
// through this global. It has to be set before the first report that calls a hook.
HookLog* hookLog = nullptr;

bool textFilter(Document*, ReportLevel level, unsigned line, unsigned column, const char* message) {
    // Records the level as a number and the position apart from the text, so the log shows that
    // the filter receives the bare message without the "line ... column ..." prefix and the level
    // word.
    hookLog->filtered.push_back(std::to_string(level) + " " + std::to_string(line) + ":" + std::to_string(column) +
                                " " + message);
    return !hookLog->rejectText;
}

bool argFilter(Document*, ReportLevel, unsigned, unsigned, const char* key, va_list args) {
    std::string s = key;
    if (strcmp(key, "BAD_ATTRIBUTE_VALUE") == 0) {
        // Three strings are read: the element's description, the attribute's name and its value.
        // The types must match what was passed for this key, since va_arg cannot check them; for
        // other keys nothing is read.
        for (int i = 0; i < 3; ++i) s += std::string(" ") + va_arg(args, const char*);
    } else if (strcmp(key, "BAD_SURROGATE_PAIR") == 0) {
        // Read in two statements to fix the order. Within a single expression the two calls could
        // be evaluated either way round, which would swap the values.
        unsigned a = va_arg(args, unsigned);
        unsigned b = va_arg(args, unsigned);
        s += " " + std::to_string(a) + " " + std::to_string(b);
    }
    hookLog->arguments.push_back(s);
    return true;
}

bool recordCallback(MessageRecord* r) {
    // Acceptance and muting are logged apart because they are independent: a muted message can
    // still be marked as accepted.
    hookLog->records.push_back(std::string(messageKey(r)) + (r->accepted ? " accepted" : " rejected") +
                               (messageIsMuted(r) ? " muted" : "") + " | " + messageOutput(r));
    return !hookLog->rejectRecords;
}

TEST_F(Reporting, HooksSeeTheMessageAndDecide) {
    HookLog log;
    hookLog = &log;
    setReportFilter(doc, textFilter);
    setReportArgFilter(doc, argFilter);
    setMessageCallback(doc, recordCallback);
    Node* img = node(StartTagNode, "img", 2, 3);
    Attribute attr{};
    char name[] = "width", value[] = "wide";
    attr.name = name;
    attr.value = value;
    reportAttribute(doc, img, &attr, BAD_ATTRIBUTE_VALUE);
    // There is no node and no lexer, so the filter receives 0:0 for the position and the written
    // line has no prefix.
    report(doc, nullptr, nullptr, BAD_SURROGATE_PAIR, 0xD801u, 0x41u);
    log.rejectText = true;
    report(doc, img, nullptr, MISSING_ENDTAG_FOR);  // rejected by the text filter, still counted
    log.rejectText = false;
    muteMessage(doc, OptMute, "TRIM_EMPTY_ELEMENT");
    report(doc, img, nullptr, TRIM_EMPTY_ELEMENT);
    log.rejectRecords = true;
    reportDialogue(doc, STRING_NO_ERRORS);  // dialogue texts reach only the callback
    // The log is a local of this test, so the pointer is cleared before it goes away. The hooks
    // stay installed, and no message may be reported past this point; text() below merely flushes.
    hookLog = nullptr;

    EXPECT_EQ(log.filtered, (std::vector<std::string>{
                                "351 2:3 <img> attribute \"width\" has invalid value \"wide\"",
                                "351 0:0 Have out-of-range surrogate pair U+D801:U+0041, replaced with U+FFFD value.",
                                "351 2:3 missing </img>",
                                "352 0:0 messages of type \"TRIM_EMPTY_ELEMENT\" will not be output",
                                "351 2:3 trimming empty <img>",
                            }));
    EXPECT_EQ(log.arguments[0], "BAD_ATTRIBUTE_VALUE <img> width wide");
    // The same values as were passed in, in decimal: 0xD801 is 55297 and 0x41 is 65.
    EXPECT_EQ(log.arguments[1], "BAD_SURROGATE_PAIR 55297 65");
    // One more than the filter saw: the dialogue text skips the filters and reaches the callback
    // alone.
    ASSERT_EQ(log.records.size(), 6u);
    // A message refused by the text filter still goes to the callback, marked as rejected, and its
    // output text is complete.
    EXPECT_EQ(log.records[2], "MISSING_ENDTAG_FOR rejected | line 2 column 3 - Warning: missing </img>");
    EXPECT_EQ(log.records[4], "TRIM_EMPTY_ELEMENT accepted muted | line 2 column 3 - Warning: trimming empty <img>");
    // The text keeps its own line feed here; the further one seen in written output is added on
    // writing.
    EXPECT_EQ(log.records[5], "STRING_NO_ERRORS accepted | No warnings or errors were found.\n");
    // Three of the six records are written. The others are held back for three different reasons:
    // the text filter, the mute list and the callback's own answer.
    EXPECT_EQ(text(),
              "line 2 column 3 - Warning: <img> attribute \"width\" has invalid value \"wide\"\n"
              "Warning: Have out-of-range surrogate pair U+D801:U+0041, replaced with U+FFFD value.\n"
              "Config: messages of type \"TRIM_EMPTY_ELEMENT\" will not be output\n");
    // The warnings are the attribute value, the surrogate pair, the missing end tag and the
    // trimmed element, so the rejected and the muted one are both included.
    EXPECT_EQ(doc->counters.warnings, 4u);
}

// A record's texts are composed when something reads them: a callback that reads some and
// not others sees each message's own texts, whichever record composed into the same
// buffers before, and what is shown is unchanged.
std::vector<std::string>* textsRead = nullptr;
bool readEveryOtherText(MessageRecord* r) {
    // Leaves the texts of odd lines unread, so some records pass through the callback without any
    // text being asked for.
    if (messageLine(r) % 2 == 0) textsRead->push_back(std::string(messageOutput(r)) + "|" + messageText(r));
    return true;
}

TEST_F(Reporting, TextsAreComposedForWhoeverReadsThem) {
    std::vector<std::string> read;
    textsRead = &read;
    setMessageCallback(doc, readEveryOtherText);
    // Odd lines name b and even lines name i. A text left over from the previous record would
    // therefore read </b> where </i> is expected.
    for (int line = 1; line <= 4; ++line) report(doc, node(StartTagNode, line % 2 ? "b" : "i", line, 1), nullptr, MISSING_ENDTAG_FOR);
    textsRead = nullptr;
    EXPECT_EQ(read, (std::vector<std::string>{"line 2 column 1 - Warning: missing </i>|missing </i>",
                                              "line 4 column 1 - Warning: missing </i>|missing </i>"}));
    EXPECT_EQ(text(),
              "line 1 column 1 - Warning: missing </b>\n"
              "line 2 column 1 - Warning: missing </i>\n"
              "line 3 column 1 - Warning: missing </b>\n"
              "line 4 column 1 - Warning: missing </i>\n");
}

// ---- records ----

struct SeenArgument {
    ArgumentType type;
    std::string directive;
    // The byte offset of the directive in the unfilled format string, not in the finished message.
    int start;
    std::string text;
    uint32_t number;
};
std::vector<SeenArgument>* seenArguments = nullptr;
int seenCount = 0;

bool argumentCollector(MessageRecord* r) {
    seenCount = r->argumentCount;
    // The starting cursor is 0 for a message without arguments, so the loop body is skipped then.
    // The numbers handed out start at 1, hence the minus one when the array is read directly.
    for (int cursor = firstMessageArgument(r); cursor;) {
        int arg = nextMessageArgument(r, &cursor);
        // The result may be null, and a std::string cannot be built from null, so an empty text is
        // stored instead. For string arguments the number is stored as 0 without asking for it.
        const char* s = argumentString(r, arg);
        seenArguments->push_back({argumentType(r, arg), argumentFormat(r, arg), r->arguments[arg - 1].formatStart,
                                  s ? s : "", argumentType(r, arg) == ArgumentString ? 0 : argumentUnsigned(r, arg)});
    }
    return true;
}

TEST_F(Reporting, RecordsCarryTypedArguments) {
    std::vector<SeenArgument> seen;
    seenArguments = &seen;
    setMessageCallback(doc, argumentCollector);

    reportEncodingError(doc, ENCODING_MISMATCH, EncLatin1, false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, ArgumentString);
    EXPECT_EQ(seen[0].directive, "%s");
    // "specified input encoding (" is 26 bytes long. The directive takes two and the text between
    // the two directives 40, so the second starts at 26 + 2 + 40 = 68. Measured in the filled
    // text, with "utf-8" in place, it would be 71.
    EXPECT_EQ(seen[0].start, 26);
    EXPECT_EQ(seen[1].start, 68);
    EXPECT_EQ(seen[1].text, "iso-8859-1");

    seen.clear();
    // The counters are set directly, since the summary reads its numbers from them. Each count is
    // followed by a noun in the matching form: 3 gives "warnings", 1 gives "error".
    doc->counters.warnings = 3;
    doc->counters.errors = 1;
    reportDialogue(doc, STRING_ERROR_COUNT);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, ArgumentUnsigned);
    EXPECT_EQ(seen[0].number, 3u);
    EXPECT_EQ(seen[1].type, ArgumentString);
    EXPECT_EQ(seen[1].text, "warnings");
    EXPECT_EQ(seen[2].number, 1u);
    EXPECT_EQ(seen[3].text, "error");

    seen.clear();
    report(doc, nullptr, nullptr, BAD_SURROGATE_LEAD, 0xDC00u, 0u);
    // Two values were passed but the text has a single directive, so the record lists one
    // argument: it follows the text and not the call.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].directive, "%04X");
    EXPECT_EQ(seen[0].type, ArgumentUnsigned);
    EXPECT_EQ(seen[0].number, 0xDC00u);

    seen.clear();
    reportDialogue(doc, STRING_NO_ERRORS);
    EXPECT_TRUE(seen.empty());
    // The previous report left this at 1, so a 0 shows that the callback ran for this message and
    // found no arguments.
    EXPECT_EQ(seenCount, 0);
    seenArguments = nullptr;
}

TEST(MessageFormat, FillsConversionsSafely) {
    char out[64];
    // Each value holds a text, a number and a flag that tells which of the two counts. The second
    // one prints as 002A because %04X pads to four digits; %% uses up no value, so %d asks for a
    // third that is not there.
    MessageValue values[] = {{"ab", 0, true}, {nullptr, 0x2a, false}};
    fillFormat(out, sizeof out, "[%s|%04X|%%|%d]", values, 2);
    EXPECT_STREQ(out, "[ab|002A|%|0]");  // a missing value prints as 0
    // A text under a number and a number under %s print as themselves.
    MessageValue swapped[] = {{nullptr, 7, false}, {"x", 0, true}};
    fillFormat(out, sizeof out, "%s-%u", swapped, 2);
    EXPECT_STREQ(out, "7-x");
    // Directives the composer does not know are copied as written.
    fillFormat(out, sizeof out, "100%", nullptr, 0);
    EXPECT_STREQ(out, "100%");
    // Neither directive is recognised, so both are copied and the two values supplied remain
    // unused.
    fillFormat(out, sizeof out, "%ld%q", values, 2);
    EXPECT_STREQ(out, "%ld%q");
    // A null format still has to leave a terminated, empty string in the buffer.
    fillFormat(out, sizeof out, nullptr, nullptr, 0);
    EXPECT_STREQ(out, "");
}

TEST(MessageFormat, CutsAtTheLimitOnACharacterBoundary) {
    std::string longText(3000, 'a');
    char out[MessageBufferSize];
    MessageValue v{longText.c_str(), 0, true};
    // The return value is the number of bytes written, without the terminator: 3000 letters are
    // cut to the limit of 2047.
    EXPECT_EQ(fillFormat(out, sizeof out, "%s", &v, 1), MessageTextLimit);
    // A two-byte character straddling the limit is dropped whole.
    std::string withSharp(2046, 'b');
    withSharp += "\xC3\x9F";
    v.text = withSharp.c_str();
    // The input is 2046 letters and one character of two bytes, 2048 bytes in all. Cutting at 2047
    // would keep half of that character, so the result stops at 2046.
    EXPECT_EQ(fillFormat(out, sizeof out, "%s", &v, 1), 2046u);
    EXPECT_EQ(out[2045], 'b');
    EXPECT_EQ(out[2046], '\0');
}

TEST_F(Reporting, LongMessagesAreCutTo2047Bytes) {
    std::string value(5000, 'v');
    Attribute attr{};
    char name[] = "title";
    attr.name = name;
    attr.value = value.data();
    setMessageCallback(doc, [](MessageRecord* r) {
        // The limit applies to the complete line, so the position and level prefix leaves less
        // room for the value. The default text is cut on its own and reaches the same length
        // without needing that prefix.
        EXPECT_EQ(strlen(messageOutput(r)), MessageTextLimit);
        EXPECT_EQ(strlen(messageDefaultText(r)), MessageTextLimit);
        return true;
    });
    reportAttribute(doc, node(StartTagNode, "a", 1, 1), &attr, PROPRIETARY_ATTR_VALUE);
    // The extra byte is the line feed, which is added after the cut and so is not lost however
    // long the message is.
    EXPECT_EQ(text().size(), MessageTextLimit + 1);
}

TEST_F(Reporting, NodeDescriptionsAreCutToTheirBuffers) {
    std::string longName(300, 'n');
    report(doc, nullptr, node(StartTagNode, longName.c_str(), 1, 1), UNKNOWN_ELEMENT);
    // 256 bytes for the general formatter: "<" and 254 letters, the ">" is cut.
    EXPECT_EQ(text(), "line 1 column 1 - Error: <" + std::string(254, 'n') + " is not recognized!\n");
    clearText();
    reportAttribute(doc, node(StartTagNode, longName.c_str(), 1, 1), nullptr, MISSING_QUOTEMARK);
    // Attribute messages use a smaller description buffer of 64 bytes: "<", 62 letters and the
    // terminator. As above, the closing ">" does not fit.
    EXPECT_EQ(text(), "line 1 column 1 - Warning: <" + std::string(62, 'n') +
                          " attribute with missing trailing quote mark\n");
}

TEST_F(Reporting, LineEndsFollowTheMessageStream) {
    Buffer crlf{};
    bufferInit(&crlf, defaultAllocator());
    setOptionValue(doc, OptNewline, NewlineCRLF);
    ASSERT_EQ(setMessageBuffer(doc, &crlf), 0);
    reportFileProblem(doc, FILE_NOT_FILE, "dir");
    flushOutputStream(doc->messageStream);
    // Both line ends are converted: the one inside the message text and the one added after it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(crlf.bytes), crlf.size),
              "Document: \"dir\" is not a file!\r\n\r\n");
    // The fixture's buffer is attached again before the local one is freed. Otherwise the document
    // would keep a stream into released memory, which TearDown would then use.
    ASSERT_EQ(setMessageBuffer(doc, &out), 0);
    bufferFree(&crlf);
}

// ---- summaries ----

TEST_F(Reporting, CountSummaryTexts) {
    reportErrorCount(doc);
    // The counters are set by hand, so the output consists of the three summaries alone. The noun
    // follows the number: 1 warning, 0 errors, 2 errors.
    doc->counters.warnings = 1;
    reportErrorCount(doc);
    doc->counters.errors = 2;
    reportErrorCount(doc);
    EXPECT_EQ(text(),
              "No warnings or errors were found.\n\n"
              "Vesk found 1 warning and 0 errors!\n\n"
              "Vesk found 1 warning and 2 errors!\n\n");
}

TEST_F(Reporting, FootnotesFollowTheAdviceFlags) {
    doc->advice.charAdvice = 0x1 | 0x40 | 0x10;
    // The first footnote names the encoding, and the text expected below contains Windows-1252 to
    // match this setting.
    setOptionValue(doc, OptCharEncoding, EncWin1252);
    doc->advice.formAdvice = 0x2;
    doc->advice.layoutAdvice = 0x4;
    doc->advice.footnoteAdvice = 0x1;
    reportFootnotes(doc);
    std::string all = text();
    EXPECT_EQ(all.rfind("It is unlikely that vendor-specific, system-dependent encodings\n"
                        "work widely enough on the World Wide Web; you should avoid using the \n"
                        "Windows-1252 character encoding, instead you are recommended to\n"
                        "use named entities, e.g. &trade;.\n\n"
                        "Character codes 128 to 159 (U+0080 to U+009F) are not allowed in HTML;\n",
                        0),
              0u);
    auto position = [&](const char* start) { return all.find(start); };
    size_t sgml = position("Character codes 128 to 159");
    size_t main = position("Only one <main> element");
    size_t nobr = position("You are recommended to use CSS to control line wrapping.");
    size_t trim = position("One or more empty elements");
    // Checking the last position is enough. npos is the largest value, so a missing earlier text
    // would fail one of the comparisons that follow.
    ASSERT_NE(trim, std::string::npos);
    EXPECT_LT(sgml, main);
    EXPECT_LT(main, nobr);
    EXPECT_LT(nobr, trim);
    EXPECT_EQ(all.find("accessible"), std::string::npos);  // no access advice without the flags
}

TEST_F(Reporting, FramesAdviceAndAccessibilityAdvice) {
    struct Case {
        uint32_t access;
        uint64_t level;
        bool frames;
        // A text that the footnotes must contain; null means that the output has to be entirely
        // empty.
        const char* advice;
    } cases[] = {
        {0x10, 0, true, "see https://www.w3.org/WAI/standards-guidelines/."},
        {0x10 | 0x20, 0, false, nullptr},  // a noframes element cancels the frames advice
        {0x20, 0, false, nullptr},
        {0x80000000u, 2, false, "and " VESK_PROJECT_URL "/accessibility/."},
        {0x80000000u | 0x10, 2, false, VESK_PROJECT_URL},  // classic footnotes only at level 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        clearText();
        // All advice words are cleared for each case, so a flag set by an earlier case cannot
        // bring in a footnote of its own.
        doc->advice = AdviceFlags{};
        doc->advice.accessAdvice = c.access;
        setOptionValue(doc, OptAccessibilityCheck, c.level);
        reportFootnotes(doc);
        std::string all = text();
        // Compared in both directions: the frames text must be present where the case says so and
        // absent elsewhere. In the last case the frames bit is set, yet level 2 suppresses the
        // text.
        EXPECT_EQ(all.find("Pages designed using frames") != std::string::npos, c.frames);
        if (c.advice) {
            EXPECT_NE(all.find(c.advice), std::string::npos);
        } else {
            EXPECT_EQ(all, "");
        }
    }
}

TEST_F(Reporting, GeneralInformationAndPlea) {
    reportGeneralInfo(doc);
    std::string all = text();
    // Only the opening lines are compared here; the plea for translations is looked for
    // separately, so text between the two may change.
    EXPECT_EQ(all.rfind("About HTML Vesk: " VESK_PROJECT_URL "\n"
                        "Bug reports and comments: " VESK_PROJECT_URL "/issues\n",
                        0),
              0u);
    EXPECT_NE(all.find("Lobby your company to join the W3C: https://www.w3.org/Consortium\n\n"
                       "Do you speak a language other than English, or a different variant of \n"
                       "English? Consider helping us to localize HTML Vesk. For details please see \n" VESK_PROJECT_URL),
              std::string::npos);
    EXPECT_EQ(all.back(), '\n');
}

}  // namespace
}  // namespace vesk
