// Plays one whole game with the program's own screens, frame loop and
// window, on a headless display, for a run under valgrind: title screen, a click,
// three hits on the playing field, the game-over screen, Escape. Exits 0
// only if the game went that whole way.

#include "FrameLoop.h"
#include "InGameStateProbe.h"
#include "platform/GameWindow.h"
#include "states/InGameState.h"
#include "states/ScreenRegistry.h"
#include "timing/FramePacer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <memory>

namespace {

void push(Uint32 type, SDL_Keycode key = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

int fail(const char* what) {
    std::fprintf(stderr, "leak driver: %s\n", what);
    return 2;
}

} // namespace

int main() {
    // valgrind is slow enough without waiting for frames.
    FramePacer::setEnabled(false);
    if (TTF_Init() != 0) {
        return fail(TTF_GetError());
    }
    SDL_Window* window = createGameWindow();
    SDL_Renderer* renderer = window != nullptr ? createGameRenderer(window) : nullptr;
    if (renderer == nullptr) {
        return fail(SDL_GetError());
    }

    int status = 0;
    {
        StateRegistry states = makeScreens();
        InGameStateProbe field(*std::static_pointer_cast<InGameState>(states[screenName::field]));

        FrameLoop loop(states, screenName::title);
        loop.runPass(renderer);
        push(SDL_MOUSEMOTION);
        push(SDL_MOUSEBUTTONDOWN);
        loop.runPass(renderer);
        if (loop.current() != states[screenName::field]) {
            status = fail("the click did not start the game");
        }
        for (int hit = 0; hit < 3 && status == 0; ++hit) {
            field.addOpponentOnPlayer();
            loop.runPass(renderer);
        }
        if (status == 0 && loop.current() != states[screenName::gameOver]) {
            status = fail("three hits did not end the game");
        }
        loop.runPass(renderer);
        push(SDL_KEYDOWN, SDLK_ESCAPE);
        loop.runPass(renderer);
        if (status == 0 && loop.isRunning()) {
            status = fail("Escape did not end the game");
        }
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    TTF_Quit();
    return status;
}
