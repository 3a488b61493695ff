#pragma once

#include "InGameStateProbe.h"

#include <string>

// What the rules promise about the field at every moment: the player on the
// field and out of the health box, one to three lives, and no more than one
// heart lying about. Returns the first rule broken, or "" when all hold, so
// both the gtest programs and the fuzz target (which has no gtest) can use it.
inline std::string brokenFieldRule(InGameStateProbe& probe) {
    const Player& player = probe.player();
    const std::string at = std::to_string(player.x) + "," + std::to_string(player.y);
    if (!(player.x >= 0 && player.x <= 620 && player.y >= 0 && player.y <= 404)) {
        return "player off the field at " + at;
    }
    if (player.x < 105 && player.y < 40) {
        return "player in the health box at " + at;
    }
    if (!(player.health >= 1 && player.health <= 3)) {
        return "health " + std::to_string(player.health);
    }
    int hearts = 0;
    for (const Item& item : probe.items()) {
        if (item.type != Type::HEALTH) {
            return "an item of type " + std::to_string(static_cast<int>(item.type)) +
                   ", but the game only makes hearts";
        }
        ++hearts;
    }
    if (hearts > 1) {
        return std::to_string(hearts) + " hearts on the field";
    }
    return "";
}
