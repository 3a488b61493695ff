/*
 * Sets up the process that the benchmark programs measure in, and supplies what they draw and the
 * memory figures they read. prepareProcess has to run before a GameWindow is constructed, because
 * SDL reads the driver variables when it starts up and the assets are found relative to the
 * working folder. Screens and parked opponents are then built on request, the screens reading
 * their scene from the game's global variables. A failed set-up step ends the process, so no
 * figure comes from a half-prepared run.
 */
#include "BenchSupport.h"

#include "WindowSize.h"
#include "assets/Assets.h"
#include "platform/GameWindow.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"
#include "states/ScreenRegistry.h"

#include "../tests/support/EachScreen.h"

#include <SDL_ttf.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

namespace {

// The field is the whole window.
constexpr int fieldW = windowW;
constexpr int fieldH = windowH;

// std::exit does not unwind the stack, so a GameWindow that fails halfway through its constructor
// never reaches its destructor.
[[noreturn]] void fail(const std::string& what, const char* reason) {
    std::fprintf(stderr, "bench: %s: %s\n", what.c_str(), reason);
    std::exit(2);
}

// Strict comparisons: a sprite that only touches an edge is out of view. At x = -80 with a width
// of 80 its right side is 0, which is not visible.
bool visible(const Opponent& o) {
    return o.x < fieldW && o.x + spriteW > 0 && o.y < fieldH && o.y + spriteH > 0;
}

} // namespace

// The registry is local, so the returned pointer is what keeps the screen alive. An unknown name
// returns before the globals are changed.
std::shared_ptr<GameState> screenToDraw(const std::string& name) {
    StateRegistry screens = makeScreens();
    const auto found = screens.find(name);
    if (found == screens.end()) {
        return nullptr;
    }
    mouseX = 350;
    mouseY = 420;
    score = 1234;
    return found->second;
}

std::string screenChoices() {
    std::string choices;
    for (const std::string& name : screenNames()) {
        choices += (choices.empty() ? "" : "|") + name;
    }
    return choices;
}

void prepareProcess() {
    // The figures are of the drawing alone, never of a display server.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The font stands for all of res/: when it can be read from the current folder, no move is
    // made.
    if (access(fontPath, R_OK) != 0 && chdir(KESTRIVAL_ASSET_PARENT) != 0) {
        fail("cannot enter the folder of res/", KESTRIVAL_ASSET_PARENT);
    }
    if (access(fontPath, R_OK) != 0) {
        fail(std::string("no ") + fontPath + " here or in", KESTRIVAL_ASSET_PARENT);
    }
}

GameWindow::GameWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fail("SDL_Init", SDL_GetError());
    }
    if (TTF_Init() != 0) {
        fail("TTF_Init", TTF_GetError());
    }
    window_ = createGameWindow();
    if (window_ == nullptr) {
        fail("SDL_CreateWindow", SDL_GetError());
    }
    renderer_ = createGameRenderer(window_);
    if (renderer_ == nullptr) {
        fail("SDL_CreateRenderer", SDL_GetError());
    }
}

GameWindow::~GameWindow() {
    // Reverse order of creation: the renderer goes before its window, and both before SDL_Quit.
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    TTF_Quit();
    SDL_Quit();
}

// Example: i = 5 takes case 1, with x = 185, y = -97 and a target of -96. A negative count would
// turn into a huge size in reserve.
std::vector<Opponent> parkedOpponents(int count) {
    std::vector<Opponent> parked;
    parked.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Opponent o;
        // Spread along the edge so the copies are not all of one place.
        const int32_t along = (i * 37) % fieldW;
        const int32_t across = (i * 53) % fieldH;
        switch (i % 4) {
        case 0: // came from the top: rests 2 short of 596
            o.x = o.targetX = along;
            o.y = fieldH + spriteH - 2;
            o.targetY = fieldH + spriteH;
            break;
        case 1: // came from the bottom: rests 1 short of -96
            o.x = o.targetX = along;
            o.y = -spriteH - 1;
            o.targetY = -spriteH;
            break;
        case 2: // came from the left: rests 2 short of 780
            o.x = fieldW + spriteW - 2;
            o.targetX = fieldW + spriteW;
            o.y = o.targetY = across;
            break;
        default: // came from the right: on -80, but 1 short on y
            o.x = o.targetX = -spriteW;
            o.targetY = across;
            o.y = across - 1;
            break;
        }
        // The step is tried on a copy, so the opponent handed out keeps its starting place.
        Opponent moved = o;
        moved.move(opponentStep);
        const bool stays = moved.x == o.x && moved.y == o.y;
        // Both axes must match to count as arrived, which is why the default case may sit exactly
        // on its x target.
        const bool onTarget = o.x == o.targetX && o.y == o.targetY;
        if (!stays || onTarget || visible(o)) {
            fail("a parked opponent is not parked", "the movement rules have changed");
        }
        parked.push_back(o);
    }
    return parked;
}

// Returns -1 when the file cannot be opened or has no VmRSS line.
long residentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            // strtol skips the padding and stops at the unit, so "VmRSS:   5124 kB" gives 5124.
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

std::size_t heapInUse() {
    // Large blocks are mapped apart from the arena; a big array lands there.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace bench
