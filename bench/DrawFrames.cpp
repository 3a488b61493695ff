// Draws an exact number of frames of one screen and nothing else, for
// instruction counts that repeat from run to run:
//   valgrind --tool=callgrind --toggle-collect='*State::render(*'
//            bench/kestrival_frames game 200 100
//   callgrind_annotate --inclusive=yes callgrind.out.<pid>
//
//   kestrival_frames SCREEN FRAMES [PARKED_OPPONENTS [HITBOXES]]
// SCREEN is a name of the game's registry (main_menu, game, ending); the
// opponents and hitboxes are the field's.

#include "BenchSupport.h"

#include "../tests/support/InGameStateProbe.h"

#include "states/InGameState.h"
#include "timing/FramePacer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrival_frames %s FRAMES [PARKED_OPPONENTS [HITBOXES]]\n",
                     bench::screenChoices().c_str());
        return 2;
    }
    const std::string name = argv[1];
    const long frames = std::strtol(argv[2], nullptr, 10);
    const int parked = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool hitboxes = argc > 4 && std::atoi(argv[4]) != 0;

    bench::prepareProcess();
    bench::GameWindow window;
    FramePacer::setEnabled(false);

    const std::shared_ptr<GameState> screen = bench::screenToDraw(name);
    if (!screen) {
        std::fprintf(stderr, "kestrival_frames: no screen called %s (%s)\n", name.c_str(),
                     bench::screenChoices().c_str());
        return 2;
    }
    if (auto* field = dynamic_cast<InGameState*>(screen.get())) {
        InGameStateProbe probe(*field);
        probe.opponents() = bench::parkedOpponents(parked);
        probe.showHitboxes() = hitboxes;
    }
    for (long i = 0; i < frames; ++i) {
        // A long previous pass, so the title does not wait.
        screen->render(window.renderer(), 1000.0);
    }
    return 0;
}
