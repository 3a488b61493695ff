#include "timing/FrameGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A clock in microseconds, like the browser's.
constexpr Uint64 frequency = 1000000;
constexpr double period = 1e6 / 60.0;

// Frames of a display: one per refresh, each handed out a pseudo-random
// delay of up to maxDelayMs after it, as a busy page sees them. A generator
// of its own keeps the game's rand untouched and the cases repeatable.
std::vector<Uint64> displayFrames(double hz, double seconds, double maxDelayMs,
                                  Uint64 start = 5000000, uint32_t seed = 1) {
    std::vector<Uint64> frames;
    uint32_t state = seed;
    for (int k = 0;; ++k) {
        state = state * 1664525u + 1013904223u;
        const double delay = maxDelayMs * 1000.0 * (state >> 8) / double(1u << 24);
        const double t = k * 1e6 / hz + delay;
        if (t >= seconds * 1e6) {
            break;
        }
        frames.push_back(start + static_cast<Uint64>(t));
    }
    return frames;
}

std::vector<Uint64> passTimes(FrameGate& gate, const std::vector<Uint64>& frames) {
    std::vector<Uint64> passes;
    for (Uint64 now : frames) {
        if (gate.passDue(now, frequency)) {
            passes.push_back(now);
        }
    }
    return passes;
}

int mostInAnySecond(const std::vector<Uint64>& passes) {
    int most = 0;
    for (size_t first = 0; first < passes.size(); ++first) {
        const auto end =
            std::lower_bound(passes.begin() + first, passes.end(), passes[first] + frequency);
        most = std::max(most, static_cast<int>(end - (passes.begin() + first)));
    }
    return most;
}

struct DisplayCase {
    const char* label;
    double hz;
    double maxDelayMs;
    bool everyFrame; // a display at 60 a second or slower: no frame may be turned away
};

TEST(FrameGate, KeepsSixtyPassesASecondWhateverTheDisplay) {
    const std::vector<DisplayCase> cases = {
        {"60 Hz, frames on time", 60.0, 0.0, true},
        {"60 Hz, frames up to 5 ms late", 60.0, 5.0, true},
        {"59.94 Hz, frames up to 5 ms late", 59.94, 5.0, true},
        {"61 Hz", 61.0, 2.0, false},
        {"120 Hz", 120.0, 2.0, false},
        {"144 Hz", 144.0, 0.0, false},
        {"144 Hz, frames up to 2 ms late", 144.0, 2.0, false},
        {"unthrottled, 1000 frames a second", 1000.0, 0.5, false},
        {"unthrottled, 4000 frames a second", 4000.0, 0.1, false},
        {"30 Hz: one pass per frame, none made up", 30.0, 2.0, true},
    };
    constexpr double seconds = 10.0;
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.label);
        FrameGate gate(60);
        const std::vector<Uint64> frames = displayFrames(c.hz, seconds, c.maxDelayMs);
        const std::vector<Uint64> passes = passTimes(gate, frames);
        if (c.everyFrame) {
            EXPECT_EQ(passes.size(), frames.size());
        } else {
            EXPECT_NEAR(static_cast<double>(passes.size()), 60.0 * seconds, 1.0);
        }
        // The schedule moves on by whole periods: a second holds 60 passes,
        // one more at its two ends, and one more where a frame came late but
        // before the next was due and the next frame took that one.
        EXPECT_LE(mostInAnySecond(passes), 62);
    }
}

TEST(FrameGate, TakesEverySecondFrameOfA120HzDisplay) {
    FrameGate gate(60);
    const std::vector<Uint64> frames = displayFrames(120.0, 2.0, 1.5);
    const std::vector<Uint64> passes = passTimes(gate, frames);
    ASSERT_GE(passes.size(), 2u);
    for (size_t i = 1; i < passes.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_NEAR(static_cast<double>(passes[i] - passes[i - 1]), period, 1600.0);
    }
}

struct Frame {
    Uint64 now;
    bool pass;
};

void play(FrameGate& gate, const std::vector<Frame>& frames) {
    for (const Frame& f : frames) {
        SCOPED_TRACE("frame at " + std::to_string(f.now));
        EXPECT_EQ(gate.passDue(f.now, frequency), f.pass);
    }
}

// One period is 16,666 counts; the first pass is due at once.
TEST(FrameGate, FramesALittleEarlyStillTakeTheirPass) {
    FrameGate gate(60);
    play(gate, {
                   {1000000, true},
                   {1008000, false}, // half a period early
                   {1012000, true},  // due at 1,016,666: 4.7 ms early
                   {1028000, true},  // due at 1,033,332, not a period after 1,012,000
                   {1038000, false},
                   {1050000, true}, // due at 1,049,998
                   // Due at 1,066,664; a third of a period is 5,555 counts.
                   {1061108, false}, // one count more than a third early
                   {1061109, true},  // exactly a third early
               });
}

TEST(FrameGate, FramesHeldBackMakeUpTheirPassesOnTheGrid) {
    FrameGate behind(60);
    play(behind, {
                     {1000000, true},
                     {1030000, true}, // due at 1,016,666; the next is not due yet
                     {1034000, true}, // so the next stays due at 1,033,332
                     {1040000, false},
                 });
    FrameGate late(60);
    play(late, {
                   {1000000, true},
                   {1040000, true},  // 1,016,666 and 1,033,332 both passed: the first
                   {1041000, true},  // and the second made up at once,
                   {1042000, false}, // the grid kept: 1,049,998 is ahead
                   {1045000, true},  // a third early
               });
    FrameGate threeMadeUp(60);
    play(threeMadeUp, {
                          {1000000, true},
                          {1066000, true}, // due at 1,016,666: 2.96 periods late
                          {1066100, true},
                          {1066200, true},
                          {1066300, true},  // three made up; 1,066,664 is still due
                          {1066400, false}, // but the schedule started again at the fourth
                          {1083000, true},
                      });
}

TEST(FrameGate, AFrameThreePeriodsPastTheNextRestartsTheSchedule) {
    FrameGate gate(60);
    play(gate, {
                   {1000000, true},
                   {1066664, true},  // three periods after 1,016,666: on from now,
                   {1067000, false}, // nothing made up
                   {1077775, true},  // a third early for 1,083,330
               });
    FrameGate justShort(60);
    play(justShort, {
                        {1000000, true},
                        {1066663, true}, // one count short of three periods late
                        {1066700, true}, // so the passes missed are made up
                    });
}

TEST(FrameGate, AStallRestartsTheScheduleWithoutABurst) {
    FrameGate gate(60);
    std::vector<Uint64> frames = displayFrames(144.0, 1.0, 1.0, 5000000);
    const std::vector<Uint64> after = displayFrames(144.0, 1.0, 1.0, 8000000, 7);
    const std::vector<Uint64> before = passTimes(gate, frames);
    const std::vector<Uint64> passes = passTimes(gate, after);

    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes.front(), after.front()) << "the first frame after the stall plays";
    // A gate that made up the 3 s would run a pass on every frame for a while.
    const auto firstTenth =
        std::lower_bound(passes.begin(), passes.end(), passes.front() + frequency / 10);
    EXPECT_LE(firstTenth - passes.begin(), 7);
    EXPECT_NEAR(static_cast<double>(passes.size()), 60.0, 1.0);
    EXPECT_NEAR(static_cast<double>(before.size()), 60.0, 1.0);
}

TEST(FrameGate, ThePeriodFollowsTheRate) {
    FrameGate gate(30);
    const std::vector<Uint64> passes = passTimes(gate, displayFrames(144.0, 10.0, 1.0));
    EXPECT_NEAR(static_cast<double>(passes.size()), 300.0, 1.0);
}

} // namespace
