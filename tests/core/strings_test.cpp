/*
 * Holds the string helpers to exact results for literal inputs. Comparisons run from a table,
 * copies and case changes work on local buffers, and searches are checked by pointer, so a wrong
 * offset fails just as a missed match does. The tests share no state, and the duplicated string
 * goes back to the allocator it came from.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/strings.h"

using namespace vesk;

TEST(Strings, Comparisons) {
    struct Case {
        const char *a, *b;
        int caseless, exact;
    } cases[] = {
        {"Meta", "META", 0, 1},
        {"a", "B", -1, 1},
        {"abc", "abc", 0, 0},
        {"ab", "abc", -1, -1},
        {"\xC3\xA9", "\xC3\x89", 1, 1},  // bytes above 127 are never folded; 0xA9 > 0x89 as signed too
        {"\xE9", "a", -1, -1},           // compared as signed 8-bit values
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareCaseless(c.a, c.b), c.caseless) << c.a << " / " << c.b;
        EXPECT_EQ(compareExact(c.a, c.b), c.exact) << c.a << " / " << c.b;
    }
    // The limit of 10 ends right after the v, so the extra 2 in the second string plays no part.
    EXPECT_EQ(compareCaselessN("HTTP-equiv", "http-EQUIV2", 10), 0);
    EXPECT_EQ(compareCaselessN("abc", "abd", 2), 0);
    EXPECT_EQ(compareExactN(nullptr, nullptr, 3), 0);
    EXPECT_EQ(compareExactN("a", nullptr, 3), 1);
    EXPECT_EQ(compareExactN(nullptr, "a", 3), -1);
    EXPECT_EQ(compareExactN("abX", "abY", 2), 0);
}

TEST(Strings, CopiesAndDuplicates) {
    char buf[16] = "ab";
    EXPECT_EQ(concatString(buf, "cde"), 3u);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(copyString(buf, "xy"), 2u);
    EXPECT_STREQ(buf, "xy");

    char small[4];
    // Four bytes hold three characters and the terminator. The result is not the copied length: 1
    // fits the room left after abc (4 - 3), and without a destination the whole size, 9, comes
    // back.
    EXPECT_EQ(boundedCopy(small, "abcdef", sizeof small), 1u);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(boundedCopy(nullptr, "abc", 9), 9u);

    Allocator* a = defaultAllocator();
    EXPECT_EQ(duplicateString(a, nullptr), nullptr);
    // A length of zero gives null, not an empty string.
    EXPECT_EQ(duplicateStringN(a, "abc", 0), nullptr);
    char* d = duplicateStringN(a, "abcdef", 3);
    EXPECT_STREQ(d, "abc");
    release(a, d);
    EXPECT_EQ(stringLength(nullptr), 0u);
}

TEST(Strings, CaseAndSearch) {
    char text[] = "MiXed \xC3\x89t\xC3\xA9";
    toLowerInPlace(text);
    EXPECT_STREQ(text, "mixed \xC3\x89t\xC3\xA9");
    toUpperInPlace(text);
    EXPECT_STREQ(text, "MIXED \xC3\x89T\xC3\xA9");
    const char* hay = "Content-Type: text/HTML";
    EXPECT_EQ(findCaseless(hay, "html"), hay + 19);
    EXPECT_EQ(findCaseless(hay, "xml"), nullptr);
    // Type fills offsets 8 to 11, so a length of 10 cuts it and 12 just includes it.
    EXPECT_EQ(findWithin(hay, 10, "Type"), nullptr);
    EXPECT_EQ(findWithin(hay, 12, "Type"), hay + 8);
    // Candidates for the first byte that fail, a match at the very end, bytes past the
    // length and NUL bytes inside it.
    const char script[] = "<!<![CDAT<![CDATA[";
    EXPECT_EQ(findWithin(script, sizeof script - 1, "<![CDATA["), script + 9);
    EXPECT_EQ(findWithin(script, sizeof script - 2, "<![CDATA["), nullptr);
    const char nul[] = "a\0b\0<![CDATA[";
    EXPECT_EQ(findWithin(nul, sizeof nul - 1, "<![CDATA["), nul + 4);
}

TEST(Strings, BoundedFormatCutsAndSaysSo) {
    char dest[11];
    // The cut is reported as -1, yet the buffer still ends with a terminator after ten characters.
    EXPECT_EQ(boundedFormat(dest, sizeof dest, "%s", "a text longer than ten"), -1);
    EXPECT_EQ(strlen(dest), 10u);
    EXPECT_STREQ(dest, "a text lon");
    EXPECT_EQ(boundedFormat(dest, sizeof dest, "%d-%s", 42, "ok"), 5);
    EXPECT_STREQ(dest, "42-ok");
}
