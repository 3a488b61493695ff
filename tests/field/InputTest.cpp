/*
 * Checks how the field answers keys: the movement flags, the outline switch, the request for the
 * title screen and the player's steps. The first three tests hand events straight to the state,
 * the fourth sets the flags itself and calls update, and the last sends events through SDL's queue
 * and the real frame loop. The flags in keys are global and outlive any one field, so they have to
 * be cleared between cases.
 */
#include "Canvas.h"
#include "FieldFixture.h"

#include "FrameLoop.h"
#include "states/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class FieldInput : public FieldTest {
protected:
    // Goes round SDL's queue, so the field has dealt with the event when this returns.
    void send(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event event = keyEvent(type, sym, repeat);
        state.handleEvents(event);
    }
    // Copies the flags in the order W, A, S, D, so that one comparison covers all four.
    std::vector<bool> held() const { return {keys[0], keys[1], keys[2], keys[3]}; }
};

TEST_F(FieldInput, MovementKeysSetAndClearTheirOwnFlag) {
    const SDL_Keycode movementKeys[] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(testing::Message() << "key index " << index);
        releaseAllKeys();
        std::vector<bool> only(4, false);
        // Comparing all four flags also catches a key that touches a neighbour's flag.
        only[index] = true;

        send(SDL_KEYDOWN, movementKeys[index]);
        EXPECT_EQ(held(), only);
        send(SDL_KEYDOWN, movementKeys[index], true); // a repeat holds it still
        EXPECT_EQ(held(), only);
        send(SDL_KEYUP, movementKeys[index]);
        EXPECT_EQ(held(), std::vector<bool>(4, false));
    }
    // Other keys and other events touch no flag, even with keys held.
    for (bool& key : keys) {
        key = true;
    }
    // With every flag set, a release is the event that could wrongly clear one.
    send(SDL_KEYUP, SDLK_UP);
    send(SDL_KEYUP, SDLK_q);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONUP;
    state.handleEvents(click);
    EXPECT_EQ(held(), std::vector<bool>(4, true));
    // An empty name means that no change of screen is asked for.
    EXPECT_EQ(state.getNextState(), "");
}

TEST_F(FieldInput, HFlipsTheOutlinesOnEveryKeyDownOnly) {
    struct Step {
        Uint32 type;
        bool repeat;
        bool shownAfter;
    };
    // Key repeats count as presses: after the second press turns the outlines off, the first
    // repeat turns them on and the next one off again. Releases change nothing.
    const Step steps[] = {
        {SDL_KEYDOWN, false, true}, {SDL_KEYUP, false, true},   {SDL_KEYDOWN, false, false},
        {SDL_KEYDOWN, true, true},  {SDL_KEYDOWN, true, false}, {SDL_KEYUP, false, false},
    };
    ASSERT_FALSE(probe.showHitboxes());
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "event " << ++n);
        send(s.type, SDLK_h, s.repeat);
        EXPECT_EQ(probe.showHitboxes(), s.shownAfter);
    }
    EXPECT_EQ(held(), std::vector<bool>(4, false));
}

TEST_F(FieldInput, EscapeAsksForTheTitleScreen) {
    // The release goes first, to show that only the press asks for the title screen.
    send(SDL_KEYUP, SDLK_ESCAPE);
    EXPECT_EQ(state.getNextState(), "");
    send(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_EQ(state.getNextState(), "main_menu");
    EXPECT_EQ(held(), std::vector<bool>(4, false));
}

TEST_F(FieldInput, HeldKeysMoveThePlayerOnePerStepEachMoveOnItsOwn) {
    struct Case {
        const char* label;
        std::vector<int> held;
        int x, y;   // start
        int x1, y1; // after one step
        int x3, y3; // after three
    };
    // A step is 10 pixels, and W is tried before S and D, A before D. At y 0, W is refused and S
    // leads to 10; from there the two cancel out. S first would have ended at 0. The health box is
    // 105 wide and 40 high, so at (100, 40) it blocks W, while at x 110 the way up is free.
    const Case cases[] = {
        {"W and S in the open cancel out", {0, 2}, 300, 300, 300, 300, 300, 300},
        {"W and S at the top: down once, then put", {0, 2}, 300, 0, 300, 10, 300, 10},
        {"W and S under the box: down once, then put", {0, 2}, 100, 40, 100, 50, 100, 50},
        {"W and S right of the box cancel out", {0, 2}, 110, 40, 110, 40, 110, 40},
        {"W and D go up and right", {0, 3}, 300, 300, 310, 290, 330, 270},
        {"W and D under the box: right first, then up and right",
         {0, 3},
         100,
         40,
         110,
         40,
         130,
         20},
        {"A and D at the left edge: right once, then put", {1, 3}, 0, 200, 10, 200, 10, 200},
        {"A at the left edge stays", {1}, 0, 200, 0, 200, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InGameState field;
        InGameStateProbe p(field);
        p.player().x = c.x;
        p.player().y = c.y;
        releaseAllKeys();
        for (int index : c.held) {
            keys[index] = true;
        }
        // The flags are set before init, so the moves below also show that init leaves them alone.
        field.init();
        field.update();
        EXPECT_EQ(p.player().x, c.x1);
        EXPECT_EQ(p.player().y, c.y1);
        field.update();
        field.update();
        EXPECT_EQ(p.player().x, c.x3);
        EXPECT_EQ(p.player().y, c.y3);
    }
}

// Keys belong to the file, not to a visit: a release that reaches the title
// screen is never seen by the field, and the player goes on moving. The
// game's rule, kept on purpose though it looks like a slip.
TEST_F(FieldInput, AKeyReleasedOnTheTitleScreenIsLostByDesign) {
    // The queue is shared by the whole process, and events left by an earlier test would be
    // handled first.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto field = std::make_shared<InGameState>();
    InGameStateProbe p(*field);
    p.player().x = 300;
    p.player().y = 300;
    StateRegistry states = makeScreens();
    // Swaps in the field that the probe looks into.
    states[screenName::field] = field;
    Canvas canvas;
    FrameLoop loop(states, screenName::field);

    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    auto click = [] {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        return e;
    };

    push(keyEvent(SDL_KEYDOWN, SDLK_w));
    // One pass handles the waiting events and then steps the field once, from 300 to 290.
    loop.runPass(canvas.renderer());
    EXPECT_EQ(p.player().y, 290);

    push(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    loop.runPass(canvas.renderer());
    EXPECT_EQ(loop.current(), states[screenName::title]);
    EXPECT_EQ(p.player().y, 280) << "the field still steps in the pass of Escape";

    push(keyEvent(SDL_KEYUP, SDLK_w));
    loop.runPass(canvas.renderer());
    EXPECT_TRUE(keys[0]) << "the title screen got the release";

    push(click());
    // The switch comes at the end of the pass, so the field takes no step in it.
    loop.runPass(canvas.renderer());
    ASSERT_EQ(loop.current(), field);
    EXPECT_EQ(p.player().y, 280) << "the title screen moved nobody";

    // W's flag is still set from the first press, so two passes move the player from 280 to 260.
    loop.runPass(canvas.renderer());
    loop.runPass(canvas.renderer());
    EXPECT_EQ(p.player().y, 260) << "goes on moving up with no key held";
    EXPECT_EQ(p.player().x, 300);

    // Both events are handled before the step of the same pass, so the flag is already clear when
    // the player would move.
    push(keyEvent(SDL_KEYDOWN, SDLK_w));
    push(keyEvent(SDL_KEYUP, SDLK_w));
    loop.runPass(canvas.renderer());
    loop.runPass(canvas.renderer());
    EXPECT_EQ(p.player().y, 260) << "a press and release on the field stops it";
    EXPECT_TRUE(loop.isRunning());
}

} // namespace
