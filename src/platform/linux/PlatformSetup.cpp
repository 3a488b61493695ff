#include "platform/PlatformSetup.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace {

// Docks and task bars find the window's menu entry, and so its icon, by the
// name the window gives: the Wayland app_id, the X11 WM_CLASS. SDL takes both
// from this variable (Wayland only when SDL_VIDEO_WAYLAND_WMCLASS is unset),
// else from the program's file name. A value the player set is kept.
void nameWindowAfterMenuEntry() {
    setenv("SDL_VIDEO_X11_WMCLASS", KESTRIVAL_APP_ID, 0);
}

// With no compositor named and no session folder to look for one in, a
// Wayland connection cannot succeed, and libwayland says so on stderr before
// the game can say that there is no display. SDL is then offered its other
// video drivers, in its own order, unless the player chose one.
void skipWaylandWithoutSession() {
    const bool waylandReachable = std::getenv("WAYLAND_DISPLAY") != nullptr ||
                                  std::getenv("WAYLAND_SOCKET") != nullptr ||
                                  std::getenv("XDG_RUNTIME_DIR") != nullptr;
    if (waylandReachable || std::getenv("SDL_VIDEODRIVER") != nullptr) {
        return;
    }
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (driver != "wayland") {
            others += (others.empty() ? "" : ",") + driver;
        }
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

} // namespace

void preparePlatform() {
    nameWindowAfterMenuEntry();
    skipWaylandWithoutSession();
}
