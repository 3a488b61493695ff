#include "Canvas.h"
#include "InGameStateProbe.h"

#include "FrameLoop.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"
#include "states/ScreenRegistry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The game's own screens, counting their visits.
template <typename Screen> class Counted : public Screen {
public:
    void init() override {
        ++inits;
        Screen::init();
    }
    int inits = 0;
};

void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushClick() {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 350;
    e.button.y = 250;
    push(e);
}

void pushEscape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
}

// The whole program but its window: the three screens in the registry under
// their names, driven pass by pass by the real frame loop into a canvas.
class GameOverRoad : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (bool& key : keys) {
            key = false;
        }
        // The game's registry, each screen swapped for its counted twin.
        states = makeScreens();
        states[screenName::title] = menu;
        states[screenName::field] = field;
        states[screenName::gameOver] = ending;
        ASSERT_EQ(states.size(), 3u);
    }

    void pass() { loop->runPass(canvas.renderer()); }

    // An opponent onto the player, heading far off, so it hits in the next step.
    void hitNextStep() { probe.addOpponentOnPlayer(); }

    void startPlaying() {
        loop = std::make_unique<FrameLoop>(states, screenName::title);
        ASSERT_EQ(menu->inits, 1);
        pass();
        ASSERT_EQ(loop->current(), menu);
        pushClick();
        pass();
        ASSERT_EQ(loop->current(), field);
        ASSERT_EQ(field->inits, 1);
    }

    std::shared_ptr<Counted<MainMenuState>> menu = std::make_shared<Counted<MainMenuState>>();
    std::shared_ptr<Counted<InGameState>> field = std::make_shared<Counted<InGameState>>();
    std::shared_ptr<Counted<EndingState>> ending = std::make_shared<Counted<EndingState>>();
    InGameStateProbe probe{*field};
    StateRegistry states;
    Canvas canvas;
    std::unique_ptr<FrameLoop> loop;
};

TEST_F(GameOverRoad, ThreeHitsFromTheTitleScreenToTheEnd) {
    startPlaying();
    ASSERT_EQ(probe.player().health, 3u);

    for (unsigned healthAfter : {2u, 1u}) {
        SCOPED_TRACE(testing::Message() << "hit down to " << healthAfter);
        hitNextStep();
        pass();
        EXPECT_EQ(probe.player().health, healthAfter);
        EXPECT_EQ(loop->current(), field);
        pass(); // a quiet step between hits
        EXPECT_EQ(probe.player().health, healthAfter);
    }

    hitNextStep();
    const Uint32 before = SDL_GetTicks();
    pass();
    const Uint32 after = SDL_GetTicks();
    EXPECT_EQ(probe.player().health, 1u) << "the last hit ends the game instead";
    ASSERT_EQ(loop->current(), ending) << "switched at the end of the hit's pass";
    EXPECT_EQ(ending->inits, 1);
    EXPECT_GE(score, static_cast<int32_t>(before / 100));
    EXPECT_LE(score, static_cast<int32_t>(after / 100));

    // The final score stays put while the clock goes on.
    const int32_t finalScore = score;
    while (static_cast<int32_t>(SDL_GetTicks() / 100) <= finalScore) {
        SDL_Delay(5);
    }
    pass();
    pass();
    EXPECT_EQ(score, finalScore);
    EXPECT_TRUE(loop->isRunning());

    pushEscape();
    pass();
    EXPECT_FALSE(loop->isRunning());
    EXPECT_EQ(loop->current(), ending);
    EXPECT_EQ(score, finalScore);
    EXPECT_EQ(menu->inits, 1);
    EXPECT_EQ(field->inits, 1);
    EXPECT_EQ(ending->inits, 1) << "no screen is entered after the end";
}

TEST_F(GameOverRoad, AHitAtOneHeartOutweighsEscapeInTheSamePass) {
    startPlaying();
    probe.player().health = 1;
    hitNextStep();
    pushEscape();
    pass();
    EXPECT_EQ(loop->current(), ending);
    EXPECT_EQ(menu->inits, 1) << "the title screen was never entered again";
}

// The score is SDL's clock since the start, so the time spent on the title
// screen counts too. The game's rule, kept on purpose though it looks like a
// slip: a score that began with the field would stay far below it here.
TEST_F(GameOverRoad, ScoreCountsTheTimeOnTheTitleScreenByDesign) {
    loop = std::make_unique<FrameLoop>(states, screenName::title);
    pass();
    SDL_Delay(500);
    pass();
    ASSERT_EQ(loop->current(), menu);
    const Uint32 leftTitle = SDL_GetTicks();
    pushClick();
    pass();
    ASSERT_EQ(loop->current(), field);
    const Uint32 fieldStart = SDL_GetTicks();

    probe.player().health = 1;
    hitNextStep();
    pass();
    ASSERT_EQ(loop->current(), ending);
    const Uint32 fieldTime = SDL_GetTicks() - fieldStart;
    EXPECT_GE(score, static_cast<int32_t>(leftTitle / 100));
    EXPECT_GT(score, static_cast<int32_t>(fieldTime / 100) + 4) << "half a second of title counted";
}

} // namespace
