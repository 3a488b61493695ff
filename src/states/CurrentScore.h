#pragma once

#include <SDL.h>

#include <cstdint>

// The score as it stands now: tenths of a second since SDL started with the
// window, so the time on the title screen counts too. The field shows it
// live; the game-over screen fixes it once.
inline int32_t currentScore() {
    return static_cast<int32_t>(SDL_GetTicks() / 100);
}
