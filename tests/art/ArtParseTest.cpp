// The art source parser: what a good source turns into, and that every kind
// of broken source is refused with a message that names the file and line.
#include "ArtSource.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using arttool::ArtError;
using arttool::ArtImage;
using arttool::Colour;
using arttool::parseArtSource;

namespace {

// Feeds the text to the parser from memory. The name stands in for a path and matters only to
// tests that look at error messages.
ArtImage parse(const std::string& text, const std::string& name = "test.txt") {
    std::istringstream in(text);
    return parseArtSource(in, name);
}

// The cast is there because the string constructor takes an unsigned count while the side limits
// are compared as int.
std::string row(int width, char c) {
    return std::string(static_cast<std::size_t>(width), c);
}

} // namespace

TEST(ArtParse, ReadsPaletteAndGrid) {
    // One source mixes the forms the parser must accept: a comment line, an empty line, comments
    // after values, a value with and without a leading '#', hex digits in either case, and both
    // spellings of the colour keyword.
    const ArtImage image = parse("# a comment line\n"
                                 "\n"
                                 "transparent .  # see-through\n"
                                 "colour R ff0000\n"
                                 "colour g #00Ff80  # a trailing comment\n"
                                 "color B 0000fe\n"
                                 "pixels # the grid\n"
                                 "R.g\n"
                                 "BBR\n");
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    // ASSERT rather than EXPECT, since the lines below index four entries and must not run on a
    // shorter palette.
    ASSERT_EQ(image.palette.size(), 4u);
    // The transparent character always comes first, whatever the order.
    EXPECT_EQ(image.palette[0].symbol, '.');
    EXPECT_EQ(image.palette[0].colour.a, 0);
    // After the transparent entry the colours keep the order of their lines, and symbols are told
    // apart by case.
    EXPECT_EQ(image.palette[1].symbol, 'R');
    EXPECT_EQ(image.palette[2].symbol, 'g');
    EXPECT_EQ(image.palette[3].symbol, 'B');

    EXPECT_EQ(image.at(0, 0), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(image.at(1, 0).a, 0);
    // The value 00Ff80 reads as 0, 255, 128, and the alpha of a drawn colour is 255.
    EXPECT_EQ(image.at(2, 0), (Colour{0, 255, 128, 255}));
    EXPECT_EQ(image.at(0, 1), (Colour{0, 0, 254, 255}));
    EXPECT_EQ(image.at(2, 1), (Colour{255, 0, 0, 255}));
    EXPECT_TRUE(image.hasTransparentPixel());
    // The transparent character counts as a used colour too: '.', 'R', 'g' and 'B' are all drawn,
    // which makes four.
    EXPECT_EQ(image.usedColourCount(), 4);
}

TEST(ArtParse, TransparentDeclaredAfterColoursIsStillEntryZero) {
    const ArtImage image = parse("colour A 010203\ntransparent -\npixels\nA-\n");
    ASSERT_EQ(image.palette.size(), 2u);
    EXPECT_EQ(image.palette[0].symbol, '-');
    // 'A' is declared first but sits at entry 1, because the transparent '-' takes entry 0. The
    // row "A-" therefore becomes the indices 1, 0.
    EXPECT_EQ(image.indices[0], 1);
    EXPECT_EQ(image.indices[1], 0);
}

TEST(ArtParse, HashCanBeAPixelCharacter) {
    // '#' starts comments in the header, but as the character of a colour
    // line it is a pixel like any other, and grid rows are never comments.
    const ArtImage image = parse("colour # 112233 # the hash colour\npixels\n##\n");
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.at(1, 0), (Colour{0x11, 0x22, 0x33, 255}));
}

TEST(ArtParse, OpaqueWithoutTransparentPixels) {
    // Declaring a transparent character does not make the picture need
    // alpha; only using it does.
    const ArtImage image = parse("transparent .\ncolour X 808080\npixels\nXX\nXX\n");
    EXPECT_FALSE(image.hasTransparentPixel());
    // Only 'X' is drawn. The declared '.' stays in the palette but does not count as used.
    EXPECT_EQ(image.usedColourCount(), 1);
}

TEST(ArtParse, ToleratesWindowsLineEndingsAndTrailingBlankLines) {
    // The carriage return must not become part of a value or a third pixel in a row, and the blank
    // lines after the last row must not add to the height.
    const ArtImage image =
        parse("colour X 808080\r\ncolour Y 000000\r\npixels\r\nXY\r\nYX\r\n\r\n\n");
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.at(1, 0), (Colour{0, 0, 0, 255}));
}

TEST(ArtParse, AcceptsTheLargestAllowedRow) {
    // A single row puts the width exactly at the limit. The table below refuses one pixel more, so
    // the two together pin the boundary.
    const ArtImage image = parse("colour X 808080\npixels\n" + row(arttool::kMaxSide, 'X') + "\n");
    EXPECT_EQ(image.width, arttool::kMaxSide);
}

// One broken source and the error it must raise. Lines count from 1, and the short description
// serves both as failure text and, reshaped, as the name of the test.
struct BadSource {
    const char* what;
    std::string text;
    int line;
    const char* mentions; // a piece of the message that says what is wrong
};

class ArtParseRejects : public ::testing::TestWithParam<BadSource> {};

// Each table entry must throw an ArtError that gives file and line through its accessors and again
// at the start of its one-line message.
TEST_P(ArtParseRejects, NamesFileAndLine) {
    const BadSource& c = GetParam();
    try {
        parse(c.text, "art/broken.txt");
        FAIL() << c.what << " was accepted";
    } catch (const ArtError& e) {
        EXPECT_EQ(e.file(), "art/broken.txt");
        EXPECT_EQ(e.line(), c.line) << e.what();
        const std::string message = e.what();
        const std::string prefix = "art/broken.txt:" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the message begins with the prefix.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "must be one line: " << message;
    }
}

const std::string kHeader = "transparent .\ncolour A 102030\ncolour B 405060\n"; // lines 1-3

INSTANTIATE_TEST_SUITE_P(
    BrokenSources, ArtParseRejects,
    ::testing::Values(
        BadSource{"a short row", kHeader + "pixels\nAAAA\nAAA\nAAAA\n", 6, "ragged"},
        BadSource{"a long row", kHeader + "pixels\nAB\nAB\nABA\n", 7, "ragged"},
        BadSource{"an unknown character", kHeader + "pixels\nAB\nAQ\n", 6, "'Q'"},
        BadSource{"a space in a row", kHeader + "pixels\nA B\n", 5, "space"},
        BadSource{"a trailing space", kHeader + "pixels\nAB \n", 5, "column 3"},
        BadSource{"a row of a non-ASCII byte", kHeader + "pixels\nA\xc3\xa9\n", 5, "0xc3"},
        BadSource{"an empty grid", kHeader + "pixels\n", 4, "empty grid"},
        BadSource{"a grid of blank lines", kHeader + "pixels\n\n\n", 4, "empty grid"},
        BadSource{"a blank line inside the grid", kHeader + "pixels\nAB\n\nAB\n", 6, "blank line"},
        BadSource{"a blank line before the rows", kHeader + "pixels\n\nAB\n", 5, "blank line"},
        BadSource{"no grid at all", kHeader, 3, "no 'pixels'"},
        BadSource{"an empty file", "", 1, "no 'pixels'"},
        BadSource{"a colour without a value", "colour A\npixels\nA\n", 1, "bad colour line"},
        BadSource{"a colour of five digits", "colour A 12345\npixels\nA\n", 1, "six hex digits"},
        BadSource{"a colour of eight digits", "colour A 12345678\npixels\nA\n", 1,
                  "six hex digits"},
        BadSource{"a colour that is not hex", "colour A 12345g\npixels\nA\n", 1, "six hex digits"},
        BadSource{"a two-character symbol", "colour AB 123456\npixels\nA\n", 1, "bad colour line"},
        BadSource{"an extra word", "colour A 123456 blue\npixels\nA\n", 1, "bad colour line"},
        BadSource{"a character defined twice", kHeader + "colour A 000000\npixels\nA\n", 4,
                  "already defined on line 2"},
        BadSource{"transparent reusing a colour", "colour A 102030\ntransparent A\npixels\nA\n", 2,
                  "already defined on line 1"},
        BadSource{"two transparent characters", "transparent .\ntransparent ,\npixels\n.\n", 2,
                  "only one transparent"},
        BadSource{"a bad transparent line", "transparent\npixels\n.\n", 1, "bad transparent line"},
        BadSource{"an unknown keyword", "colour A 102030\npalette A\npixels\nA\n", 2,
                  "unknown line"},
        BadSource{"words after pixels", "colour A 102030\npixels 3 3\nA\n", 2, "bad pixels line"},
        BadSource{"a row wider than the limit",
                  "colour A 102030\npixels\n" + std::string(arttool::kMaxSide + 1, 'A') + "\n", 3,
                  "limit"},
        BadSource{"a grid taller than the limit",
                  [] {
                      std::string s = "colour A 102030\npixels\n";
                      for (int i = 0; i <= arttool::kMaxSide; ++i) {
                          s += "A\n";
                      }
                      return s;
                  }(),
                  2 + arttool::kMaxSide + 1, "taller"}),
    [](const ::testing::TestParamInfo<BadSource>& info) {
        // Names for parameterised tests may hold only letters, digits and underscores, so other
        // characters are replaced: "a short row" becomes a_short_row. Two descriptions that end up
        // alike would clash, so keep them distinct.
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            const char c = *p;
            // Plain range checks do not depend on the locale and accept a negative char, which
            // std::isalnum does not.
            const bool alnum =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            name += alnum ? c : '_';
        }
        return name;
    });

TEST(ArtParse, MissingFileIsNamed) {
    try {
        arttool::loadArtSource("/nonexistent/kestrival/art.txt");
        FAIL() << "a missing file was accepted";
    } catch (const ArtError& e) {
        // No line was read, so the message carries the path without a line number. The whole text
        // is compared, so rewording it breaks this test.
        EXPECT_EQ(std::string(e.what()), "/nonexistent/kestrival/art.txt: cannot open the source");
    }
}
