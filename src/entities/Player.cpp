#include "Player.h"

#include "WindowSize.h"

namespace {

// The sprite stays wholly inside the field, which is the whole window...
constexpr int32_t maxX = windowW - spriteW;
constexpr int32_t maxY = windowH - spriteH;
// ...and out of the health box at the top left.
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
