// The analysis of a message's format into typed arguments.
#include <gtest/gtest.h>

#include <string>

#include "messages/message_record.h"

namespace vesk {
namespace {

// Checks how analyseArguments splits a printf-style format into typed arguments and pairs them
// with the values supplied. It returns the number of conversions, or -1 when a directive is
// unsupported, too long or beyond the room given. The first test looks at what comes from the
// format alone, the second at how values are handed out.
TEST(MessageArguments, FormatsAnalyseToTypedDirectives) {
    struct Case {
        const char* format;
        int count;                // -1: the analysis fails
        ArgumentType firstType;
        const char* firstDirective;
        int firstStart;
    };
    const Case cases[] = {
        {"no conversion", 0, ArgumentUnknown, "", 0},
        {"100%% sure %%", 0, ArgumentUnknown, "", 0},
        {"%s and %s", 2, ArgumentString, "%s", 0},
        {"U+%04X", 1, ArgumentUnsigned, "%04X", 2},
        {"%d%%", 1, ArgumentInteger, "%d", 0},
        {"%5.2f left", 1, ArgumentReal, "%5.2f", 0},
        {"%c%o%x%u%i", 5, ArgumentUnsigned, "%c", 0},
        {"%*d", -1, ArgumentUnknown, "", 0},
        {"%.*s", -1, ArgumentUnknown, "", 0},
        {"%ld", -1, ArgumentUnknown, "", 0},
        {"%-5s", -1, ArgumentUnknown, "", 0},
        {"ends in %", -1, ArgumentUnknown, "", 0},
        {"%0000000000000000001d", -1, ArgumentUnknown, "", 0},  // 21 characters
        {"%000000000000000001d", 1, ArgumentInteger, "%000000000000000001d", 0},  // 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        MessageArgument arguments[8];
        // No values are supplied, so the fields compared below depend on the format alone.
        MessageValues values{};
        EXPECT_EQ(analyseArguments(c.format, values, arguments, 8), c.count);
        if (c.count > 0) {
            EXPECT_EQ(arguments[0].type, c.firstType);
            EXPECT_STREQ(arguments[0].directive, c.firstDirective);
            EXPECT_EQ(arguments[0].formatStart, c.firstStart);
            // The length covers the whole directive, percent sign included: "%5.2f" gives 5.
            EXPECT_EQ(arguments[0].formatLength, int(std::string(c.firstDirective).size()));
        }
    }
}

// Values pair with conversions by position, and a mismatch still uses up its value: "x" meets the
// first %u and yields 0, so the second %u receives 9.
TEST(MessageArguments, ValuesOfTheOtherKindStayEmpty) {
    MessageArgument arguments[4];
    MessageValues values{};
    addNumber(values, 7);   // under %s
    addText(values, "x");   // under %u
    addNumber(values, 9);
    ASSERT_EQ(analyseArguments("%s %u %u %s", values, arguments, 4), 4);
    EXPECT_EQ(arguments[0].value.text, nullptr);
    EXPECT_EQ(arguments[1].value.unsignedValue, 0u);
    EXPECT_EQ(arguments[2].value.unsignedValue, 9u);
    EXPECT_EQ(arguments[3].value.text, nullptr);  // no value at all
    // More conversions than room fails rather than overrunning.
    EXPECT_EQ(analyseArguments("%s %s %s %s %s", values, arguments, 4), -1);
}

}  // namespace
}  // namespace vesk
