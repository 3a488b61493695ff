/*
 * Makes the window first and then a software renderer on it, handing both to the caller to
 * destroy.
 */
#include "platform/GameWindow.h"

SDL_Window* createGameWindow() {
    return SDL_CreateWindow("Kestrival", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW,
                            windowH, SDL_WINDOW_SHOWN);
}

SDL_Renderer* createGameRenderer(SDL_Window* window) {
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}
