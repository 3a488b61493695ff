// Whether a long game holds its memory: resident memory over many frames of
// each screen, and what every parked opponent adds.
//
//   kestrival_memory                       100,000 frames of each screen, then
//                                          100,000 parked opponents
//   kestrival_memory frames N [screen...]  screens: the registry's names
//                                          (main_menu game ending)
//   kestrival_memory opponents N
// Exit status 1 when a figure misses its target.

#include "BenchSupport.h"

#include "../tests/support/EachScreen.h"
#include "../tests/support/InGameStateProbe.h"

#include "states/InGameState.h"
#include "timing/FramePacer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long flatLimitKiB = 1024;
constexpr double perOpponentLimit = 64.0;

// The first frames fill the libraries' caches (decoders, glyph tables,
// fontconfig); what matters is what comes after them.
constexpr long warmUpFrames = 1000;

// Draws frames of one screen as the game does, with no opponents; reports
// resident memory after the warm-up and at the end, and the highest seen.
bool checkFrames(SDL_Renderer* renderer, const std::string& name, long frames) {
    const std::shared_ptr<GameState> screen = bench::screenToDraw(name);
    if (!screen) {
        std::fprintf(stderr, "kestrival_memory: no screen called %s (%s)\n", name.c_str(),
                     bench::screenChoices().c_str());
        return false;
    }
    for (long i = 0; i < warmUpFrames; ++i) {
        // A long previous pass, so the title does not wait.
        screen->render(renderer, 1000.0);
    }
    const long start = bench::residentKiB();
    const std::size_t heapStart = bench::heapInUse();
    long highest = start;
    const long every = frames / 10 > 0 ? frames / 10 : 1;
    for (long i = 1; i <= frames; ++i) {
        screen->render(renderer, 1000.0);
        if (i % every == 0 || i == frames) {
            const long now = bench::residentKiB();
            highest = now > highest ? now : highest;
        }
    }
    const long end = bench::residentKiB();
    const long heapGrowth = static_cast<long>(bench::heapInUse()) - static_cast<long>(heapStart);
    const long growth = highest - start;
    const bool met = growth <= flatLimitKiB;
    std::printf("%-9s %ld frames: VmRSS %ld KiB after %ld warm-up frames, %ld KiB at the end, "
                "%ld KiB at most (+%ld KiB); heap %+ld bytes: %s\n",
                name.c_str(), frames, start, warmUpFrames, end, highest, growth, heapGrowth,
                met ? "flat within 1 MiB" : "MISSED: grew by more than 1 MiB");
    return met;
}

// Adds opponents one by one, as createOpponent does, to a field that has
// already drawn a frame; then draws and steps it once more, so whatever the
// drawing and the rules keep per opponent is counted too.
bool checkOpponents(SDL_Renderer* renderer, long count, bool hitboxes) {
    InGameState field;
    InGameStateProbe probe(field);
    probe.showHitboxes() = hitboxes;
    field.render(renderer, bench::pacedPassMs);
    field.update();
    probe.opponents().clear();

    // Made before the first reading: the list itself is the benchmark's, not
    // the game's.
    const std::vector<Opponent> parked = bench::parkedOpponents(static_cast<int>(count));
    const long rssBefore = bench::residentKiB();
    const std::size_t heapBefore = bench::heapInUse();
    for (const Opponent& o : parked) {
        probe.opponents().push_back(o);
    }
    field.render(renderer, bench::pacedPassMs);
    field.update();
    const long rssAfter = bench::residentKiB();
    const std::size_t heapAfter = bench::heapInUse();

    const double perRss =
        1024.0 * static_cast<double>(rssAfter - rssBefore) / static_cast<double>(count);
    const double perHeap = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) /
                           static_cast<double>(count);
    const bool met = perRss <= perOpponentLimit && perHeap <= perOpponentLimit;
    std::printf("%ld parked opponents, hitboxes %s: VmRSS %+ld KiB (%.1f B each), heap %+.0f bytes "
                "(%.1f B each; sizeof(Opponent) %zu, array capacity %zu): %s\n",
                count, hitboxes ? "on " : "off", rssAfter - rssBefore, perRss,
                static_cast<double>(heapAfter) - static_cast<double>(heapBefore), perHeap,
                sizeof(Opponent), probe.opponents().capacity(),
                met ? "within 64 B each" : "MISSED: more than 64 B each");
    return met;
}

long parseCount(const char* text) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n <= 0) {
        std::fprintf(stderr, "kestrival_memory: not a positive count: %s\n", text);
        std::exit(2);
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    bench::prepareProcess();
    bench::GameWindow window;
    FramePacer::setEnabled(false);
    SDL_Renderer* renderer = window.renderer();

    bool met = true;
    const std::string mode = argc > 1 ? argv[1] : "all";
    if (mode == "frames" && argc > 2) {
        const long frames = parseCount(argv[2]);
        std::vector<std::string> screens(argv + 3, argv + argc);
        if (screens.empty()) {
            screens = screenNames();
        }
        for (const std::string& name : screens) {
            met = checkFrames(renderer, name, frames) && met;
        }
    } else if (mode == "opponents" && argc > 2) {
        const long count = parseCount(argv[2]);
        met = checkOpponents(renderer, count, false) && met;
        met = checkOpponents(renderer, count, true) && met;
    } else if (mode == "all" && argc == 1) {
        for (const std::string& name : screenNames()) {
            met = checkFrames(renderer, name, 100000) && met;
        }
        met = checkOpponents(renderer, 100000, false) && met;
        met = checkOpponents(renderer, 100000, true) && met;
    } else {
        std::fprintf(stderr, "usage: kestrival_memory [frames N [%s...] | opponents N]\n",
                     bench::screenChoices().c_str());
        return 2;
    }
    return met ? 0 : 1;
}
