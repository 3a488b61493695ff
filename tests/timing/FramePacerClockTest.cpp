// The desktop's pacer over ten seconds of a simulated clock: the test is the
// clock and the sleep, the pacer answers each frame's wait as it does in the
// game (countsToWait is the one wait waitForNextFrame does), and the rows are
// what a real machine does to a frame: work, a sleep that wakes late, a frame
// held up for periods, a stall, a coarse system timer, a counter from 0.
#include "timing/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Nanoseconds, as SDL's counter on Linux.
constexpr Uint64 frequency = 1000000000;
constexpr Uint64 ms = 1000000;
constexpr Uint64 period = frequency / 60;
constexpr Uint64 simulated = 10 * frequency;

// What the machine does to frame number `frame`: how long its pass takes,
// and when a sleep asked to end at `until` (the pass ended at `now`) ends.
struct Machine {
    std::function<Uint64(int frame)> work;
    std::function<Uint64(Uint64 now, Uint64 until, int frame)> wake;
};

Uint64 steadyWork(int) {
    return 2 * ms;
}
Uint64 onTime(Uint64, Uint64 until, int) {
    return until;
}

// A repeatable pseudo-random share in [0, 1) per frame, from a generator of
// the test's own: the game's rand stays untouched.
double share(int frame, uint32_t seed) {
    uint32_t state = seed ^ (static_cast<uint32_t>(frame) * 2654435761u);
    for (int i = 0; i < 3; ++i) {
        state = state * 1664525u + 1013904223u;
    }
    return (state >> 8) / double(1u << 24);
}

struct Timeline {
    std::vector<Uint64> steps; // when each pass presented
    int steps10s = 0;
    int mostInASecond = 0;
    int longestWithoutWait = 0; // passes one after another with no sleep between
};

// The tests' set-up turns pacing off for the screens; this one waits.
class PacingOn {
public:
    PacingOn() : was(FramePacer::isEnabled()) { FramePacer::setEnabled(true); }
    ~PacingOn() { FramePacer::setEnabled(was); }

private:
    bool was;
};

Timeline simulate(const Machine& machine, Uint64 start) {
    const PacingOn pacing;
    FramePacer pacer(60);
    Timeline run;
    Uint64 now = start;
    int unwaited = 0;
    for (int frame = 0; now < start + simulated; ++frame) {
        now += machine.work(frame);
        if (now >= start + simulated) {
            break;
        }
        run.steps.push_back(now);
        ++unwaited;
        run.longestWithoutWait = std::max(run.longestWithoutWait, unwaited);
        const Uint64 counts = pacer.countsToWait(now, frequency);
        // The first frame has no wait after it: nothing was made up there.
        if (counts > 0 || frame == 0) {
            now = std::max(now, machine.wake(now, now + counts, frame));
            unwaited = 0;
        }
    }
    run.steps10s = static_cast<int>(run.steps.size());
    for (size_t first = 0; first < run.steps.size(); ++first) {
        const auto end = std::lower_bound(run.steps.begin() + first, run.steps.end(),
                                          run.steps[first] + frequency);
        run.mostInASecond =
            std::max(run.mostInASecond, static_cast<int>(end - (run.steps.begin() + first)));
    }
    return run;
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
std::function<Uint64(int)> spikeEverySecond(Uint64 extra) {
    return [extra](int frame) { return steadyWork(frame) + (frame % 60 == 30 ? extra : 0); };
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
         {[](int) { return 15 * ms; }, onTime},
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
         {[](int) { return 12 * ms; },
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
         {[](int f) { return 15 * ms + (f % 60 == 30 ? 3 * period : 0); }, onTime},
         someCounter,
         573,
         575,
         61,
         5},
        // The stalled frame, then the restart pass at once.
        {"a 3 s stall",
         {[](int f) { return steadyWork(f) + (f == 300 ? 3 * frequency : 0); }, onTime},
         someCounter,
         420,
         422,
         61,
         2},
        {"15.6 ms sleep ticks", {steadyWork, onTimerTick}, someCounter, 600, 601, 61, 2},
        {"15.6 ms sleep ticks, 5 ms of work",
         {[](int) { return 5 * ms; }, onTimerTick},
         someCounter,
         600,
         601,
         61,
         2},
        {"a counter that starts at 0", {steadyWork, onTime}, 0, 600, 601, 61, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Timeline run = simulate(row.machine, row.start);
        EXPECT_GE(run.steps10s, row.leastSteps);
        EXPECT_LE(run.steps10s, row.mostSteps);
        EXPECT_LE(run.mostInASecond, row.mostInASecond);
        EXPECT_EQ(run.longestWithoutWait, row.longestWithoutWait);
    }
}

} // namespace
