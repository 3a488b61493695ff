/*
 * Detects SDL having no video driver, or running on an invisible one that no hint asked for.
 */
#include "StartupCheck.h"

#include <SDL.h>

#include <cstring>

bool runningWithoutDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return true;
    }
    const bool drawsNowhere =
        std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return drawsNowhere && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr;
}
