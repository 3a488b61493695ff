// Whole-pixel scaling of a picture, as the icon's larger sizes are made:
// every source pixel becomes a square block of its own colour, and sizes
// the tool cannot make are refused with the source's name.
#include "ArtSource.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using arttool::ArtImage;

namespace {

ArtImage parse(const std::string& text) {
    std::istringstream in(text);
    return arttool::parseArtSource(in, "small.txt");
}

// Uneven sides and a see-through pixel, so a swapped x and y or a lost
// colour key shows.
const char* kSmall = "transparent .\n"
                     "colour a 102030\n"
                     "colour b 102031\n"
                     "pixels\n"
                     "a.b\n"
                     "bba\n";

} // namespace

TEST(ArtScale, EveryPixelBecomesABlockOfItsColour) {
    const ArtImage small = parse(kSmall);
    for (int factor : {1, 2, 3, 8, arttool::kMaxScale}) {
        SCOPED_TRACE(factor);
        const ArtImage big = arttool::scaleUp(small, factor);
        ASSERT_EQ(big.width, 3 * factor);
        ASSERT_EQ(big.height, 2 * factor);
        ASSERT_EQ(big.indices.size(), static_cast<std::size_t>(big.width * big.height));
        int wrong = 0;
        for (int y = 0; y < big.height; ++y) {
            for (int x = 0; x < big.width; ++x) {
                wrong += big.at(x, y) == small.at(x / factor, y / factor) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The same palette, so the PNG holds the same few colours.
        ASSERT_EQ(big.palette.size(), small.palette.size());
        EXPECT_EQ(big.usedColourCount(), small.usedColourCount());
        EXPECT_TRUE(big.hasTransparentPixel());
        EXPECT_EQ(big.name, small.name);
    }
}

TEST(ArtScale, RefusesFactorsAndSizesOutOfRange) {
    const ArtImage small = parse(kSmall);
    for (int factor : {0, -1, arttool::kMaxScale + 1}) {
        SCOPED_TRACE(factor);
        try {
            arttool::scaleUp(small, factor);
            ADD_FAILURE() << "no error";
        } catch (const arttool::ArtError& e) {
            EXPECT_EQ(e.file(), "small.txt");
            EXPECT_NE(e.text().find("scale"), std::string::npos) << e.what();
        }
    }
    // 100 pixels wide: 10 times fits the limit of 1024, 11 times does not.
    const ArtImage wide = parse("colour a 000000\npixels\n" + std::string(100, 'a') + "\n");
    EXPECT_EQ(arttool::scaleUp(wide, 10).width, 1000);
    try {
        arttool::scaleUp(wide, 11);
        ADD_FAILURE() << "no error";
    } catch (const arttool::ArtError& e) {
        EXPECT_NE(e.text().find("1100 x 11"), std::string::npos) << e.what();
        EXPECT_NE(e.text().find("1024"), std::string::npos) << e.what();
    }
}
