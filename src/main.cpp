#include "ErrorLine.h"
#include "FrameLoop.h"
#include "platform/GameWindow.h"
#include "platform/MainLoop.h"
#include "platform/PlatformSetup.h"
#include "platform/StartupCheck.h"
#include "states/ScreenRegistry.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

namespace {

// What the loop needs from start to end. On the heap: in a web page the loop
// goes on after main has returned.
struct Game {
    Game(SDL_Window* window, SDL_Renderer* renderer)
        : window(window), renderer(renderer), states(makeScreens()),
          loop(states, screenName::title) {}

    SDL_Window* window;
    SDL_Renderer* renderer;
    StateRegistry states;
    FrameLoop loop;
};

// The one way out once the libraries are up; window and renderer may be null.
void closeLibraries(SDL_Renderer* renderer, SDL_Window* window) {
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
    TTF_Quit();
}

int failStartup(const char* what, const char* reason, SDL_Renderer* renderer, SDL_Window* window) {
    printErrorLine(std::string(what) + ": " + reason);
    closeLibraries(renderer, window);
    return 1;
}

} // namespace

int main(int /*argc*/, char* /*argv*/[]) {
    preparePlatform();
    if (TTF_Init() != 0) {
        printErrorLine(std::string("cannot start the font library: ") + TTF_GetError());
        return 1;
    }

    SDL_Window* window = createGameWindow();
    if (window == nullptr) {
        return failStartup("cannot open the window", SDL_GetError(), nullptr, nullptr);
    }
    if (runningWithoutDisplay()) {
        // Names the driver rather than guessing why: the display may be unset
        // or set and out of reach.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string noDisplay = std::string("no display found (SDL fell back to its \"") +
                                      (driver != nullptr ? driver : "unknown") + "\" video driver)";
        return failStartup("cannot open the window", noDisplay.c_str(), nullptr, window);
    }

    SDL_Renderer* renderer = createGameRenderer(window);
    if (renderer == nullptr) {
        return failStartup("cannot create the renderer", SDL_GetError(), nullptr, window);
    }

    auto* game = new Game(window, renderer);
    runMainLoop(
        [game] {
            game->loop.runPass(game->renderer);
            return game->loop.isRunning();
        },
        [game] {
            closeLibraries(game->renderer, game->window);
            // The screens last, after the libraries.
            delete game;
        });
    return 0;
}
