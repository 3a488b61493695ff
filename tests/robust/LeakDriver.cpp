// Plays one whole game with the program's own screens and frame loop, on a
// real (headless) window, for a run under valgrind: title screen, a click,
// three hits on the playing field, the game-over screen, Escape. Exits 0
// only if the game went that whole way.

#include "FrameLoop.h"
#include "InGameStateProbe.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"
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
    SDL_Window* window = SDL_CreateWindow("Kestrival", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 700, 500, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (renderer == nullptr) {
        return fail(SDL_GetError());
    }

    int status = 0;
    {
        StateRegistry states;
        states["main_menu"] = std::make_shared<MainMenuState>();
        states["game"] = std::make_shared<InGameState>();
        states["ending"] = std::make_shared<EndingState>();
        InGameStateProbe field(*std::static_pointer_cast<InGameState>(states["game"]));

        FrameLoop loop(states, "main_menu");
        loop.runPass(renderer);
        push(SDL_MOUSEMOTION);
        push(SDL_MOUSEBUTTONDOWN);
        loop.runPass(renderer);
        if (loop.current() != states["game"]) {
            status = fail("the click did not start the game");
        }
        for (int hit = 0; hit < 3 && status == 0; ++hit) {
            field.addOpponentOnPlayer();
            loop.runPass(renderer);
        }
        if (status == 0 && loop.current() != states["ending"]) {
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
