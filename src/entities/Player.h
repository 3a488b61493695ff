#pragma once

#include <cstdint>

// The figure the user steers. x and y are the top-left corner of its
// 80 by 96 sprite.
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
