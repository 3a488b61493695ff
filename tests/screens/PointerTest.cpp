#include "EachScreen.h"

#include "states/ScreenRegistry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each screen sets the system pointer in its init: the title screen hides it
// and draws its own circle instead, every other screen shows it again. Each
// screen starts once from either state, so a screen that left the pointer
// alone would fail.
TEST(ScreenPointer, EachScreensInitHidesOrShowsTheSystemPointer) {
    for (const std::string& name : screenNames()) {
        const int shown = name == screenName::title ? SDL_DISABLE : SDL_ENABLE;
        for (const int before : {SDL_ENABLE, SDL_DISABLE}) {
            SCOPED_TRACE(name + (before == SDL_ENABLE ? ", pointer shown" : ", pointer hidden"));
            SDL_ShowCursor(before);
            if (SDL_ShowCursor(SDL_QUERY) != before) {
                GTEST_SKIP() << "this video driver (" << SDL_GetCurrentVideoDriver()
                             << ") does not keep the pointer's visibility";
            }
            const std::shared_ptr<GameState> screen = makeScreens().at(name);
            screen->init();
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), shown);
            EXPECT_EQ(screen->getNextState(), "") << "init records no request";
        }
    }
}

} // namespace
