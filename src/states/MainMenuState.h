#pragma once

#include "GameState.h"

#include <SDL.h>

#include <cstdint>

// Remembered across frames and visits of the title screen.
extern int32_t mouseX;
extern int32_t mouseY;
extern int32_t randomR;
extern int32_t randomG;
extern int32_t randomB;
extern int32_t randomSkip;

// The title screen: logo, a prompt that changes colour every 30 frames, and a
// circle in place of the hidden pointer. A click starts the game.
class MainMenuState : public GameState {
public:
    void init() override;
    void handleEvents(SDL_Event& event) override;
    void update() override;
    void render(SDL_Renderer* renderer, double deltaTime) override;
};

// Milliseconds the title screen waits after a frame whose predecessor took
// deltaTime milliseconds: the rest of 16, fraction dropped, never negative
// and never more than 16.
Uint32 titleFrameWait(double deltaTime);
