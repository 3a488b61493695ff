/*
 * Steps each axis separately; with step 5 and target 7, 5 becomes 10, then 5.
 */
#include "Opponent.h"

void Opponent::move(int32_t timeMultiplier) {
    if (x < targetX) {
        x += timeMultiplier;
    }
    if (x > targetX) {
        x -= timeMultiplier;
    }
    if (y < targetY) {
        y += timeMultiplier;
    }
    if (y > targetY) {
        y -= timeMultiplier;
    }
}
