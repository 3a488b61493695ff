#include "platform/StartupCheck.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

bool runningWithoutDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return true;
    }
    const bool drawsNowhere =
        std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    // The variable, not SDL's hint: the game may set the hint itself to list
    // the drivers worth trying.
    return drawsNowhere && std::getenv("SDL_VIDEODRIVER") == nullptr;
}
