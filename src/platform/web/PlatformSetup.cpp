#include "platform/PlatformSetup.h"
#include "timing/FramePacer.h"

#include <SDL.h>

void preparePlatform() {
    // The browser paces the passes (MainLoop.cpp); a wait would only block it.
    FramePacer::setEnabled(false);
    // The game takes keys only while its canvas has the focus (a click gives
    // it), so the rest of the page keeps its keyboard.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}
