/*
 * Checks the game-over screen from outside: init fixes the tick count, in tenths of a second, in
 * the global score, render draws that global, and handleEvents leaves a request that getNextState
 * returns. The fixture draws frames onto a Canvas and compares their pixels with text the font
 * library renders from the same font. Because score is a global, a test can also set it directly
 * and render without init. The missing-font test works by changing the folder in which the
 * relative asset path is resolved.
 */
#include "states/EndingState.h"
#include "Canvas.h"
#include "ScreenTestKit.h"
#include "assets/Assets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

const SDL_Color red{255, 0, 0, 255};
const SDL_Color white{255, 255, 255, 255};

class GameOverScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The score and the record of warnings outlive a test, so both start afresh; the
        // missing-font test counts on its warning not having been given already.
        score = 0;
        resetAssetWarnings();
        font = openFont("./res/font.ttf"); // as the screen opens it
        ASSERT_NE(font, nullptr) << TTF_GetError();
    }

    void renderFrame() { screen.render(canvas.renderer(), 0.0); }

    EndingState screen;
    Canvas canvas;
    FontPtr font;
};

TEST_F(GameOverScreenTest, InitFixesTheScoreInTenthsOfASecond) {
    // Far enough from the start that a score of 0 could not pass by luck.
    while (SDL_GetTicks() < 350) {
        SDL_Delay(10);
    }
    // The tick that init reads lies between these two, so the score lies between their tenths: 398
    // and 402 would allow 3 or 4.
    const Uint32 before = SDL_GetTicks();
    screen.init();
    const Uint32 after = SDL_GetTicks();
    const std::int32_t fixed = score;
    EXPECT_GE(fixed, static_cast<std::int32_t>(before / 100));
    EXPECT_LE(fixed, static_cast<std::int32_t>(after / 100));

    // Frames drawn well over a tenth of a second later show the same score.
    for (int frame = 0; frame < 3; ++frame) {
        // More than 100 ms pass before each frame, so a score taken from the clock while drawing
        // would be off by at least one.
        SDL_Delay(120);
        renderFrame();
        ASSERT_EQ(score, fixed) << "frame " << frame;
    }
    EXPECT_EQ(
        textMismatches(canvas, font.get(), "Score: " + std::to_string(fixed), 230, 250, white), 0);
}

// Whole tenths are counted and the rest dropped, never rounded: fixed late in
// a tenth, the score is that tenth's, where rounding would give the next.
TEST_F(GameOverScreenTest, InitDropsTheRestOfATenth) {
    int fixedLate = 0;
    for (int tries = 0; tries < 50 && fixedLate < 3; ++tries) {
        // The wait ends 60 to 99 ms into a tenth: at tick 365 dropping the rest gives 3, while
        // rounding would give 4.
        while (SDL_GetTicks() % 100 < 60) {
            SDL_Delay(1);
        }
        const Uint32 before = SDL_GetTicks();
        screen.init();
        const Uint32 after = SDL_GetTicks();
        if (before / 100 != after / 100) {
            continue; // the next tenth began meanwhile: either score would be right
        }
        ++fixedLate;
        EXPECT_EQ(score, static_cast<std::int32_t>(before / 100))
            << "fixed between " << before << " and " << after << " ms";
    }
    if (fixedLate == 0) {
        GTEST_SKIP() << "no init of 50 fell wholly within the second half of a tenth";
    }
}

TEST(GameOverScoreLine, IsScoreColonBlankAndThePlainDigits) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {123, "Score: 123"},
        {0, "Score: 0"},
        {7, "Score: 7"},
        {1000, "Score: 1000"},
        {42949672, "Score: 42949672"}, // the largest tick count, in tenths
        {std::numeric_limits<std::int32_t>::max(), "Score: 2147483647"},
    };
    for (const auto& [value, line] : cases) {
        EXPECT_EQ(scoreLine(value), line);
    }
}

TEST_F(GameOverScreenTest, DrawsGameOverInRedAndTheScoreInWhiteOnBlack) {
    screen.init();
    score = 123;
    renderFrame();

    const SDL_Rect title = textBox(font.get(), "GAME OVER", 250, 200);
    const SDL_Rect line = textBox(font.get(), "Score: 123", 230, 250);
    // Both colours are counted because an all-black frame has no stray pixel and would pass the
    // loop below.
    int redInk = 0;
    int whiteInk = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.isColour(x, y, 0, 0, 0)) {
                continue;
            }
            if (inside(title, x, y) && canvas.isColour(x, y, 255, 0, 0)) {
                ++redInk;
            } else if (inside(line, x, y) && canvas.isColour(x, y, 255, 255, 255)) {
                ++whiteInk;
            } else {
                ADD_FAILURE() << "stray pixel at " << x << "," << y;
                // Stops at the first stray pixel, as a wrong background would otherwise report
                // nearly the whole canvas.
                return;
            }
        }
    }
    EXPECT_GT(redInk, 0);
    EXPECT_GT(whiteInk, 0);
    EXPECT_EQ(textMismatches(canvas, font.get(), "GAME OVER", 250, 200, red), 0);
    EXPECT_EQ(textMismatches(canvas, font.get(), "Score: 123", 230, 250, white), 0);
}

struct EventCase {
    const char* label;
    SDL_Event event;
    std::string request;
};

TEST_F(GameOverScreenTest, OnlyEscapeAsksToEnd) {
    const std::vector<EventCase> cases = {
        {"escape", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), "exit"},
        {"escape repeating", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 1), "exit"},
        {"escape released", keyEvent(SDL_KEYUP, SDLK_ESCAPE), ""},
        {"return", keyEvent(SDL_KEYDOWN, SDLK_RETURN), ""},
        {"space", keyEvent(SDL_KEYDOWN, SDLK_SPACE), ""},
        {"letter w", keyEvent(SDL_KEYDOWN, SDLK_w), ""},
        {"left click", buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), ""},
        {"right click", buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), ""},
        {"mouse motion", motionEvent(10, 10), ""},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new screen for each case, so a request left by the one before cannot pass for this
        // one's.
        EndingState fresh;
        SDL_Event event = c.event;
        fresh.handleEvents(event);
        EXPECT_EQ(fresh.getNextState(), c.request);
    }
}

TEST_F(GameOverScreenTest, MissingFontGivesABlackFrameAndOneWarning) {
    score = 55;
    std::string errors;
    {
        // The fixture opened its own font before this, so only what the screen loads while drawing
        // is missing here.
        ScratchWorkingDirectory folder(/*withFont=*/false);
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 5; ++frame) {
            canvas.clear(9, 9, 9); // so a frame that draws nothing shows
            renderFrame();
            const SDL_Rect all{0, 0, canvas.width(), canvas.height()};
            EXPECT_EQ(canvas.count(all, 0, 0, 0), all.w * all.h) << "frame " << frame;
        }
        errors = testing::internal::GetCapturedStderr();
    }
    const std::vector<std::string> lines = linesOf(errors);
    ASSERT_EQ(lines.size(), 1U) << errors;
    const std::string start = "Kestrival: cannot load ./res/font.ttf: ";
    // With position 0, rfind can match only at the start of the line, so this is a prefix test.
    EXPECT_EQ(lines[0].rfind(start, 0), 0U) << lines[0];
    EXPECT_GT(lines[0].size(), start.size()) << "a reason follows";
}

} // namespace
