// The desktop's pacer over ten seconds of a simulated clock
// (tests/support/SimulatedClock.h); the rows are what a real machine does to
// a frame: work, a sleep that wakes late, a frame held up for periods, a
// stall, a coarse system timer, a counter from 0.
#include "SimulatedClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using simulated::Machine;
using simulated::onTime;
using simulated::share;

// Nanoseconds, as SDL's counter on Linux.
constexpr Uint64 frequency = 1000000000;
constexpr Uint64 ms = 1000000;
constexpr Uint64 period = frequency / 60;
constexpr Uint64 tenSeconds = 10 * frequency;

Uint64 steadyWork(int, Uint64) {
    return 2 * ms;
}

struct Row {
    const char* label;
    Machine machine;
    Uint64 start;
    int leastSteps, mostSteps; // in the 10 s
    int mostInASecond;         // at most
    int longestWithoutWait;    // exactly
};

constexpr Uint64 someCounter = 987654321987ull;

// A pass that takes `extra` longer than usual, once a second.
std::function<Uint64(int, Uint64)> spikeEverySecond(Uint64 extra) {
    return [extra](int frame, Uint64) { return 2 * ms + (frame % 60 == 30 ? extra : 0); };
}

// Windows' timer at its default resolution: a sleep ends on the first tick
// of 15.625 ms at or after the time asked for.
Uint64 onTimerTick(Uint64, Uint64 until, int) {
    constexpr Uint64 tick = 15625000;
    return (until + tick - 1) / tick * tick;
}

// Each figure is for ten simulated seconds, and a step lands at both ends of
// the ten, so a steady 60 a second shows as 600 or 601 steps. Before the
// pacer kept its schedule through late frames, every frame that ended a
// period late started it again and its lateness was lost: the rows of
// passes two and three periods longer gave 590 and 580 steps, 15.6 ms ticks
// with 5 ms of work 592, and 12 ms of work with late wake-ups 596.
TEST(FramePacerClock, TenSimulatedSeconds) {
    const std::vector<Row> rows = {
        {"2 ms of work a frame", {steadyWork, onTime}, someCounter, 600, 601, 61, 1},
        {"15 ms of work a frame",
         {[](int, Uint64) { return 15 * ms; }, onTime},
         someCounter,
         600,
         601,
         61,
         1},
        {"sleeps that wake up to 3 ms late",
         {steadyWork, [](Uint64, Uint64 until,
                         int f) { return until + static_cast<Uint64>(3.0 * ms * share(f, 7)); }},
         someCounter,
         600,
         601,
         61,
         1},
        {"12 ms of work, sleeps that wake up to 6 ms late",
         {[](int, Uint64) { return 12 * ms; },
          [](Uint64, Uint64 until, int f) {
              return until + static_cast<Uint64>(6.0 * ms * share(f, 3));
          }},
         someCounter,
         600,
         601,
         61,
         2},
        // The passes a late frame held up run at once, and no more.
        {"a pass a second one period longer",
         {spikeEverySecond(period), onTime},
         someCounter,
         600,
         601,
         61,
         2},
        {"a pass a second two periods longer",
         {spikeEverySecond(2 * period), onTime},
         someCounter,
         600,
         601,
         61,
         3},
        {"a pass a second three periods longer",
         {spikeEverySecond(3 * period), onTime},
         someCounter,
         600,
         601,
         61,
         4},
        // Too late to make up: the schedule starts again, three passes lost.
        {"a pass a second four periods longer",
         {spikeEverySecond(4 * period), onTime},
         someCounter,
         570,
         571,
         60,
         2},
        // Work that leaves little room to make up in: the late frame, three
        // made up, then the restart pass, also with no wait: four back to
        // back after the late frame.
        {"15 ms of work, a pass a second three periods longer",
         {[](int f, Uint64) { return 15 * ms + (f % 60 == 30 ? 3 * period : 0); }, onTime},
         someCounter,
         573,
         575,
         61,
         5},
        // The stalled frame, then the restart pass at once.
        {"a 3 s stall",
         {[](int f, Uint64) { return 2 * ms + (f == 300 ? 3 * frequency : 0); }, onTime},
         someCounter,
         420,
         422,
         61,
         2},
        {"15.6 ms sleep ticks", {steadyWork, onTimerTick}, someCounter, 600, 601, 61, 2},
        {"15.6 ms sleep ticks, 5 ms of work",
         {[](int, Uint64) { return 5 * ms; }, onTimerTick},
         someCounter,
         600,
         601,
         61,
         2},
        {"a counter that starts at 0", {steadyWork, onTime}, 0, 600, 601, 61, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const simulated::PacedRun run =
            simulated::pacedPresents(row.machine, 60, row.start, tenSeconds, frequency);
        const std::vector<Uint64> steps = simulated::before(run.presents, row.start + tenSeconds);
        EXPECT_GE(static_cast<int>(steps.size()), row.leastSteps);
        EXPECT_LE(static_cast<int>(steps.size()), row.mostSteps);
        EXPECT_LE(simulated::mostInAnyWindow(steps, frequency), row.mostInASecond);
        EXPECT_EQ(run.longestWithoutWait, row.longestWithoutWait);
    }
}

} // namespace
