#pragma once

#include "GameState.h"

#include <SDL.h>

#include <cstdint>
#include <string>

// Final score in tenths of a second since program start, fixed on entry.
extern int32_t score;

// The game-over screen: "GAME OVER" and the final score; Escape ends the game.
class EndingState : public GameState {
public:
    void init() override;
    void handleEvents(SDL_Event& event) override;
    void update() override;
    void render(SDL_Renderer* renderer, double deltaTime) override;
};

// "Score: " and the digits, as the screen shows it.
std::string scoreLine(int32_t finalScore);
