#pragma once

#include "Player.h"

// A figure that crosses the field towards (targetX, targetY).
class Opponent : public Player {
public:
    int32_t targetX = 0;
    int32_t targetY = 0;

    // One step of timeMultiplier pixels towards the target on each axis. A step
    // that would pass the target is taken back, so a coordinate whose distance
    // is not a multiple of the step comes to rest just short of it.
    void move(int32_t timeMultiplier);
};
