// Draws the README's pictures of the three screens with the game's own
// screens and software renderer, from a game played by a fixed script: the
// pointer over the title's prompt, a click, the player walked towards the
// middle and left standing there until the third hit. The game never seeds
// its generator, so the script plays the same game every run, and the same
// art gives the same bytes. The score counts real time since SDL started, so
// each picture is taken at the moment the script's game reaches it: a run
// takes as long as that game.
//
//   kestrival_screenshots FOLDER    writes title.png, playing.png and
//                                   game-over.png into FOLDER; run it from
//                                   the build folder, which holds res/

#include "platform/GameWindow.h"
#include "states/InGameState.h"
#include "states/ScreenRegistry.h"
#include "timing/FramePacer.h"
#include "timing/FrameRate.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

// The title shows its prompt white for its first 30 frames; the next shows
// its first colour.
constexpr int titleFrames = 31;
// How long the title is up before the click, in steps of the game's pace.
constexpr long titleSteps = gameFrameRate;
// The walk from the start corner towards the middle: D, then S.
constexpr long rightSteps = gameFrameRate * 4 / 10;
constexpr long downSteps = gameFrameRate * 3 / 10;
// The moment of play in the picture, nine seconds in: in the game the script
// plays, three opponents are wholly in view then and a heart lies on the
// field. A change to the rules plays another game: choose the moment again.
constexpr long playingSteps = 547;
// The longest the script's game may take before it counts as lost.
constexpr long mostSteps = gameFrameRate * 600L;

std::time_t scriptNow = 0;
std::time_t scriptClock() {
    return scriptNow;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "kestrival_screenshots: %s\n", what.c_str());
    std::exit(1);
}

// The hearts' clock moves one second every gameFrameRate steps, as in play.
void step(GameState& field, long& steps) {
    field.update();
    ++steps;
    if (steps % gameFrameRate == 0) {
        ++scriptNow;
    }
}

void press(GameState& screen, SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    screen.handleEvents(event);
}

// Waits until SDL's clock reads the moment `steps` steps into the game, a
// little into its tenth of a second, runs `draw`, and fails if the tenth
// the score shows went by meanwhile.
template <typename Draw> void atStep(long steps, Draw draw) {
    const Uint32 tenth = static_cast<Uint32>(steps * 10 / gameFrameRate);
    const Uint32 due = tenth * 100 + 10;
    if (SDL_GetTicks() > due) {
        fail("this machine is too slow to draw the pictures in time");
    }
    while (SDL_GetTicks() < due) {
        SDL_Delay(due - SDL_GetTicks() > 20 ? 10 : 1);
    }
    draw();
    if (SDL_GetTicks() / 100 != tenth) {
        fail("a picture took longer than its tenth of a second; run again");
    }
}

void save(SDL_Renderer* renderer, const std::string& path) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shot(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
    if (!shot ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) !=
            0 ||
        IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        fail(path + ": " + SDL_GetError());
    }
    std::printf("wrote %s\n", path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrival_screenshots FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The pictures are of the game's own drawing, never of a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        fail(std::string("SDL: ") + SDL_GetError());
    }
    SDL_Window* window = createGameWindow();
    SDL_Renderer* renderer = window != nullptr ? createGameRenderer(window) : nullptr;
    if (renderer == nullptr) {
        fail(std::string("no window: ") + SDL_GetError());
    }
    FramePacer::setEnabled(false);
    scriptNow = 4102444800; // 2100-01-01
    readWallClock = &scriptClock;

    StateRegistry screens = makeScreens();
    GameState& title = *screens.at(screenName::title);
    GameState& field = *screens.at(screenName::field);
    GameState& ending = *screens.at(screenName::gameOver);

    title.init();
    SDL_Event pointer{};
    pointer.type = SDL_MOUSEMOTION;
    pointer.motion.x = 395;
    pointer.motion.y = 334;
    title.handleEvents(pointer);
    for (int i = 0; i < titleFrames; ++i) {
        // A long previous pass, so the title does not wait.
        title.render(renderer, 1000.0);
    }
    save(renderer, folder + "/title.png");

    // Play draws only the pictures: the field's rules do not read its
    // drawing, so the steps between them go undrawn.
    field.init();
    long steps = 0;
    press(field, SDLK_d, true);
    while (steps < rightSteps) {
        step(field, steps);
    }
    press(field, SDLK_d, false);
    press(field, SDLK_s, true);
    while (steps < rightSteps + downSteps) {
        step(field, steps);
    }
    press(field, SDLK_s, false);
    while (steps < playingSteps) {
        step(field, steps);
    }
    atStep(titleSteps + steps, [&] { field.render(renderer, 1000.0 / gameFrameRate); });
    save(renderer, folder + "/playing.png");

    while (field.getNextState() != screenName::gameOver) {
        if (steps >= mostSteps) {
            fail("the scripted game did not end");
        }
        step(field, steps);
    }
    atStep(titleSteps + steps, [&] { ending.init(); });
    ending.render(renderer, 1000.0 / gameFrameRate);
    save(renderer, folder + "/game-over.png");
    std::printf("the game lasted %ld steps\n", steps);

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
