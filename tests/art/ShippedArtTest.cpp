// The art we ship: every source in art/ parses, and each picture fits the
// place the game draws it in.
#include "ArtSource.h"
#include "PictureTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using arttool::ArtImage;

namespace {

const fs::path kArtDir = KESTRIVAL_ART_DIR;

std::set<std::string> shippedSources() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(kArtDir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            names.insert(entry.path().stem().string());
        }
    }
    return names;
}

ArtImage load(const std::string& name) {
    return arttool::loadArtSource((kArtDir / (name + ".txt")).string());
}

} // namespace

TEST(ShippedArt, EverySourceParses) {
    const auto names = shippedSources();
    ASSERT_FALSE(names.empty()) << "no art sources in " << kArtDir;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW({
            const ArtImage image = load(name);
            EXPECT_GT(image.width, 0);
            EXPECT_GT(image.height, 0);
        });
    }
}

TEST(ShippedArt, EveryPictureTheBuildMakesHasASource) {
    const auto names = shippedSources();
    for (const PictureRow& row : pictureTable) {
        EXPECT_EQ(names.count(row.source), 1u) << "art/" << row.source << ".txt is missing";
    }
}

// Each picture of the table, checked against its source: the game scales a
// picture of res/ to its drawn size, so the source must be small (it is
// decoded every frame) and scale to that size by a whole number, or, for the
// logo, as near as its odd height allows; the build draws an icon at its
// size by the table's whole-number scale.
TEST(ShippedArt, SizesFitWhereTheGameDrawsThem) {
    int drawn = 0;
    int icons = 0;
    for (const PictureRow& row : pictureTable) {
        SCOPED_TRACE(row.file);
        const std::string name = row.source;
        const ArtImage image = load(name);
        ASSERT_GT(image.width, 0);
        if (std::string(row.file).rfind("res/", 0) != 0) {
            EXPECT_EQ(image.width * row.scale, row.width);
            EXPECT_EQ(image.height * row.scale, row.height);
            ++icons;
            continue;
        }
        ++drawn;
        EXPECT_EQ(row.scale, 1) << "the game, not the build, scales what it draws";
        EXPECT_EQ(row.width % image.width, 0) << image.width << " wide";
        const int factor = row.width / image.width;
        if (name == "logo") {
            EXPECT_LE(image.width, 120);
            EXPECT_LE(image.height, 65);
            EXPECT_LE(std::abs(image.height * factor - row.height), 1);
        } else {
            EXPECT_EQ(row.height % image.height, 0) << image.height << " high";
            EXPECT_EQ(factor, row.height / image.height) << "scaled unevenly";
            EXPECT_LE(image.width * image.height, 70 * 50) << "too big to decode every frame";
        }
        // Only the background covers the whole field.
        EXPECT_EQ(image.hasTransparentPixel(), name != "background");
    }
    EXPECT_GT(drawn, 0);
    EXPECT_GT(icons, 0);

    // The build scales these two by whole numbers to every icon size.
    const ArtImage icon = load("icon");
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    const ArtImage small = load("icon-16");
    EXPECT_EQ(small.width, 16);
    EXPECT_EQ(small.height, 16);
}

// The 16-pixel icon is drawn by hand, not shrunk, so nothing keeps it the
// same picture as the 32-pixel one but this: nearly every one of its pixels
// has a colour found in the 2 x 2 block of the big icon it stands for, and
// the see-through corners are the same.
TEST(ShippedArt, SmallIconIsTheBigOneRedrawn) {
    const ArtImage big = load("icon");
    const ArtImage small = load("icon-16");
    ASSERT_EQ(big.width, 2 * small.width);
    ASSERT_EQ(big.height, 2 * small.height);
    int matching = 0;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            bool found = false;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    found = found || big.at(2 * x + dx, 2 * y + dy) == small.at(x, y);
                }
            }
            matching += found ? 1 : 0;
        }
    }
    const int all = small.width * small.height;
    EXPECT_GE(matching * 100, all * 85) << matching << " of " << all << " pixels match";
    const int last = small.width - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
        EXPECT_EQ(small.at(x, y).a, 0) << "corner " << x << "," << y;
        EXPECT_EQ(big.at(2 * x + (x ? 1 : 0), 2 * y + (y ? 1 : 0)).a, 0);
    }
}

TEST(ShippedArt, OpponentLooksUnlikeThePlayer) {
    const ArtImage player = load("player");
    const ArtImage opponent = load("opponent");
    ASSERT_EQ(player.width, opponent.width);
    ASSERT_EQ(player.height, opponent.height);
    // Compare the visible pixels: a recoloured copy or a small edit of the
    // player would share most of them.
    int visible = 0;
    int same = 0;
    for (int y = 0; y < player.height; ++y) {
        for (int x = 0; x < player.width; ++x) {
            const auto a = player.at(x, y);
            const auto b = opponent.at(x, y);
            if (a.a == 0 && b.a == 0) {
                continue;
            }
            ++visible;
            same += a == b ? 1 : 0;
        }
    }
    ASSERT_GT(visible, 0);
    EXPECT_LT(same * 4, visible) << same << " of " << visible << " visible pixels are the same";
    // And the shapes differ, not just the colours.
    int shapeDiffers = 0;
    for (int i = 0; i < player.width * player.height; ++i) {
        const bool p = player.palette[player.indices[i]].colour.a != 0;
        const bool o = opponent.palette[opponent.indices[i]].colour.a != 0;
        shapeDiffers += p != o ? 1 : 0;
    }
    EXPECT_GT(shapeDiffers * 10, visible) << "outlines too alike";
}

TEST(ShippedArt, HeartIsMostlyRed) {
    const ArtImage heart = load("heart");
    int visible = 0;
    int red = 0;
    for (int y = 0; y < heart.height; ++y) {
        for (int x = 0; x < heart.width; ++x) {
            const auto c = heart.at(x, y);
            if (c.a == 0) {
                continue;
            }
            ++visible;
            red += (c.r > 150 && c.r > 2 * c.g && c.r > 2 * c.b) ? 1 : 0;
        }
    }
    ASSERT_GT(visible, 0);
    EXPECT_GT(red * 2, visible) << red << " red of " << visible;
}
