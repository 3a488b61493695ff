#include "FrameLoop.h"
#include "GameWindow.h"
#include "StartupCheck.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#ifdef __EMSCRIPTEN__
#include "FrameGate.h"
#include "FramePacer.h"

#include <emscripten.h>
#endif

namespace {

int failStartup(const char* what, const char* reason) {
    std::fprintf(stderr, "Kestrival: %s: %s\n", what, reason);
    return 1;
}

// The screens outlive the libraries; they hold none of their resources.
StateRegistry makeScreens() {
    StateRegistry states;
    states["main_menu"] = std::make_shared<MainMenuState>();
    states["game"] = std::make_shared<InGameState>();
    states["ending"] = std::make_shared<EndingState>();
    return states;
}

void closeLibraries(SDL_Renderer* renderer, SDL_Window* window) {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    TTF_Quit();
}

#ifdef __EMSCRIPTEN__
// In a web page the browser runs the loop: it calls pageFrame once per
// animation frame and must get control back at once, so nothing may wait.
// Animation frames follow the display, so the gate decides which of them
// run a pass; the screens' own waiting is off.
struct PageGame {
    PageGame(SDL_Window* window, SDL_Renderer* renderer)
        : window(window), renderer(renderer), states(makeScreens()), loop(states, "main_menu") {}

    SDL_Window* window;
    SDL_Renderer* renderer;
    StateRegistry states;
    FrameLoop loop;
    FrameGate gate{60};
};

PageGame* page = nullptr;

void preparePage() {
    FramePacer::setEnabled(false);
    // The game takes keys only while its canvas has the focus (a click gives
    // it), so the rest of the page keeps its keyboard.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}

void pageFrame() {
    if (!page->gate.passDue(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency())) {
        return;
    }
    page->loop.runPass(page->renderer);
    if (page->loop.isRunning()) {
        return;
    }
    emscripten_cancel_main_loop();
    closeLibraries(page->renderer, page->window);
    delete page;
    page = nullptr;
    // Ends the program; the page hears of it through Module.onExit.
    std::exit(0);
}
#endif

} // namespace

int main(int /*argc*/, char* /*argv*/[]) {
#ifdef __EMSCRIPTEN__
    preparePage();
#endif
    if (TTF_Init() != 0) {
        return failStartup("cannot start the font library", TTF_GetError());
    }

    SDL_Window* window = createGameWindow();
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

    SDL_Renderer* renderer = createGameRenderer(window);
    if (renderer == nullptr) {
        const int status = failStartup("cannot create the renderer", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        TTF_Quit();
        return status;
    }

#ifdef __EMSCRIPTEN__
    page = new PageGame(window, renderer);
    // Hands the loop to the browser and leaves main for good.
    emscripten_set_main_loop(pageFrame, 0, 1);
    return 0;
#else
    StateRegistry states = makeScreens();
    {
        FrameLoop loop(states, "main_menu");
        loop.run(renderer);
    }

    closeLibraries(renderer, window);
    return 0;
#endif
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
