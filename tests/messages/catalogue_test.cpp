// The message catalogue: keys in both directions, the key iteration, and the consistency
// of the dispatch and dialogue tables with the English texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "localisation/language.h"
#include "messages/message_catalogue.h"

namespace vesk {
namespace {

TEST(MessageKeys, LookUpBothWays) {
    EXPECT_STREQ(keyOfCode(MISSING_ENDTAG_FOR), "MISSING_ENDTAG_FOR");
    EXPECT_EQ(codeOfKey("MISSING_ENDTAG_FOR"), 600);
    EXPECT_STREQ(keyOfCode(VeskDiagnostics), "VeskDiagnostics");
    EXPECT_EQ(codeOfKey("VeskInternalCategory"), 312);
    EXPECT_STREQ(keyOfCode(TC_OPT_HELP), "TC_OPT_HELP");
    EXPECT_EQ(codeOfKey("VESKSTRINGS_LAST"), 865);
}

TEST(MessageKeys, MissesAreReportedPlainly) {
    // Keys compare whole and case-sensitively.
    EXPECT_EQ(codeOfKey("missing_endtag_for"), -1);
    EXPECT_EQ(codeOfKey("MISSING_ENDTAG"), -1);
    EXPECT_EQ(codeOfKey("MISSING_ENDTAG_FOR "), -1);
    EXPECT_EQ(codeOfKey(""), -1);
    EXPECT_EQ(codeOfKey(nullptr), -1);
    // The gaps around the report range, level codes, the language code and codes out of range.
    for (uint32_t code : {544u, 657u, 350u, 400u, 0u, 1u, uint32_t(MessageCodeEnd), 100000u})
        EXPECT_STREQ(keyOfCode(code), "UNDEFINED") << code;
}

TEST(MessageKeys, IterationVisitsEveryRowOnceInListingOrder) {
    uint32_t cursor = 1;
    std::vector<uint32_t> codes;
    while (cursor) codes.push_back(nextKeyCode(&cursor));
    ASSERT_EQ(codes.size(), 390u);
    EXPECT_EQ(messageKeyCount(), 390u);
    EXPECT_EQ(codes.front(), 301u);
    EXPECT_EQ(codes[12], 501u);  // the strings follow the twelve categories
    EXPECT_EQ(codes[374], 500u);
    EXPECT_EQ(codes[375], 865u);
    // Codes added since come last, in the order of their codes.
    EXPECT_EQ(codes[378], uint32_t(FILE_NOT_REPLACED));
    EXPECT_EQ(codes[381], uint32_t(TC_STRING_FOLDER_EMPTY));
    EXPECT_EQ(codes.back(), uint32_t(MessageCodeEnd) - 1);
    for (uint32_t code : codes) EXPECT_EQ(codeOfKey(keyOfCode(code)), int(code));
    // A finished cursor stays finished.
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(nextKeyCode(&cursor), 0u);
    cursor = 391;
    EXPECT_EQ(nextKeyCode(&cursor), 0u);
    EXPECT_EQ(cursor, 0u);
}

TEST(DispatchTable, CoversEveryReportMessageAndFindingWithAText) {
    for (uint32_t code = 540; code <= 780; ++code) {
        const DispatchRow* row = findDispatchRow(code);
        bool reportable = (code >= 545 && code <= 656) || (code >= 658 && code <= 776);
        ASSERT_EQ(row != nullptr, reportable) << code;
        if (!row) continue;
        EXPECT_EQ(row->code, code);
        EXPECT_NE(getDefaultString(code), nullptr) << keyOfCode(code);
        EXPECT_GE(row->level, uint32_t(InfoLevel));
        EXPECT_LE(row->level, uint32_t(DocumentLevel));
        if (code >= 658) {
            EXPECT_EQ(row->level, uint32_t(AccessLevel));
            EXPECT_EQ(row->formatter, FormatAccess);
            // Every finding opens with its checkpoint in square brackets.
            EXPECT_EQ(getDefaultString(code)[0], '[') << keyOfCode(code);
        }
    }
    EXPECT_EQ(findDispatchRow(TAG_NOT_ALLOWED_IN)->followUp, uint32_t(PREVIOUS_LOCATION));
    EXPECT_EQ(findDispatchRow(TOO_MANY_ELEMENTS_IN)->followUp, uint32_t(PREVIOUS_LOCATION));
    EXPECT_EQ(findDispatchRow(MISSING_ENDTAG_FOR)->followUp, 0u);
    EXPECT_EQ(findDispatchRow(UNEXPECTED_ENDTAG_IN)->level, uint32_t(ErrorLevel));
    EXPECT_EQ(findDispatchRow(FILE_CANT_OPEN)->level, uint32_t(DocumentLevel));
    EXPECT_EQ(findDispatchRow(STRING_UNKNOWN_OPTION)->level, uint32_t(ConfigLevel));
}

// The conversions of a format, in order, e.g. "ss" for two %s.
std::string conversions(const char* format) {
    std::string letters;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') { ++p; continue; }
        ++p;
        while (*p && !strchr("diouxXcsefgEFG", *p)) ++p;
        if (*p) letters += *p;
    }
    return letters;
}

TEST(DispatchTable, ShapesSupplyWhatTheTextsConsume) {
    // Each shape fills a known list of values; the English text may leave trailing values
    // unused (some texts do not repeat what they are given) but must never consume more,
    // or other kinds, than the shape supplies.
    auto expected = [](ArgumentShape shape) -> std::string {
        switch (shape) {
            case ShapeNoArguments: return "";
            case ShapeDesc: case ShapeElementDesc: case ShapeTextOrNull: case ShapeRequiredText:
            case ShapeNodeName: case ShapeElementName: case ShapeName: return "s";
            case ShapeTwoCodes: return "XX";
            case ShapeThreeTexts: case ShapeDescNameValue: case ShapeDescValueName:
            case ShapeDescNameVersion: return "sss";
            default: return "ss";
        }
    };
    for (uint32_t code = 545; code <= 776; ++code) {
        const DispatchRow* row = findDispatchRow(code);
        if (!row) continue;
        std::string want = expected(row->shape);
        std::string got = conversions(getDefaultString(code));
        EXPECT_EQ(want.compare(0, got.size(), got), 0) << keyOfCode(code) << ": " << got << " from " << want;
    }
}

TEST(DialogueTable, LevelsAndExclusions) {
    EXPECT_EQ(dialogueLevel(STRING_HELLO_ACCESS), uint32_t(InformationLevel));
    EXPECT_EQ(dialogueLevel(TEXT_GENERAL_INFO), uint32_t(InformationLevel));
    EXPECT_EQ(dialogueLevel(STRING_ERROR_COUNT), uint32_t(SummaryLevel));
    EXPECT_EQ(dialogueLevel(STRING_NEEDS_INTERVENTION), uint32_t(SummaryLevel));
    EXPECT_EQ(dialogueLevel(TEXT_BAD_FORM), uint32_t(FootnoteLevel));
    EXPECT_EQ(dialogueLevel(TEXT_WINDOWS_CHARS), 0u);
    EXPECT_EQ(dialogueLevel(MISSING_ENDTAG_FOR), 0u);
    // Every dialogue text has an English text.
    for (uint32_t code = 501; code <= 543; ++code) {
        if (!dialogueLevel(code)) continue;
        EXPECT_NE(getDefaultString(code), nullptr) << keyOfCode(code);
    }
}

}  // namespace
}  // namespace vesk
