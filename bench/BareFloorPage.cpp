// kestrival_bare_floor: the floor frame (FloorFrame.h) on a bare page, a
// canvas alone with nothing drawn around it: each pass a clear, one opaque
// 700x500 copy and the present, 60 passes a second through the game's frame
// gate, and nothing else. The game's page measured against it shows what the
// page around the canvas costs a frame. Built for the browser only.
#include "FloorFrame.h"
#include "FrameGate.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

namespace {

SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;
FrameGate gate{60};

void pageFrame() {
    if (gate.passDue(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency())) {
        floorframe::draw(renderer, picture);
    }
}

} // namespace

int main(int /*argc*/, char* /*argv*/[]) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "kestrival_bare_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 700, 500, 0);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    picture = renderer ? floorframe::makePicture(renderer, false) : nullptr;
    if (picture == nullptr) {
        std::fprintf(stderr, "kestrival_bare_floor: %s\n", SDL_GetError());
        return 1;
    }
    // The runtime keeps the window, renderer and picture for the page's life.
    emscripten_set_main_loop(pageFrame, 0, 1);
    return 0;
}
