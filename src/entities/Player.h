#pragma once

#include "PictureTable.h"

#include <cstdint>

// A figure's sprite, the player's and the opponents' alike.
constexpr int32_t spriteW = pictures::player.width;
constexpr int32_t spriteH = pictures::player.height;
static_assert(pictures::opponent.width == spriteW && pictures::opponent.height == spriteH,
              "the opponents move and collide as the player does");

// The health box at the top left of the field: the heads-up display fills
// it, and the player's moves keep the sprite out of it.
constexpr int32_t healthBoxW = 105;
constexpr int32_t healthBoxH = 40;

// The figure the user steers. x and y are the top-left corner of its sprite.
class Player {
public:
    int32_t x = 40;
    int32_t y = 40;
    uint32_t health = 3;

    // Each move is refused whole when it would leave the field or enter the
    // health box in the top-left corner; there is no partial move.
    void moveX(int32_t dx);
    void moveY(int32_t dy);
};
