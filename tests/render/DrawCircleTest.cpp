/*
 * Draws circle outlines on a small black canvas and compares the set of lit pixels with offsets
 * worked out apart from drawCircle. The offsets are relative to the centre, so one set serves
 * several centres: the test shifts it and drops what falls off the canvas. Comparing whole sets
 * catches missing pixels as well as extra ones, and the colour is then checked on its own.
 */
#include "Canvas.h"
#include "Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Offsets from the centre of the lit pixels, worked out by hand.
PixelSet squareBorder(int halfSide) {
    PixelSet offsets;
    for (int dy = -halfSide; dy <= halfSide; ++dy) {
        for (int dx = -halfSide; dx <= halfSide; ++dx) {
            // The larger of the two distances is the ring a pixel lies on, so half side 1 gives 8
            // offsets and half side 2 gives 16.
            if (std::max(std::abs(dx), std::abs(dy)) == halfSide) {
                offsets.insert({dx, dy});
            }
        }
    }
    return offsets;
}

// The title screen's pointer circle: the octant (x, y) steps of a radius of
// 10, mirrored into all eight octants.
PixelSet radiusTenRing() {
    const std::vector<Pixel> octant = {{9, 0}, {9, 1}, {9, 2}, {9, 3},
                                       {9, 4}, {8, 5}, {8, 6}, {7, 7}};
    // Points on an axis or a diagonal come up twice under the mirroring, such as (9, 0) for both
    // signs of 0; the set keeps one of them.
    PixelSet offsets;
    for (const auto& [x, y] : octant) {
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                offsets.insert({sx * x, sy * y});
                offsets.insert({sx * y, sy * x});
            }
        }
    }
    return offsets;
}

PixelSet litPixels(const Canvas& canvas) {
    PixelSet lit;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Any colour but black counts as lit, so a pixel plotted in a wrong colour still shows
            // up here.
            if (!canvas.isColour(x, y, 0, 0, 0)) {
                lit.insert({x, y});
            }
        }
    }
    return lit;
}

struct CircleCase {
    const char* label;
    int centreX;
    int centreY;
    int radius;
    PixelSet offsets;
};

class DrawCircleTest : public ::testing::Test {
protected:
    static constexpr int size = 64;
    Canvas canvas{size, size};
};

TEST_F(DrawCircleTest, LightsExactlyTheOutlinePixels) {
    const std::vector<CircleCase> cases = {
        {"radius 0", 30, 30, 0, {}},
        {"radius -1", 30, 30, -1, {}},
        {"radius -7", 30, 30, -7, {}},
        {"radius 1: the centre only", 30, 30, 1, {{0, 0}}},
        {"radius 2: ring of the 3x3 square", 30, 30, 2, squareBorder(1)},
        {"radius 3: border of the 5x5 square", 30, 30, 3, squareBorder(2)},
        {"radius 10", 30, 30, 10, radiusTenRing()},
        {"radius 10 at the origin: lower-right quarter", 0, 0, 10, radiusTenRing()},
        {"radius 10 at the far corner: upper-left quarter", size - 1, size - 1, 10,
         radiusTenRing()},
        {"radius 10 left of the canvas", -5, 30, 10, radiusTenRing()},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.label);
        canvas.clear(0, 0, 0);
        // Set after the clear, so the circle gets this colour whatever the clear leaves behind.
        SDL_SetRenderDrawColor(canvas.renderer(), 200, 100, 50, 255);
        drawCircle(canvas.renderer(), c.centreX, c.centreY, c.radius);

        PixelSet expected;
        for (const auto& [dx, dy] : c.offsets) {
            const int x = c.centreX + dx;
            const int y = c.centreY + dy;
            // At centre (-5, 30) only offsets with dx of 5 or more stay, which light columns 0 to
            // 4.
            if (x >= 0 && y >= 0 && x < size && y < size) {
                expected.insert({x, y});
            }
        }
        const PixelSet lit = litPixels(canvas);
        EXPECT_EQ(lit, expected);
        for (const auto& [x, y] : lit) {
            EXPECT_TRUE(canvas.isColour(x, y, 200, 100, 50))
                << "plotted in the draw colour at " << x << "," << y;
        }
    }
}

TEST_F(DrawCircleTest, PointerCircleIsNineteenAcrossWithFiftySixPixels) {
    canvas.clear(0, 0, 0);
    SDL_SetRenderDrawColor(canvas.renderer(), 255, 255, 255, 255);
    drawCircle(canvas.renderer(), 30, 30, 10);
    const PixelSet lit = litPixels(canvas);
    // (9, 0) and (7, 7) give 4 distinct pixels each and the other six octant points 8 each: 2 * 4
    // + 6 * 8 = 56.
    EXPECT_EQ(lit.size(), 56U);
    ASSERT_FALSE(lit.empty());
    int left = size;
    int right = -1;
    for (const auto& [x, y] : lit) {
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // The outline reaches radius - 1 from the centre: columns 30 - 9 = 21 to 30 + 9 = 39.
    EXPECT_EQ(right - left + 1, 19);
    EXPECT_EQ(left, 21);
}

} // namespace
