#include "Player.h"

namespace {

// The sprite stays wholly inside the 700 by 500 field...
constexpr int32_t maxX = 700 - 80;
constexpr int32_t maxY = 500 - 96;
// ...and out of the 105 by 40 health box at the top left.
constexpr int32_t healthBoxW = 105;
constexpr int32_t healthBoxH = 40;

bool inHealthBox(int32_t x, int32_t y) {
    return x < healthBoxW && y < healthBoxH;
}

} // namespace

void Player::moveX(int32_t dx) {
    const int32_t newX = x + dx;
    if (newX < 0 || newX > maxX || inHealthBox(newX, y)) {
        return;
    }
    x = newX;
}

void Player::moveY(int32_t dy) {
    const int32_t newY = y + dy;
    if (newY < 0 || newY > maxY || inHealthBox(x, newY)) {
        return;
    }
    y = newY;
}
