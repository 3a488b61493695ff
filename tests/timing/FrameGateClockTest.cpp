// The page's gate over ten seconds of a simulated clock
// (tests/support/SimulatedClock.h): the test hands it the animation frames a
// display gives (on time, late, held back, stopped) and counts the passes it
// lets through.
#include "SimulatedClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using simulated::Display;
using simulated::share;

// Microseconds, as the page's clock.
constexpr Uint64 frequency = 1000000;
constexpr double period = 1e6 / 60.0;
constexpr Uint64 tenSeconds = 10 * frequency;

struct Timeline {
    int passes10s = 0;
    int mostInASecond = 0;
    // Passes in a row, each less than half a period after the one before:
    // the gate making up for passes it missed.
    int longestBurst = 0;
};

Timeline simulate(const Display& display, Uint64 start) {
    const std::vector<Uint64> passes =
        simulated::gatedPasses(display, 60, start, tenSeconds, frequency);
    Timeline run;
    run.passes10s = static_cast<int>(passes.size());
    run.mostInASecond = simulated::mostInAnyWindow(passes, frequency);
    int burst = 1;
    for (size_t i = 1; i < passes.size(); ++i) {
        burst = passes[i] - passes[i - 1] < period / 2 ? burst + 1 : 1;
        run.longestBurst = std::max(run.longestBurst, burst);
    }
    return run;
}

struct Row {
    const char* label;
    Display display;
    Uint64 start;
    int leastPasses, mostPasses; // in the 10 s
    int mostInASecond;           // at most
    int longestBurst;            // exactly
};

constexpr Uint64 somePageTime = 5000000;

std::function<double(int)> upTo(double msLate, uint32_t seed) {
    return [=](int k) { return msLate * 1000.0 * share(k, seed); };
}

// Once a second the browser gives the page no frame for `msHeld`: the
// display's frames of that time are skipped.
std::function<bool(int)> heldBack(double hz, double msHeld) {
    return [=](int k) {
        const double t = k / hz;
        const double intoSecond = t - static_cast<int>(t);
        return intoSecond >= 0.5 && intoSecond < 0.5 + msHeld / 1000.0;
    };
}

// A steady 60 a second shows as 600 or 601 passes in ten seconds (one at
// each end). Before the gate kept its schedule through frames held back,
// every frame that came more than a period late started it again: on a
// 144 Hz display, no frame for 20 or 35 ms once a second gave 590 and 580
// passes.
TEST(FrameGateClock, TenSimulatedSeconds) {
    const std::vector<Row> rows = {
        {"60 Hz, frames on time", {60.0}, somePageTime, 600, 601, 61, 1},
        {"60 Hz, frames up to 5 ms late", {60.0, upTo(5.0, 1)}, somePageTime, 600, 601, 61, 1},
        {"120 Hz, frames up to 2 ms late", {120.0, upTo(2.0, 2)}, somePageTime, 600, 601, 61, 1},
        {"144 Hz, frames up to 2 ms late", {144.0, upTo(2.0, 3)}, somePageTime, 600, 601, 61, 1},
        {"unthrottled, 1000 frames a second",
         {1000.0, upTo(0.5, 4)},
         somePageTime,
         600,
         601,
         61,
         1},
        // A 60 Hz display has no frame to spare: the two frames skipped are
        // two passes lost.
        {"60 Hz, no frame for 20 ms once a second",
         {60.0, upTo(1.0, 5), heldBack(60.0, 20)},
         somePageTime,
         580,
         581,
         59,
         1},
        // A faster one makes up what was held back on the frames that follow.
        {"144 Hz, no frame for 20 ms once a second",
         {144.0, upTo(1.0, 6), heldBack(144.0, 20)},
         somePageTime,
         600,
         601,
         61,
         3},
        // Two made up, then the frames that follow take their passes on time
        // or up to a third of a period early: five, each soon after the last.
        {"144 Hz, no frame for 35 ms once a second",
         {144.0, upTo(1.0, 7), heldBack(144.0, 35)},
         somePageTime,
         600,
         601,
         61,
         5},
        {"unthrottled, no frame for 45 ms once a second",
         {1000.0, upTo(0.5, 9), heldBack(1000.0, 45)},
         somePageTime,
         600,
         601,
         61,
         3},
        // Four passes due by the time frames come again: three are made up,
        // then the restart pass at once, four back to back.
        {"144 Hz, no frame for 45 ms once a second",
         {144.0, upTo(1.0, 8), heldBack(144.0, 45)},
         somePageTime,
         590,
         591,
         60,
         4},
        // Three periods late or more: too late to make up.
        {"144 Hz, no frame for 60 ms once a second",
         {144.0, upTo(1.0, 10), heldBack(144.0, 60)},
         somePageTime,
         570,
         571,
         58,
         1},
        {"144 Hz, a 3 s stall (the page hidden)",
         {144.0, upTo(1.0, 11), [](int k) { return k >= 144 * 4 && k < 144 * 7; }},
         somePageTime,
         420,
         422,
         61,
         1},
        {"144 Hz, a clock that starts at 0", {144.0, upTo(1.0, 12)}, 0, 600, 601, 61, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Timeline run = simulate(row.display, row.start);
        EXPECT_GE(run.passes10s, row.leastPasses);
        EXPECT_LE(run.passes10s, row.mostPasses);
        EXPECT_LE(run.mostInASecond, row.mostInASecond);
        EXPECT_EQ(run.longestBurst, row.longestBurst);
    }
}

} // namespace
