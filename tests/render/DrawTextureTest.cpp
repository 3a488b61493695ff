/*
 * Draws a tiny picture through drawTexture at several places and sizes and works out, for each
 * canvas pixel, which picture pixel should be seen there. The fixture builds the picture afresh
 * for each test and clears the canvas. Enlarging by whole factors has one exact answer per pixel,
 * while shrinking is checked only against the block a pixel stands for. Pixels outside the target
 * must stay black.
 */
#include "Canvas.h"
#include "Renderer.h"
#include "SdlOwners.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int pictureW = 4;
constexpr int pictureH = 3;

// Every pixel of the test picture has a colour of its own, so a misplaced
// or mirrored pixel shows.
SDL_Color pictureColour(int x, int y) {
    // Red runs 40, 90, 140, 190 by column and green 30, 100, 170 by row, all within a byte; pixel
    // (2, 1) is (140, 100, 99). Blue is fixed at 99, so no picture pixel looks like the black
    // ground.
    return SDL_Color{static_cast<Uint8>(40 + 50 * x), static_cast<Uint8>(30 + 70 * y), 99, 255};
}

class DrawTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        SurfacePtr surface(
            SDL_CreateRGBSurfaceWithFormat(0, pictureW, pictureH, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        for (int y = 0; y < pictureH; ++y) {
            for (int x = 0; x < pictureW; ++x) {
                const SDL_Color c = pictureColour(x, y);
                SDL_Rect one{x, y, 1, 1};
                SDL_FillRect(surface.get(), &one, SDL_MapRGB(surface->format, c.r, c.g, c.b));
            }
        }
        // The texture copies the pixels, so the surface may go when SetUp returns.
        texture.reset(SDL_CreateTextureFromSurface(canvas.renderer(), surface.get()));
        ASSERT_NE(texture, nullptr) << SDL_GetError();
        canvas.clear(0, 0, 0);
    }

    bool inside(const SDL_Rect& r, int x, int y) const {
        return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
    }

    Canvas canvas{80, 60};
    // Declared after the canvas so that it is destroyed first, while its renderer still exists.
    TexturePtr texture;
};

struct ScaleCase {
    const char* label;
    SDL_Rect target;
};

// Whole-number factors, so each picture pixel becomes an exact block.
TEST_F(DrawTextureTest, FillsTheRectangleScaledInEachDirectionIndependently) {
    const std::vector<ScaleCase> cases = {
        {"own size: pixel for pixel", {10, 20, pictureW, pictureH}},
        {"three times as wide", {5, 7, pictureW * 3, pictureH}},
        {"four times as high", {50, 2, pictureW, pictureH * 4}},
        {"twice as wide, five times as high", {1, 30, pictureW * 2, pictureH * 5}},
        {"partly off the canvas", {70, 50, pictureW * 4, pictureH * 4}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.label);
        canvas.clear(0, 0, 0);
        drawTexture(canvas.renderer(), texture.get(), c.target.x, c.target.y, c.target.w,
                    c.target.h);
        // Exact only while the target is a whole multiple of the picture; a new case must keep to
        // that.
        const int fx = c.target.w / pictureW;
        const int fy = c.target.h / pictureH;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                SDL_Color want{0, 0, 0, 255};
                if (inside(c.target, x, y)) {
                    // Integer division maps a block back to its pixel. Three times as wide from x
                    // 5, canvas column 12 gives (12 - 5) / 3 = 2. The case partly off the canvas
                    // shows picture columns 0 to 2 only, as column 3 would start at 82.
                    want = pictureColour((x - c.target.x) / fx, (y - c.target.y) / fy);
                }
                ASSERT_TRUE(canvas.isColour(x, y, want.r, want.g, want.b))
                    << "at " << x << "," << y;
            }
        }
    }
}

// Shrinking drops pixels; which one of each block survives is the
// renderer's choice, but it must come from that block.
TEST_F(DrawTextureTest, ShrinksIntoTheRectangle) {
    const SDL_Rect target{20, 20, 2, 1};
    drawTexture(canvas.renderer(), texture.get(), target.x, target.y, target.w, target.h);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (!inside(target, x, y)) {
                ASSERT_TRUE(canvas.isColour(x, y, 0, 0, 0)) << "at " << x << "," << y;
                continue;
            }
            bool fromItsBlock = false;
            // Four columns shrink to two, so x 20 stands for picture columns 0 and 1, and x 21 for
            // 2 and 3. The target is one row high, so all three picture rows are candidates.
            const int bx = (x - target.x) * 2;
            for (int sy = 0; sy < pictureH; ++sy) {
                for (int sx = bx; sx < bx + 2; ++sx) {
                    const SDL_Color c = pictureColour(sx, sy);
                    fromItsBlock = fromItsBlock || canvas.isColour(x, y, c.r, c.g, c.b);
                }
            }
            EXPECT_TRUE(fromItsBlock) << "at " << x << "," << y;
        }
    }
}

} // namespace
