#pragma once

#include <SDL.h>

// The game's window and renderer, made in one place so that the programs
// that measure the game draw through exactly what the player's game does.

constexpr int gameWindowW = 700;
constexpr int gameWindowH = 500;

// The 700x500 window, centred; null when SDL cannot make it (SDL_GetError).
SDL_Window* createGameWindow();

// The software renderer on that window; null when it cannot be made.
SDL_Renderer* createGameRenderer(SDL_Window* window);
