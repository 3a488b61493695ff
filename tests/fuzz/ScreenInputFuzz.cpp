// Turns libFuzzer's bytes into the event streams a screen can receive: the
// first bytes pick one of the registry's screens and seed the game's
// generator, the rest are a program of events, updates and frames. After
// every call the rules of the screen are checked; a broken one aborts, so
// the fuzzer keeps the input.

#include "Canvas.h"
#include "EachScreen.h"
#include "FieldRules.h"
#include "InGameStateProbe.h"
#include "UnreadEvents.h"

// The screens' globals, which each input starts afresh.
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"
#include "states/ScreenRegistry.h"
#include "timing/FramePacer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Bounds one input's work, so no input takes seconds and the field's list of
// parked opponents cannot grow past a few hundred.
constexpr int maxSteps = 2000;
// Each frame loads the textures and the font from disk; a few per input show
// whether drawing copes with the state the events made without costing most
// of the time.
constexpr int maxFrames = 4;

std::unique_ptr<Canvas> canvas;

// The heart timer reads this clock; the input moves it on.
std::time_t fakeNow = 0;
std::time_t fakeClock() {
    return fakeNow;
}

[[noreturn]] void fail(const char* screen, const char* step, int index, const std::string& what) {
    std::fprintf(stderr, "Kestrival fuzz: %s screen, step %d (%s): %s\n", screen, index, step,
                 what.c_str());
    std::abort();
}

// The folder holding res/: named by KESTRIVAL_FUZZ_RES_DIR, or the nearest of
// the binary's folder and its parents that has one (the build folder).
std::string findResourceFolder() {
    if (const char* named = std::getenv("KESTRIVAL_FUZZ_RES_DIR")) {
        return named;
    }
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    std::string folder(path, static_cast<size_t>(length));
    while (!folder.empty()) {
        folder.erase(folder.find_last_of('/'));
        if (access((folder + "/res/font.ttf").c_str(), R_OK) == 0) {
            return folder.empty() ? "/" : folder;
        }
    }
    return ".";
}

// The keys the screens act on, and near-misses (shift, upper case, arrows);
// anything else comes as a full 32-bit code.
const SDL_Keycode meaningfulKeys[] = {SDLK_ESCAPE, SDLK_w,      SDLK_a,      SDLK_s, SDLK_d, SDLK_h,
                                      SDLK_UP,     SDLK_RETURN, SDLK_LSHIFT, 'W',    'H'};

// Event kinds the screens read; the kinds after them are the unread ones,
// and the last slot takes a type straight from the bytes.
const Uint32 readEventTypes[] = {SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN,
                                 SDL_MOUSEBUTTONUP};
constexpr size_t readTypeCount = sizeof readEventTypes / sizeof readEventTypes[0];
constexpr size_t typeCount = readTypeCount + unreadEventTypeCount;

SDL_Event makeEvent(FuzzedDataProvider& bytes) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    const size_t kind = bytes.ConsumeIntegralInRange<size_t>(0, typeCount);
    if (kind == typeCount) {
        // Noise in every field, type included: what a broken driver could send.
        bytes.ConsumeData(&event, sizeof event);
        return event;
    }
    event.type =
        kind < readTypeCount ? readEventTypes[kind] : unreadEventTypes[kind - readTypeCount];
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.key.keysym.sym = bytes.ConsumeBool()
                                   ? meaningfulKeys[bytes.ConsumeIntegralInRange<size_t>(
                                         0, sizeof meaningfulKeys / sizeof meaningfulKeys[0] - 1)]
                                   : bytes.ConsumeIntegral<SDL_Keycode>();
        event.key.repeat = bytes.ConsumeIntegral<Uint8>();
        event.key.state = event.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        break;
    case SDL_MOUSEMOTION:
        event.motion.x = bytes.ConsumeIntegral<Sint32>();
        event.motion.y = bytes.ConsumeIntegral<Sint32>();
        event.motion.xrel = bytes.ConsumeIntegral<Sint32>();
        event.motion.yrel = bytes.ConsumeIntegral<Sint32>();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.button.button = bytes.ConsumeIntegral<Uint8>();
        event.button.x = bytes.ConsumeIntegral<Sint32>();
        event.button.y = bytes.ConsumeIntegral<Sint32>();
        break;
    default:
        // The rest of the union from the bytes, for the kinds no screen reads.
        bytes.ConsumeData(reinterpret_cast<char*>(&event) + sizeof event.type,
                          sizeof event - sizeof event.type);
        break;
    }
    return event;
}

// The game's globals outlive a screen; each input starts from a fresh game
// so that a crash replays from its input alone.
void resetGame(FuzzedDataProvider& bytes) {
    for (bool& key : keys) {
        key = false;
    }
    mouseX = 0;
    mouseY = 0;
    randomR = randomG = randomB = 255;
    randomSkip = 0;
    score = 0;
    fakeNow = 4102444800; // 2100-01-01: far from any edge of time_t
    readWallClock = &fakeClock;
    std::srand(bytes.ConsumeIntegral<unsigned>());
}

struct Screen {
    std::string name;
    std::shared_ptr<GameState> state;
    std::vector<std::string> allowed;
};

// One of the game's screens, fresh, with the names it may ask for.
Screen makeScreen(uint8_t choice) {
    static const std::vector<std::string> names = screenNames();
    const std::string& name = names[choice % names.size()];
    return {name, makeScreens().at(name), screenExits().at(name)};
}

void check(Screen& screen, InGameStateProbe* field, const char* step, int index) {
    const std::string request = screen.state->getNextState();
    if (!request.empty()) {
        bool known = false;
        for (const std::string& name : screen.allowed) {
            known = known || request == name;
        }
        if (!known) {
            fail(screen.name.c_str(), step, index, "requested \"" + request + "\"");
        }
    }
    if (field != nullptr) {
        const std::string broken = brokenFieldRule(*field);
        if (!broken.empty()) {
            fail(screen.name.c_str(), step, index, broken);
        }
    }
    // The loop would act on the request and clear it; here the screen stays.
    screen.state->clearNextState();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string folder = findResourceFolder();
    if (chdir(folder.c_str()) != 0 || access("res/font.ttf", R_OK) != 0) {
        std::fprintf(stderr,
                     "Kestrival fuzz: no res/ in %s; set KESTRIVAL_FUZZ_RES_DIR to the build "
                     "folder\n",
                     folder.c_str());
        std::exit(1);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "Kestrival fuzz: SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    FramePacer::setEnabled(false);
    canvas = std::make_unique<Canvas>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider bytes(data, size);
    Screen screen = makeScreen(bytes.ConsumeIntegral<uint8_t>());
    resetGame(bytes);
    std::unique_ptr<InGameStateProbe> probe;
    if (auto* field = dynamic_cast<InGameState*>(screen.state.get())) {
        probe = std::make_unique<InGameStateProbe>(*field);
    }
    screen.state->init();
    check(screen, probe.get(), "init", 0);

    int frames = 0;
    for (int index = 1; index <= maxSteps && bytes.remaining_bytes() > 0; ++index) {
        const uint8_t action = bytes.ConsumeIntegral<uint8_t>();
        if (action < 160) {
            SDL_Event event = makeEvent(bytes);
            screen.state->handleEvents(event);
            check(screen, probe.get(), "handleEvents", index);
        } else if (action < 250 || frames >= maxFrames) {
            // Some seconds pass now and then, so hearts come and go.
            fakeNow += action % 4 == 0 ? bytes.ConsumeIntegralInRange<int>(0, 30) : 0;
            screen.state->update();
            check(screen, probe.get(), "update", index);
        } else {
            ++frames;
            // At 16 ms or more the title screen does not sleep out the frame.
            screen.state->render(canvas->renderer(), 16.0 + bytes.ConsumeIntegral<uint8_t>());
            check(screen, probe.get(), "render", index);
        }
    }
    return 0;
}
