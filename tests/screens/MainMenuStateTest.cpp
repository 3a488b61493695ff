/*
 * Checks the title screen's drawing, colour changes, wait and requests, also with assets missing.
 * The screen keeps its pointer position, prompt colour and frame count in globals, so the fixture
 * sets them back before each test and the tests read them directly. Colours come from std::rand,
 * so a test seeds it, draws the expected values itself, seeds it again and then renders. Frames
 * are rendered with a long delta time, so that they do not wait, except in the test of the wait
 * itself.
 */
#include "states/MainMenuState.h"
#include "Canvas.h"
#include "ScreenTestKit.h"
#include "assets/Assets.h"
#include "timing/FramePacer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const SDL_Rect logoRect{235, 100, 230, 125};
const char* const prompt = "Click to Start";
constexpr int promptX = 190;
constexpr int promptY = 320;
// A delta time this long means no wait after the frame.
constexpr double slowFrame = 100.0;

using Pixel = std::pair<int, int>;

// The radius-10 pointer ring around (cx, cy), from its octant steps.
std::set<Pixel> pointerRing(int cx, int cy) {
    // Each step (x, y) is mirrored over both axes and the diagonal into eight points. The steps
    // (9, 0) and (7, 7) give only four different ones each, and the set drops the repeats, so the
    // ring has 6 * 8 + 2 * 4 = 56 pixels and reaches 9 from its centre.
    const std::vector<Pixel> octant = {{9, 0}, {9, 1}, {9, 2}, {9, 3},
                                       {9, 4}, {8, 5}, {8, 6}, {7, 7}};
    std::set<Pixel> ring;
    for (const auto& [x, y] : octant) {
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                ring.insert({cx + sx * x, cy + sy * y});
                ring.insert({cx + sx * y, cy + sy * x});
            }
        }
    }
    return ring;
}

class TitleScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals as the program starts with them.
        mouseX = 0;
        mouseY = 0;
        randomR = 255;
        randomG = 255;
        randomB = 255;
        // Frames already shown in the present colour; a count left over from another test would
        // bring the next change forward.
        randomSkip = 0;
        resetAssetWarnings();
        font = openFont("./res/font.ttf"); // as the screen opens it
        ASSERT_NE(font, nullptr) << TTF_GetError();
        // Needs the open font, so it follows the check above; tests that take the font away later
        // still use this box.
        promptBox = textBox(font.get(), prompt, promptX, promptY);
    }

    void renderFrame() { screen.render(canvas.renderer(), slowFrame); }

    // Pixels inside the prompt's box that are neither black nor `colour`.
    int offColourPromptPixels(SDL_Color colour) const {
        int off = 0;
        for (int y = promptBox.y; y < promptBox.y + promptBox.h; ++y) {
            for (int x = promptBox.x; x < promptBox.x + promptBox.w; ++x) {
                if (!canvas.isColour(x, y, 0, 0, 0) &&
                    !canvas.isColour(x, y, colour.r, colour.g, colour.b)) {
                    ++off;
                }
            }
        }
        return off;
    }

    MainMenuState screen;
    Canvas canvas;
    FontPtr font;
    SDL_Rect promptBox{};
};

TEST_F(TitleScreenTest, PromptIsWhiteForThirtyFramesThenChangesEveryThirty) {
    const unsigned seed = 4242;
    constexpr int frames = 91;
    constexpr int changes = 3; // on frames 31, 61 and 91

    // A dry run of the draws the screen will make, in its order of red, green, blue; the same seed
    // below gives the screen the same numbers.
    std::srand(seed);
    std::vector<SDL_Color> expected;
    for (int i = 0; i < changes; ++i) {
        // The remainder is 0 to 199, so a component is 55 to 254 and never quite reaches the 255
        // of the starting white.
        const int r = std::rand() % 200 + 55;
        const int g = std::rand() % 200 + 55;
        const int b = std::rand() % 200 + 55;
        expected.push_back(
            SDL_Color{static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255});
    }
    // The tenth number of the sequence, which must be the next one left once the screen has made
    // its nine draws.
    const int nextDraw = std::rand();

    std::srand(seed);
    for (int frame = 1; frame <= frames; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        renderFrame();
        // Frames 31 to 60 take colour 0, frames 61 to 90 colour 1 and frame 91 colour 2: (60 - 31)
        // / 30 is still 0.
        const SDL_Color want =
            frame <= 30 ? SDL_Color{255, 255, 255, 255} : expected[(frame - 31) / 30];
        ASSERT_EQ(randomR, want.r);
        ASSERT_EQ(randomG, want.g);
        ASSERT_EQ(randomB, want.b);
        for (const int component : {randomR, randomG, randomB}) {
            ASSERT_GE(component, 55);
            ASSERT_LE(component, 255);
            ASSERT_TRUE(frame <= 30 || component <= 254);
        }
        ASSERT_EQ(textMismatches(canvas, font.get(), prompt, promptX, promptY, want), 0)
            << "the prompt is drawn in the colour of the globals";
        ASSERT_EQ(offColourPromptPixels(want), 0);
    }
    EXPECT_EQ(randomSkip, 1) << "frame 91 was the first of its colour";
    EXPECT_EQ(std::rand(), nextDraw) << "three draws per change and no others";
}

TEST_F(TitleScreenTest, ColourCountCarriesOverFromEarlierFrames) {
    // A return from the playing field: 12 frames already shown in a colour.
    randomR = 100;
    randomG = 150;
    randomB = 200;
    // With 12 frames counted, the 18 of the loop below bring the colour to its full 30, and the
    // frame after them changes it.
    randomSkip = 12;
    const unsigned seed = 99;
    std::srand(seed);
    const int r = std::rand() % 200 + 55;
    std::srand(seed);
    for (int frame = 13; frame <= 30; ++frame) {
        renderFrame();
        ASSERT_EQ(randomR, 100) << "frame " << frame;
    }
    renderFrame();
    EXPECT_EQ(randomR, r);
}

struct WaitCase {
    double deltaTime;
    Uint32 wait;
};

// The wait is 16 less the delta time, cut to a whole number and kept within 0 to 16: 8.7 leaves
// 7.3 and gives 7, while -5 would leave 21 and gives 16. NaN and 1e12 are cases of their own
// because converting a double that the integer type cannot hold is undefined.
TEST(TitleFrameWait, IsTheRestOfSixteenMillisecondsFractionDropped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<WaitCase> cases = {
        {0.0, 16},
        {0.4, 15},
        {1.0, 15},
        {8.7, 7},
        {15.0, 1},
        {15.5, 0},
        {15.999, 0},
        {16.0, 0},
        {16.01, 0},
        {100.0, 0},
        {1e12, 0},
        {nan, 0},
        // The loop never measures less than nothing, and the wait never
        // exceeds a frame's worth of 16.
        {-0.5, 16},
        {-5.0, 16},
        {-1e12, 16},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE("deltaTime " + std::to_string(c.deltaTime));
        EXPECT_EQ(titleFrameWait(c.deltaTime), c.wait);
    }
}

// How long the calling thread has slept, in milliseconds, where the system
// tells: its time so far less what it spent on a CPU (its CPU clock, which
// counts the slice it is in) and waiting for one (schedstat). A busy machine
// lengthens the other two, never this. Elsewhere, the time as it passes.
struct ThreadClock {
#ifdef __linux__
    static constexpr bool tellsSleep = true;
#else
    static constexpr bool tellsSleep = false;
#endif
    static double sleptMs() {
        const double all = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
#ifdef __linux__
        timespec cpu{};
        std::ifstream in("/proc/thread-self/schedstat");
        double running = 0;
        double waiting = 0;
        // schedstat gives the nanoseconds run and then those waited for a CPU; the first is read
        // only to reach the second. Of 50 ms passed, 1 on a CPU and 3 waiting leave 46 asleep.
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0 && in >> running >> waiting) {
            return all - (static_cast<double>(cpu.tv_sec) * 1e3 +
                          static_cast<double>(cpu.tv_nsec) / 1e6 + waiting / 1e6);
        }
#endif
        return all;
    }
};

// The title screen's own wait goes with the screens' waiting switch: a host
// that paces the passes itself turns it off, and the frame must not block.
TEST_F(TitleScreenTest, WaitsOutTheFrameOnlyWhileScreensMayWait) {
    // A destructor does this so that the switch goes back off however the test is left; the tests
    // that run afterwards share it.
    struct PacingBack {
        ~PacingBack() { FramePacer::setEnabled(false); } // as the test set-up leaves it
    } pacingBack;
    auto threeFastFrames = [this] {
        const double start = ThreadClock::sleptMs();
        for (int i = 0; i < 3; ++i) {
            // Not renderFrame, whose long delta time would mean no wait even with the switch on; a
            // delta of 0 asks for the full 16 ms.
            screen.render(canvas.renderer(), 0.0);
        }
        return ThreadClock::sleptMs() - start;
    };
    // Three waits of 16 ms, against none: the bounds leave room for the
    // clocks' few tenths of a millisecond apart. Where only the time as it
    // passes is known, three frames' drawing must stay under the waits.
    FramePacer::setEnabled(true);
    EXPECT_GE(threeFastFrames(), 45.0) << "16 ms asleep a frame after a frame that took none";
    FramePacer::setEnabled(false);
    EXPECT_LT(threeFastFrames(), ThreadClock::tellsSleep ? 8.0 : 48.0)
        << "asleep in a frame with the waits off";
}

// Events fed in order to one screen, and the request that must stand after the last; empty means
// none.
struct EventCase {
    const char* label;
    std::vector<SDL_Event> events;
    std::string request;
};

TEST_F(TitleScreenTest, EscapeAsksToEndAndAnyButtonToPlay) {
    const SDL_Event escape = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    const SDL_Event click = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    const std::vector<EventCase> cases = {
        {"left button", {click}, "game"},
        {"right button", {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)}, "game"},
        {"middle button", {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE)}, "game"},
        {"side button", {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1)}, "game"},
        {"button released", {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)}, ""},
        {"escape", {escape}, "exit"},
        {"held escape repeating", {escape, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 1)}, "exit"},
        // Escape held down from the field: only its repeats reach the title.
        {"a held escape's repeat alone", {keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 1)}, "exit"},
        {"escape released", {keyEvent(SDL_KEYUP, SDLK_ESCAPE)}, ""},
        {"return", {keyEvent(SDL_KEYDOWN, SDLK_RETURN)}, ""},
        {"space", {keyEvent(SDL_KEYDOWN, SDLK_SPACE)}, ""},
        {"letter q", {keyEvent(SDL_KEYDOWN, SDLK_q)}, ""},
        {"mouse motion", {motionEvent(5, 6)}, ""},
        {"escape, then a click", {escape, click}, "game"},
        {"a click, then escape", {click, escape}, "exit"},
        {"a click, then return", {click, keyEvent(SDL_KEYDOWN, SDLK_RETURN)}, "game"},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.label);
        MainMenuState fresh;
        for (SDL_Event event : c.events) {
            fresh.handleEvents(event);
        }
        // Read only after the last event, so a later request replaces an earlier one (escape, then
        // a click, gives game), while an ignored key leaves it standing.
        EXPECT_EQ(fresh.getNextState(), c.request);
    }
}

TEST_F(TitleScreenTest, CircleFollowsTheLastMouseMotion) {
    std::vector<SDL_Event> moves = {motionEvent(40, 40), motionEvent(100, 400)};
    for (SDL_Event& move : moves) {
        screen.handleEvents(move);
    }
    EXPECT_EQ(mouseX, 100);
    EXPECT_EQ(mouseY, 400);

    // buttonEvent puts the click at 300,300, so a circle that followed clicks would move away from
    // 100,400.
    SDL_Event click = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    screen.handleEvents(click);
    EXPECT_EQ(mouseX, 100) << "only motion moves the circle";
    EXPECT_EQ(mouseY, 400);

    renderFrame();
    const std::set<Pixel> ring = pointerRing(100, 400);
    for (const auto& [x, y] : ring) {
        EXPECT_TRUE(canvas.isColour(x, y, 255, 255, 255)) << "ring pixel " << x << "," << y;
    }
    // Covers 85 to 115 across and 385 to 415 down, 6 pixels beyond the ring on each side, so equal
    // counts rule out extra white near or inside it.
    const SDL_Rect around{85, 385, 31, 31};
    EXPECT_EQ(canvas.count(around, 255, 255, 255), static_cast<int>(ring.size()))
        << "nothing else is white there";
    EXPECT_TRUE(canvas.isColour(100, 400, 0, 0, 0));
}

TEST_F(TitleScreenTest, FrameHoldsLogoCircleAndPromptOnBlack) {
    // Before any motion the circle sits on the corner: a quarter shows.
    renderFrame();

    // The logo scaled whole into its rectangle, drawn on a canvas of our own.
    Canvas reference;
    reference.clear(0, 0, 0);
    // A texture belongs to the renderer that made it, so the logo is loaded anew for this canvas.
    // Being declared after the canvas, it is destroyed before it.
    TexturePtr logo(IMG_LoadTexture(reference.renderer(), "./res/logo.png"));
    ASSERT_NE(logo, nullptr) << IMG_GetError();
    SDL_RenderCopy(reference.renderer(), logo.get(), nullptr, &logoRect);
    const SDL_Rect whole{0, 0, reference.width(), reference.height()};
    // The logo covers 28750 pixels, and more than a tenth of them, 2875, must not be black; with a
    // blank logo the comparison below would pass with nothing drawn.
    ASSERT_LT(reference.count(whole, 0, 0, 0), whole.w * whole.h - logoRect.w * logoRect.h / 10)
        << "the logo is mostly not black";

    // Points left of or above the canvas cannot be seen; 15 of the ring's 56 remain.
    std::set<Pixel> corner;
    for (const auto& p : pointerRing(0, 0)) {
        if (p.first >= 0 && p.second >= 0) {
            corner.insert(p);
        }
    }
    ASSERT_FALSE(inside(logoRect, promptBox.x, promptBox.y))
        << "the areas must not overlap for this test";

    int promptInk = 0;
    // Each pixel falls to the first area that holds it, so the whole canvas is accounted for.
    // Inside the prompt's box white ink is only counted here; its shape is compared afterwards.
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const SDL_Color got = canvas.pixel(x, y);
            if (inside(logoRect, x, y)) {
                const SDL_Color want = reference.pixel(x, y);
                ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
                    << "logo at " << x << "," << y;
            } else if (corner.count({x, y}) != 0) {
                ASSERT_TRUE(canvas.isColour(x, y, 255, 255, 255)) << "circle at " << x << "," << y;
            } else if (inside(promptBox, x, y)) {
                promptInk += canvas.isColour(x, y, 255, 255, 255) ? 1 : 0;
            } else {
                ASSERT_TRUE(canvas.isColour(x, y, 0, 0, 0)) << "background at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(promptInk, 0);
    EXPECT_EQ(
        textMismatches(canvas, font.get(), prompt, promptX, promptY, SDL_Color{255, 255, 255, 255}),
        0);
}

TEST_F(TitleScreenTest, MissingLogoLeavesItOutWithOneWarning) {
    std::vector<SDL_Event> moves = {motionEvent(600, 450)};
    // Moves the circle to 591-609 across and 441-459 down, clear of the logo's area, which ends at
    // 464 and 224 and must be wholly black below.
    screen.handleEvents(moves[0]);
    std::string errors;
    {
        ScratchWorkingDirectory folder(/*withFont=*/true);
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 4; ++frame) {
            renderFrame();
        }
        errors = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(canvas.count(logoRect, 0, 0, 0), logoRect.w * logoRect.h) << "no logo";
    EXPECT_EQ(
        textMismatches(canvas, font.get(), prompt, promptX, promptY, SDL_Color{255, 255, 255, 255}),
        0)
        << "the prompt is still drawn";
    for (const auto& [x, y] : pointerRing(600, 450)) {
        EXPECT_TRUE(canvas.isColour(x, y, 255, 255, 255)) << "the circle is still drawn";
    }
    EXPECT_EQ(randomSkip, 4) << "the cadence goes on";

    const std::vector<std::string> lines = linesOf(errors);
    ASSERT_EQ(lines.size(), 1U) << errors;
    const std::string start = "Kestrival: cannot load ./res/logo.png: ";
    EXPECT_EQ(lines[0].rfind(start, 0), 0U) << lines[0];
    EXPECT_GT(lines[0].size(), start.size()) << "a reason follows";
}

TEST_F(TitleScreenTest, MissingFontLeavesThePromptOutButKeepsTheCadence) {
    const unsigned seed = 7;
    std::srand(seed);
    const int r = std::rand() % 200 + 55;
    std::srand(seed);
    std::string errors;
    {
        ScratchWorkingDirectory folder(/*withFont=*/false);
        testing::internal::CaptureStderr();
        // One frame past the thirty of white, so the first change of colour falls on the last.
        for (int frame = 1; frame <= 31; ++frame) {
            renderFrame();
        }
        errors = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(canvas.count(promptBox, 0, 0, 0), promptBox.w * promptBox.h);
    EXPECT_EQ(randomR, r) << "the colour still changes on frame 31";
    const std::vector<std::string> lines = linesOf(errors);
    // The folder has neither asset, so each is named once over the 31 frames, the logo first
    // because the screen asks for it first.
    ASSERT_EQ(lines.size(), 2U) << errors;
    EXPECT_EQ(lines[0].rfind("Kestrival: cannot load ./res/logo.png: ", 0), 0U) << lines[0];
    EXPECT_EQ(lines[1].rfind("Kestrival: cannot load ./res/font.ttf: ", 0), 0U) << lines[1];
}

} // namespace
