#pragma once

#include "states/InGameState.h"

// An opponent at (x, y) on its way to (targetX, targetY).
inline Opponent opponentHeading(int32_t x, int32_t y, int32_t targetX, int32_t targetY) {
    Opponent o;
    o.x = x;
    o.y = y;
    o.targetX = targetX;
    o.targetY = targetY;
    return o;
}

// An opponent at (x, y) heading far off the field, so no arrival removes it
// while a test looks: only a hit can.
inline Opponent opponentHeadingOff(int32_t x, int32_t y) {
    return opponentHeading(x, y, 2000, 2000);
}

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
    // An opponent on the player's sprite: the next step's collision test hits.
    void addOpponentOnPlayer() {
        state.opponents.push_back(opponentHeadingOff(state.player.x, state.player.y));
    }
    void renderPlayer(SDL_Renderer* renderer, SDL_Texture* texture, Player p) {
        state.renderPlayer(renderer, texture, p);
    }

private:
    InGameState& state;
};
