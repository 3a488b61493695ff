/*
 * Checks drawText by the pixels it leaves on a canvas, by the SDL error left behind and by SDL's
 * count of live allocations. The font library serves as the reference: its measured size bounds
 * the drawing, and its own rendering of the same text is compared pixel by pixel. Failing inputs
 * must draw nothing and leave no allocation behind. The last test stands apart from the fixture
 * and runs the circle, texture and text routines to see that the renderer's draw colour is
 * unchanged.
 */
#include "Canvas.h"
#include "Renderer.h"
#include "assets/Assets.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use this font
        // without checking it again.
        font.reset(TTF_OpenFont(fontPath, fontPointSize));
        ASSERT_NE(font, nullptr) << "the generated font: " << TTF_GetError();
        canvas.clear(0, 0, 0);
    }

    Canvas canvas;
    FontPtr font;
};

struct TextCase {
    const char* text;
    int x;
    int y;
    SDL_Color colour;
};

// Solid mode draws one colour and leaves the rest of its box alone, and
// the box is what the font measures.
TEST_F(DrawTextTest, DrawsInItsColourInsideTheMeasuredBoxOnly) {
    const std::vector<TextCase> cases = {
        {"Click to Start", 190, 320, {255, 255, 255, 255}},
        {"GAME OVER", 250, 200, {255, 0, 0, 255}},
        {"Score: 1234567890", 0, 0, {17, 201, 99, 255}},
        {"i", 650, 450, {55, 66, 254, 255}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        canvas.clear(0, 0, 0);
        drawText(canvas.renderer(), font.get(), c.text, c.x, c.y, c.colour);

        SDL_Rect box{c.x, c.y, 0, 0};
        ASSERT_EQ(TTF_SizeText(font.get(), c.text, &box.w, &box.h), 0);
        int inColour = 0;
        int stray = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                // The right and bottom edges are exclusive: a box at x 190 that is 100 wide would
                // end with column 289.
                const bool inBox =
                    x >= box.x && y >= box.y && x < box.x + box.w && y < box.y + box.h;
                // Black passes anywhere, since solid text leaves gaps inside its box. The text
                // colour outside the box falls through to the second branch and counts as stray,
                // as does any third colour inside it.
                if (inBox && canvas.isColour(x, y, c.colour.r, c.colour.g, c.colour.b)) {
                    ++inColour;
                } else if (!canvas.isColour(x, y, 0, 0, 0)) {
                    ++stray;
                }
            }
        }
        // Without this a drawText that drew nothing would pass, as a black canvas has no stray
        // pixels.
        EXPECT_GT(inColour, 0);
        EXPECT_EQ(stray, 0) << "pixels of another colour or outside the box";
    }
}

// One glyph pixel per window pixel, top-left corner at (x, y): compared
// with the font library's own picture of the text.
TEST_F(DrawTextTest, MatchesTheFontsPictureAtItsNaturalSize) {
    const SDL_Color green{0, 255, 0, 255};
    const int x0 = 123;
    const int y0 = 217;
    drawText(canvas.renderer(), font.get(), "Kestrival", x0, y0, green);

    SDL_Surface* glyphs = TTF_RenderText_Solid(font.get(), "Kestrival", green);
    ASSERT_NE(glyphs, nullptr) << TTF_GetError();
    // The loop below reads one byte as one pixel's palette index, which holds only for this
    // format.
    ASSERT_EQ(glyphs->format->BytesPerPixel, 1) << "solid mode gives a palette picture";
    Uint32 background = 0;
    // For a palette surface the colour key is an index, so it can be compared directly with the
    // bytes of a row.
    ASSERT_EQ(SDL_GetColorKey(glyphs, &background), 0) << "its background is see-through";
    int ink = 0;
    for (int y = 0; y < glyphs->h; ++y) {
        // Rows are pitch bytes apart, which may be more than the width because of padding.
        const Uint8* row = static_cast<const Uint8*>(glyphs->pixels) + y * glyphs->pitch;
        for (int x = 0; x < glyphs->w; ++x) {
            const bool isInk = row[x] != background;
            ink += isInk ? 1 : 0;
            // Tested in both directions: ink must be green and background must not be. Glyph pixel
            // (2, 3), for example, belongs at canvas pixel (125, 220).
            ASSERT_EQ(canvas.isColour(x0 + x, y0 + y, 0, 255, 0), isInk) << "at " << x << "," << y;
        }
    }
    SDL_FreeSurface(glyphs);
    // A picture without ink would match an untouched canvas and prove nothing.
    EXPECT_GT(ink, 0);
}

// The messages SDL gives when a null handle is passed on: a texture made
// from no surface, and a texture that is not there.
std::vector<std::string> nullHandleErrors(SDL_Renderer* renderer) {
    std::vector<std::string> errors;
    // Cleared before each call, so the message read afterwards can only come from that call.
    SDL_ClearError();
    SDL_CreateTextureFromSurface(renderer, nullptr);
    // Stored as a string because SDL reuses its error buffer, and the next error would overwrite
    // the text.
    errors.emplace_back(SDL_GetError());
    SDL_ClearError();
    int w = 0;
    SDL_QueryTexture(nullptr, nullptr, nullptr, &w, nullptr);
    errors.emplace_back(SDL_GetError());
    return errors;
}

// Where a step fails, drawText stops there: the error left behind is the
// failed step's own (or none), never one of a later call handed a null
// handle, and whatever was made is released again.
TEST_F(DrawTextTest, StopsAtAFailedStepAndReleasesWhatItMade) {
    const std::vector<std::string> passedOn = nullHandleErrors(canvas.renderer());
    for (const std::string& error : passedOn) {
        // A step may fail without setting an error, and an empty entry here would then match it
        // and report a passed-on null handle by mistake.
        ASSERT_FALSE(error.empty()) << "SDL names a null handle";
    }
    struct Case {
        const char* label;
        SDL_Renderer* renderer;
        TTF_Font* font;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no font", canvas.renderer(), nullptr, "Click to Start"},
        {"empty text: no surface", canvas.renderer(), font.get(), ""},
        {"no renderer: no texture", nullptr, font.get(), "GAME OVER"},
        {"a line wider than any window", canvas.renderer(), font.get(), std::string(2000, 'W')},
    };
    const SDL_Color white{255, 255, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Once first, so SDL's own first-use allocations are not counted.
        drawText(c.renderer, c.font, c.text, 10, 10, white);
        // Drops the message of the first call, so the one read below belongs to the measured call.
        SDL_ClearError();
        // SDL counts allocations not yet freed, so an equal number afterwards means that whatever
        // the call allocated through SDL was given back.
        const int allocationsBefore = SDL_GetNumAllocations();
        drawText(c.renderer, c.font, c.text, 10, 10, white);
        EXPECT_EQ(SDL_GetNumAllocations(), allocationsBefore) << "a surface or texture left over";
        const std::string error = SDL_GetError();
        for (const std::string& nullHandle : passedOn) {
            EXPECT_NE(error, nullHandle) << "a null handle was passed on";
        }
    }
    // Checked once after the loop: the canvas was cleared in SetUp and not since, so a pixel drawn
    // by any of the cases would still be there.
    const SDL_Rect all{0, 0, canvas.width(), canvas.height()};
    EXPECT_EQ(canvas.count(all, 0, 0, 0), canvas.width() * canvas.height());
}

// A caller's draw colour survives every drawing routine: the title screen
// sets white once for the circle.
TEST(DrawColour, EachRoutineLeavesTheDrawColourAsItWas) {
    Canvas canvas;
    FontPtr font(TTF_OpenFont(fontPath, fontPointSize));
    ASSERT_NE(font, nullptr) << TTF_GetError();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 9, 8, 7));
    // The texture gets its own copy of the pixels, so the surface can be freed right away. Being
    // declared after the canvas, it is also destroyed before it; a texture must not outlive its
    // renderer.
    TexturePtr texture(SDL_CreateTextureFromSurface(canvas.renderer(), surface));
    SDL_FreeSurface(surface);
    ASSERT_NE(texture, nullptr);

    struct Routine {
        const char* name;
        // One signature for the whole table: lambdas without captures convert to this pointer, and
        // each ignores the handles it has no use for.
        void (*draw)(SDL_Renderer*, SDL_Texture*, TTF_Font*);
    };
    const std::vector<Routine> routines = {
        {"drawCircle",
         [](SDL_Renderer* r, SDL_Texture*, TTF_Font*) { drawCircle(r, 100, 100, 10); }},
        {"drawTexture",
         [](SDL_Renderer* r, SDL_Texture* t, TTF_Font*) { drawTexture(r, t, 5, 5, 40, 30); }},
        {"drawTexture, null",
         [](SDL_Renderer* r, SDL_Texture*, TTF_Font*) { drawTexture(r, nullptr, 5, 5, 40, 30); }},
        {"drawText",
         [](SDL_Renderer* r, SDL_Texture*, TTF_Font* f) {
             drawText(r, f, "Score: 7", 50, 50, SDL_Color{255, 0, 0, 255});
         }},
        {"drawText, null font",
         [](SDL_Renderer* r, SDL_Texture*, TTF_Font*) {
             drawText(r, nullptr, "x", 50, 50, SDL_Color{255, 0, 0, 255});
         }},
    };
    // The first colour has four different channel values, so a swapped or lost channel shows. None
    // of the three is the red that the text cases draw in, so a leftover text colour shows too.
    const std::vector<SDL_Color> colours = {{12, 34, 56, 78}, {255, 255, 255, 255}, {0, 0, 0, 0}};
    for (const Routine& routine : routines) {
        for (const SDL_Color& before : colours) {
            SCOPED_TRACE(routine.name);
            SDL_SetRenderDrawColor(canvas.renderer(), before.r, before.g, before.b, before.a);
            routine.draw(canvas.renderer(), texture.get(), font.get());
            // Starts at a value that no case uses, so a read that failed to fill it in cannot pass
            // for a match.
            SDL_Color after{1, 1, 1, 1};
            SDL_GetRenderDrawColor(canvas.renderer(), &after.r, &after.g, &after.b, &after.a);
            EXPECT_EQ(after.r, before.r);
            EXPECT_EQ(after.g, before.g);
            EXPECT_EQ(after.b, before.b);
            EXPECT_EQ(after.a, before.a);
        }
    }
}

} // namespace
