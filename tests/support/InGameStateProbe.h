#pragma once

#include "states/InGameState.h"

// Reaches into a playing field so a test can set up a position and check
// what the rules made of it.
class InGameStateProbe {
public:
    explicit InGameStateProbe(InGameState& state) : state(state) {}

    Player& player() { return state.player; }
    std::vector<Opponent>& opponents() { return state.opponents; }
    std::vector<Item>& items() { return state.items; }
    std::time_t& startTime() { return state.startTime; }
    bool& showHitboxes() { return state.showHitboxes; }
    void renderPlayer(SDL_Renderer* renderer, SDL_Texture* texture, Player p) {
        state.renderPlayer(renderer, texture, p);
    }

private:
    InGameState& state;
};
