// Draws an exact number of frames of one screen and nothing else, for
// instruction counts that repeat from run to run:
//   valgrind --tool=callgrind --toggle-collect='*State::render(*'
//            bench/kestrival_frames field 200 100
//   callgrind_annotate --inclusive=yes callgrind.out.<pid>
//
//   kestrival_frames title|field|ending FRAMES [PARKED_OPPONENTS [HITBOXES]]

#include "BenchSupport.h"

#include "../tests/support/InGameStateProbe.h"

#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"
#include "timing/FramePacer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: kestrival_frames title|field|ending FRAMES [PARKED_OPPONENTS [HITBOXES]]\n");
        return 2;
    }
    const std::string name = argv[1];
    const long frames = std::strtol(argv[2], nullptr, 10);
    const int parked = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool hitboxes = argc > 4 && std::atoi(argv[4]) != 0;

    bench::prepareProcess();
    bench::GameWindow window;
    FramePacer::setEnabled(false);

    std::unique_ptr<GameState> screen;
    if (name == "title") {
        mouseX = 350;
        mouseY = 420;
        screen = std::make_unique<MainMenuState>();
    } else if (name == "field") {
        auto field = std::make_unique<InGameState>();
        InGameStateProbe probe(*field);
        probe.opponents() = bench::parkedOpponents(parked);
        probe.showHitboxes() = hitboxes;
        screen = std::move(field);
    } else if (name == "ending") {
        score = 1234;
        screen = std::make_unique<EndingState>();
    } else {
        std::fprintf(stderr, "kestrival_frames: no screen called %s\n", name.c_str());
        return 2;
    }
    for (long i = 0; i < frames; ++i) {
        // A long previous pass, so the title does not wait.
        screen->render(window.renderer(), 1000.0);
    }
    return 0;
}
