// kestrival_floor: the floor frame (FloorFrame.h) shown the way the game
// shows its screens: the game's window and renderer, the events taken every
// pass, 60 passes a second paced as the screens pace them (natively and on
// Windows the screens' own wait, in a web page the browser's animation
// frames through the game's frame gate). What it costs a second is what the
// platform itself asks for a frame, to measure the game's screens against.
//
//   kestrival_floor              runs until its window is closed or Escape
//   kestrival_floor --frames N   draws N frames without waiting, then ends
//                                (for instruction counts; natively only)
#include "FloorFrame.h"
#include "platform/GameWindow.h"
#include "platform/MainLoop.h"
#include "platform/PlatformSetup.h"
#include "platform/StartupCheck.h"
#include "timing/FramePacer.h"
#include "timing/FrameRate.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Floor {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;
    FramePacer pacer{gameFrameRate};
    bool running = true;
};

int fail(const char* what, const char* reason) {
    std::fprintf(stderr, "kestrival_floor: %s: %s\n", what, reason);
    return 1;
}

void close(Floor& floor) {
    SDL_DestroyTexture(floor.picture);
    SDL_DestroyRenderer(floor.renderer);
    SDL_DestroyWindow(floor.window);
    SDL_Quit();
}

// One pass as the game's loop makes it: every waiting event taken, the
// frame drawn and presented, then the wait until the next one is due.
void runPass(Floor& floor) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
            floor.running = false;
        }
    }
    floorframe::draw(floor.renderer, floor.picture);
    floor.pacer.waitForNextFrame();
}

} // namespace

int main(int argc, char* argv[]) {
    long frames = -1;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        frames = std::strtol(argv[2], nullptr, 10);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: kestrival_floor [--frames N]\n");
        return 2;
    }
    // The same set-up as the game's: in a web page the browser paces the passes.
    preparePlatform();
    // On the heap: in a web page the loop goes on after main has returned.
    auto* floor = new Floor;
    floor->window = createGameWindow();
    if (floor->window == nullptr) {
        return fail("cannot open the window", SDL_GetError());
    }
    if (frames < 0 && runningWithoutDisplay()) {
        close(*floor);
        return fail("cannot open the window", "no display found");
    }
    floor->renderer = createGameRenderer(floor->window);
    if (floor->renderer == nullptr) {
        const int status = fail("cannot create the renderer", SDL_GetError());
        close(*floor);
        return status;
    }
    floor->picture = floorframe::makePicture(floor->renderer, false);
    if (floor->picture == nullptr) {
        const int status = fail("cannot make the picture", SDL_GetError());
        close(*floor);
        return status;
    }

    if (frames >= 0) {
        FramePacer::setEnabled(false);
    }
    auto drawn = std::make_shared<long>(0);
    const auto goesOn = [floor, frames, drawn] {
        return floor->running && (frames < 0 || *drawn < frames);
    };
    runMainLoop(
        [goesOn, floor, drawn] {
            if (goesOn()) {
                runPass(*floor);
                ++*drawn;
            }
            return goesOn();
        },
        [floor] {
            close(*floor);
            delete floor;
        });
    return 0;
}
