#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each screen sets the system pointer in its init: the title screen hides it
// and draws its own circle instead, the field and the game-over screen show
// it again. Each starts from the opposite, so a screen that left the pointer
// alone would fail.
TEST(ScreenPointer, EachScreensInitHidesOrShowsTheSystemPointer) {
    struct Case {
        const char* screen;
        std::shared_ptr<GameState> (*make)();
        int shown;
    };
    const std::vector<Case> cases = {
        {"title", [] { return std::shared_ptr<GameState>(std::make_shared<MainMenuState>()); },
         SDL_DISABLE},
        {"field", [] { return std::shared_ptr<GameState>(std::make_shared<InGameState>()); },
         SDL_ENABLE},
        {"game over", [] { return std::shared_ptr<GameState>(std::make_shared<EndingState>()); },
         SDL_ENABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const int before = c.shown == SDL_ENABLE ? SDL_DISABLE : SDL_ENABLE;
        SDL_ShowCursor(before);
        if (SDL_ShowCursor(SDL_QUERY) != before) {
            GTEST_SKIP() << "this video driver (" << SDL_GetCurrentVideoDriver()
                         << ") does not keep the pointer's visibility";
        }
        const std::shared_ptr<GameState> screen = c.make();
        screen->init();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.shown);
        EXPECT_EQ(screen->getNextState(), "") << "init records no request";
    }
}

} // namespace
