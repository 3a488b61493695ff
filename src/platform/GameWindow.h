#pragma once

#include "WindowSize.h"

#include <SDL.h>

// The game's window and renderer, made in one place so that the programs
// that measure the game draw through exactly what the player's game does.

// The window, windowW by windowH and centred; null when SDL cannot make it
// (SDL_GetError).
SDL_Window* createGameWindow();

// The software renderer on that window; null when it cannot be made.
SDL_Renderer* createGameRenderer(SDL_Window* window);
