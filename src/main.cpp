#include "FrameLoop.h"
#include "StartupCheck.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#ifdef __EMSCRIPTEN__
#include "FrameGate.h"
#include "FramePacer.h"

#include <emscripten.h>
#endif

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define KESTRIVAL_UNIX_DESKTOP 1
#endif

#ifdef _WIN32
// Not from a header: the one call of Windows' own that the set-up needs.
extern "C" __declspec(dllimport) int __stdcall SetCurrentDirectoryW(const wchar_t* path);
#endif

namespace {

int failStartup(const char* what, const char* reason) {
    std::fprintf(stderr, "Kestrival: %s: %s\n", what, reason);
    return 1;
}

// The screens outlive the libraries; they hold none of their resources.
StateRegistry makeScreens() {
    StateRegistry states;
    states["main_menu"] = std::make_shared<MainMenuState>();
    states["game"] = std::make_shared<InGameState>();
    states["ending"] = std::make_shared<EndingState>();
    return states;
}

void closeLibraries(SDL_Renderer* renderer, SDL_Window* window) {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    TTF_Quit();
}

#ifdef KESTRIVAL_UNIX_DESKTOP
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
#endif

#ifdef __EMSCRIPTEN__
// In a web page the browser runs the loop: it calls pageFrame once per
// animation frame and must get control back at once, so nothing may wait.
// Animation frames follow the display, so the gate decides which of them
// run a pass; the screens' own waiting is off.
struct PageGame {
    PageGame(SDL_Window* window, SDL_Renderer* renderer)
        : window(window), renderer(renderer), states(makeScreens()), loop(states, "main_menu") {}

    SDL_Window* window;
    SDL_Renderer* renderer;
    StateRegistry states;
    FrameLoop loop;
    FrameGate gate{60};
};

PageGame* page = nullptr;

void preparePage() {
    FramePacer::setEnabled(false);
    // The game takes keys only while its canvas has the focus (a click gives
    // it), so the rest of the page keeps its keyboard.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}

void pageFrame() {
    if (!page->gate.passDue(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency())) {
        return;
    }
    page->loop.runPass(page->renderer);
    if (page->loop.isRunning()) {
        return;
    }
    emscripten_cancel_main_loop();
    closeLibraries(page->renderer, page->window);
    delete page;
    page = nullptr;
    // Ends the program; the page hears of it through Module.onExit.
    std::exit(0);
}
#endif

#ifdef _WIN32
// Windows starts a program in whatever folder its shortcut or command prompt
// names, and the screens read ./res/ beside the exe: the game moves there
// first. SDL gives the folder in UTF-8; Windows takes it in UTF-16, so a
// folder whose name is not ASCII works too.
void enterGameFolder() {
    char* folder = SDL_GetBasePath();
    if (folder == nullptr) {
        std::fprintf(stderr, "Kestrival: cannot find the game's folder: %s\n", SDL_GetError());
        return;
    }
    char* wide = SDL_iconv_string("UTF-16LE", "UTF-8", folder, SDL_strlen(folder) + 1);
    if (wide == nullptr || SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(wide)) == 0) {
        std::fprintf(stderr, "Kestrival: cannot change to the game's folder %s\n", folder);
    }
    SDL_free(wide);
    SDL_free(folder);
}

// The window class takes the exe's icon group (kestrival.rc), so the title
// bar, the taskbar and Alt+Tab show what Explorer shows. Only the large icon
// is named: SDL would load a named small one at the large size, and without
// it Windows takes the group's own 16-pixel drawing for the small one.
void prepareWindows() {
    enterGameFolder();
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, KESTRIVAL_ICON_RESOURCE);
}
#endif

} // namespace

int main(int /*argc*/, char* /*argv*/[]) {
#ifdef KESTRIVAL_UNIX_DESKTOP
    nameWindowAfterMenuEntry();
    skipWaylandWithoutSession();
#endif
#ifdef __EMSCRIPTEN__
    preparePage();
#endif
#ifdef _WIN32
    prepareWindows();
#endif
    if (TTF_Init() != 0) {
        return failStartup("cannot start the font library", TTF_GetError());
    }

    SDL_Window* window = SDL_CreateWindow("Kestrival", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 700, 500, SDL_WINDOW_SHOWN);
    if (window == nullptr || runningWithoutDisplay()) {
        // Names the driver rather than guessing why: the display may be unset
        // or set and out of reach.
        const char* driver = window == nullptr ? nullptr : SDL_GetCurrentVideoDriver();
        const std::string noDisplay = std::string("no display found (SDL fell back to its \"") +
                                      (driver != nullptr ? driver : "unknown") + "\" video driver)";
        const int status = failStartup("cannot open the window",
                                       window == nullptr ? SDL_GetError() : noDisplay.c_str());
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        TTF_Quit();
        return status;
    }

    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        const int status = failStartup("cannot create the renderer", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        TTF_Quit();
        return status;
    }

#ifdef __EMSCRIPTEN__
    page = new PageGame(window, renderer);
    // Hands the loop to the browser and leaves main for good.
    emscripten_set_main_loop(pageFrame, 0, 1);
    return 0;
#else
    StateRegistry states = makeScreens();
    {
        FrameLoop loop(states, "main_menu");
        loop.run(renderer);
    }

    closeLibraries(renderer, window);
    return 0;
#endif
}

#ifdef _WIN32
// The graphical entry point on Windows; SDL's header has renamed main above
// to SDL_main. The instance, command line and show flag are not used.
struct HINSTANCE__;
extern "C" int __stdcall WinMain(HINSTANCE__* /*instance*/, HINSTANCE__* /*previous*/,
                                 char* /*commandLine*/, int /*showCommand*/) {
    return SDL_main(0, nullptr);
}
#endif
