#pragma once

#include "Canvas.h"
#include "entities/Opponent.h"
#include "states/InGameState.h"

#include <SDL.h>

#include <vector>

// What a screenshot of one screen shows, as far as a test can know it: the
// rest is found in the picture (the pointer, the opponents, a heart).
struct TitleState {
    SDL_Point mouse{-100, -100}; // off the window: no circle
    SDL_Color prompt{255, 255, 255, 255};
};

struct FieldState {
    int32_t playerX = 40;
    int32_t playerY = 40;
    uint32_t health = 3;
    bool hitboxes = false;
    std::vector<Opponent> opponents;
    std::vector<Item> items;
};

// Each frame drawn by the game's own screen into the canvas, from the res/
// of the working folder.
void drawTitle(Canvas& canvas, const TitleState& state);
void drawField(Canvas& canvas, const FieldState& state);
void drawEnding(Canvas& canvas, int32_t finalScore);
