// Present times of the game's pacer on a simulated clock, in the form the
// present counters write ("N T" per present, nanoseconds), for the step-rate
// test's reading of stalls to be tried on a machine that is known:
//
//   present_times_sim PACER_RATE SECONDS [AT_MS:STALL_MS[:THEN_MS...]...]
//
// Each pass works 2 ms, presents, and waits as FramePacer says
// (tests/support/SimulatedClock.h); a pass that starts at or after AT_MS
// (each stall once) is held STALL_MS longer, as a machine that keeps the game
// off the CPU would, and the passes after it THEN_MS each, in turn, as a
// machine still busy holds them too.
#include "SimulatedClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr Uint64 frequency = 1000000000;
constexpr Uint64 ms = 1000000;

struct Stall {
    Uint64 at;
    // What each pass from the first at or after `at` is held, in turn.
    std::vector<Uint64> holds;
    std::size_t next;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: present_times_sim PACER_RATE SECONDS [AT_MS:STALL_MS[:THEN_MS...]...]\n");
        return 2;
    }
    const int rate = std::atoi(argv[1]);
    const Uint64 end = static_cast<Uint64>(std::atof(argv[2]) * frequency);
    std::vector<Stall> stalls;
    for (int i = 3; i < argc; ++i) {
        const char* colon = std::strchr(argv[i], ':');
        if (rate <= 0 || colon == nullptr) {
            std::fprintf(stderr, "present_times_sim: bad argument %s\n", argv[i]);
            return 2;
        }
        Stall stall{static_cast<Uint64>(std::atof(argv[i]) * ms), {}, 0};
        for (; colon != nullptr; colon = std::strchr(colon + 1, ':')) {
            stall.holds.push_back(static_cast<Uint64>(std::atof(colon + 1) * ms));
        }
        stalls.push_back(stall);
    }
    // Not 0: the game's counter never starts there either.
    const Uint64 start = 5 * frequency;
    const simulated::Machine machine{[&stalls](int, Uint64 elapsed) {
        Uint64 work = 2 * ms;
        for (Stall& stall : stalls) {
            if (stall.next < stall.holds.size() && elapsed >= stall.at) {
                work += stall.holds[stall.next++];
            }
        }
        return work;
    }};
    const simulated::PacedRun run = simulated::pacedPresents(machine, rate, start, end, frequency);
    unsigned long long n = 0;
    for (const Uint64 present : run.presents) {
        std::printf("%llu %llu\n", ++n, static_cast<unsigned long long>(present));
    }
    return 0;
}
