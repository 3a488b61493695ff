#include "FrameLoop.h"
#include "StartupCheck.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

int failStartup(const char* what, const char* reason) {
    std::fprintf(stderr, "Kestrival: %s: %s\n", what, reason);
    return 1;
}

} // namespace

int main(int /*argc*/, char* /*argv*/[]) {
    if (TTF_Init() != 0) {
        return failStartup("cannot start the font library", TTF_GetError());
    }

    SDL_Window* window = SDL_CreateWindow("Kestrival", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 700, 500, SDL_WINDOW_SHOWN);
    if (window == nullptr || runningWithoutDisplay()) {
        // Names the driver rather than guessing why: the display may be unset
        // or set and out of reach.
        const char* driver = window == nullptr ? nullptr : SDL_GetCurrentVideoDriver();
        const std::string noDisplay = std::string("no display found (SDL fell back to its \"") +
                                      (driver != nullptr ? driver : "unknown") + "\" video driver)";
        const int status = failStartup("cannot open the window",
                                       window == nullptr ? SDL_GetError() : noDisplay.c_str());
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        TTF_Quit();
        return status;
    }

    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        const int status = failStartup("cannot create the renderer", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        TTF_Quit();
        return status;
    }

    // The screens outlive the libraries; they hold none of their resources.
    StateRegistry states;
    states["main_menu"] = std::make_shared<MainMenuState>();
    states["game"] = std::make_shared<InGameState>();
    states["ending"] = std::make_shared<EndingState>();

    {
        FrameLoop loop(states, "main_menu");
        loop.run(renderer);
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    TTF_Quit();
    return 0;
}

#ifdef _WIN32
// The graphical entry point on Windows; SDL's header has renamed main above
// to SDL_main. The instance, command line and show flag are not used.
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__* /*instance*/, HINSTANCE__* /*previous*/,
                                 char* /*commandLine*/, int /*showCommand*/) {
    return SDL_main(0, nullptr);
}
#endif
