// kestrival_bare_floor: the floor frame (FloorFrame.h) on a bare page, a
// canvas alone with nothing drawn around it: each pass a clear, one opaque
// 700x500 copy and the present, 60 passes a second through the page's main
// loop and its frame gate, as the game's, and nothing else (no events taken).
// The game's page measured against it shows what the page around the canvas
// costs a frame. Built for the browser only.
#include "FloorFrame.h"
#include "platform/GameWindow.h"
#include "platform/MainLoop.h"
#include "platform/PlatformSetup.h"

#include <SDL.h>

#include <cstdio>

int main(int /*argc*/, char* /*argv*/[]) {
    preparePlatform();
    SDL_Window* window = createGameWindow();
    SDL_Renderer* renderer = window ? createGameRenderer(window) : nullptr;
    SDL_Texture* picture = renderer ? floorframe::makePicture(renderer, false) : nullptr;
    if (picture == nullptr) {
        std::fprintf(stderr, "kestrival_bare_floor: %s\n", SDL_GetError());
        return 1;
    }
    // The runtime keeps the window, renderer and picture for the page's life.
    runMainLoop(
        [renderer, picture] {
            floorframe::draw(renderer, picture);
            return true;
        },
        [] {});
    return 0;
}
