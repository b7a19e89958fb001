// The predicates the accessibility checks share: file references and their classes,
// colours and the contrast rule, leading integers.
#include <gtest/gtest.h>

#include <string>

#include "access/access_state.h"

using namespace vesk;

namespace {

std::string extension(const char* reference) {
    char out[20];
    return fileExtension(reference, out);
}

TEST(AccessPredicates, FileExtensionIsTheTailFromTheLastDot) {
    struct Case {
        const char* reference;
        const char* extension;
    } cases[] = {
        {"a/b.GIF", ".GIF"},
        {"clip.mpg?x=1", ".mpg?x=1"},         // a query belongs to the extension
        {"a.b/c", ""},                        // a slash after the dot: none
        {"a.b\\c", ""},                       // a backslash too
        {".gif", ""},                         // the first character is never examined
        {"x.", "."},
        {"f.abcdefghijklmnopqrstuvwxyz", ".abcdefghijklmnopqr"},  // cut to 19 bytes
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(extension(c.reference), c.extension) << c.reference;
    EXPECT_EQ(extension(nullptr), "");
}

TEST(AccessPredicates, PathLikeReferencesAreRelativeOrHaveAPath) {
    struct Case {
        const char* reference;
        bool pathLike;
    } cases[] = {
        {"a/b.wav", true},           {"b.wav", true},
        {"http://host/p.wav", true}, {"http:/p.wav", true},
        {"http://host.wav", false},  {"http://host/", false},
        {"mailto:x.wav", false},     {"ftp:///p", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isPathLike(c.reference), c.pathLike) << c.reference;
}

TEST(AccessPredicates, FileClassesCompareExtensionsWithoutCase) {
    EXPECT_TRUE(isMultimediaFile("clip.MPG"));
    EXPECT_FALSE(isMultimediaFile("clip.mpg?x=1"));
    EXPECT_FALSE(isMultimediaFile("http://clip.mpg"));  // a host, not a file
    EXPECT_TRUE(isImageFile("logo.JPEG"));
    EXPECT_FALSE(isImageFile("logo.svg"));
    EXPECT_TRUE(isWebPageFile("page.SHTML"));
    EXPECT_TRUE(isWebPageFile("show.smil"));
    EXPECT_TRUE(isMultimediaFile("show.smil"));
    EXPECT_FALSE(isWebPageFile("frame.png"));
    EXPECT_EQ(audioFindingFor("song.WAV"), AUDIO_MISSING_TEXT_WAV);
    EXPECT_EQ(audioFindingFor("song.aiff"), AUDIO_MISSING_TEXT_AIFF);
    EXPECT_EQ(audioFindingFor("song.rm"), AUDIO_MISSING_TEXT_RM);
    EXPECT_EQ(audioFindingFor("song.mp3"), MessageCode(0));
    EXPECT_EQ(audioFindingFor("http://song.wav"), MessageCode(0));
}

TEST(AccessPredicates, ColoursAreNamesContainingTheTextOrSixHexDigits) {
    struct Case {
        const char* text;
        bool parses;
        Colour colour;
    } cases[] = {
        {"re", true, {192, 192, 192}},      // grey is the first name holding "re"
        {"silver", true, {128, 128, 128}},  // darker than grey
        {"maroon", true, {192, 0, 0}},
        {"#ffffff", true, {255, 255, 255}},
        {"#00FF80", true, {0, 255, 128}},
        {"#gg0000", true, {-17, 0, 0}},  // a character that is no digit counts as -1
        {"#fff", false, {}},
        {"gray", false, {}},
        {"White", false, {}},  // names compare byte for byte
        {"#ffffff ", false, {}},
    };
    for (const Case& c : cases) {
        Colour colour{1, 2, 3};
        EXPECT_EQ(parseColour(c.text, &colour), c.parses) << c.text;
        if (!c.parses) continue;
        EXPECT_EQ(colour.red, c.colour.red) << c.text;
        EXPECT_EQ(colour.green, c.colour.green) << c.text;
        EXPECT_EQ(colour.blue, c.colour.blue) << c.text;
    }
}

TEST(AccessPredicates, ContrastIsPoorOnCloseBrightnessOrCloseColours) {
    const Colour white{255, 255, 255}, black{0, 0, 0}, red{255, 0, 0}, yellow{255, 255, 0}, blue{0, 0, 255};
    EXPECT_FALSE(poorContrast(white, black));   // brightness 255 apart
    EXPECT_TRUE(poorContrast(black, red));      // 76 apart
    EXPECT_TRUE(poorContrast(white, yellow));   // 30 apart
    EXPECT_FALSE(poorContrast(yellow, blue));   // 211 apart, colours 765 apart
    // Brightness far enough apart (182) but colours close (365 in all).
    EXPECT_TRUE(poorContrast(black, Colour{110, 255, 0}));
    EXPECT_FALSE(poorContrast(black, Colour{110, 255, 140}));  // 198 and 505
}

TEST(AccessPredicates, LeadingIntegers) {
    EXPECT_EQ(leadingInteger("50%"), 50);
    EXPECT_EQ(leadingInteger(" 20px"), 20);
    EXPECT_EQ(leadingInteger("+3"), 3);
    EXPECT_EQ(leadingInteger("-3"), -3);
    EXPECT_EQ(leadingInteger("wide"), 0);
    EXPECT_EQ(leadingInteger(nullptr), 0);
    EXPECT_GT(leadingInteger("99999999999999999999999999999999"), 150);
}

TEST(AccessPredicates, BlankTexts) {
    EXPECT_TRUE(isBlank(nullptr));
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank(" \t\r\n\f"));
    EXPECT_FALSE(isBlank(" x "));
}

}  // namespace
