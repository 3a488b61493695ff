// The timed tests' step-rate reading and verdict (tests/support/StepReading.h)
// on the presents of the game's own pacer and gate on a simulated clock
// (tests/support/SimulatedClock.h): a verdict never rests on what a machine
// happened to do here.
#include "StepReading.h"
#include "SimulatedClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using simulated::Display;
using steprate::Reading;
using steprate::Verdict;

constexpr int rate = KESTRIVAL_FRAME_RATE;
constexpr Uint64 frequency = 1000000000;
constexpr double periodMs = 1000.0 / rate;
constexpr double plenty = 1e9;

// A pass that starts at or after `atMs` (each stall once) is held the first
// of `holds` (in periods) longer, as a machine that keeps the game off the
// CPU would, and the passes after it the next ones, in turn.
struct Stall {
    double atMs;
    std::vector<double> holds;
};

// Three seconds of the pacer's presents, read from the tenth, as a test
// counts from a present well after the start.
Reading pacedReading(int pacerRate, const std::vector<Stall>& stalls) {
    std::vector<std::size_t> next(stalls.size(), 0);
    const simulated::Machine machine{[&](int, Uint64 elapsed) {
        Uint64 work = 2000000;
        for (std::size_t i = 0; i < stalls.size(); ++i) {
            if (next[i] < stalls[i].holds.size() && double(elapsed) >= stalls[i].atMs * 1e6) {
                work += static_cast<Uint64>(stalls[i].holds[next[i]++] * periodMs * 1e6);
            }
        }
        return work;
    }};
    const simulated::PacedRun run =
        simulated::pacedPresents(machine, pacerRate, 5 * frequency, frequency * 16 / 5, frequency);
    std::map<long, steprate::Present> presents;
    for (std::size_t n = 0; n < run.presents.size(); ++n) {
        presents[static_cast<long>(n + 1)] = {run.presents[n], 0, {}};
    }
    return steprate::desktopReading(presents, rate, 10, 10 + 3 * pacerRate);
}

// Stalls from `fromMs` every `stepMs` up to `toMs` (whole milliseconds).
std::vector<Stall> every(int fromMs, int stepMs, int toMs, const std::vector<double>& holds) {
    std::vector<Stall> stalls;
    for (int at = fromMs; at <= toMs; at += stepMs) {
        stalls.push_back({double(at), holds});
    }
    return stalls;
}

// What a row holds of the stalls' cost: the steps missing (m), the steps
// the stalls cost (c), and the rate with those given back against the
// upper bound (u, hi).
using CostCheck = std::function<bool(double m, double c, double u, double hi)>;
const CostCheck none = [](double, double c, double, double) { return c == 0; };
const CostCheck madeUp = [](double, double c, double, double) { return c < 1; };
const CostCheck allOfThem = [](double m, double c, double, double) { return std::abs(c - m) < 1; };
const CostCheck notThose = [](double m, double c, double, double) { return m - c > 5; };

struct DesktopRow {
    const char* name;
    int pacerRate;
    std::vector<Stall> stalls;
    double waitedMs;
    Verdict want;
    CostCheck cost;
    // Gaps of more than two periods.
    int stutters;
};

// Waits of `waitedMs` that could have held the hitches and cost steps alike.
steprate::Waits waitsOf(double waitedMs) {
    return {waitedMs, waitedMs};
}

TEST(StepReading, DesktopPresentsOfThePacer) {
    const int fast = rate + 2;
    const int slow = rate - 2;
    // A machine still busy after a stall holds the next presents late too:
    // the pass after each runs almost a period late, and the next on time,
    // which a stall's cost must not count as lost.
    const std::vector<Stall> heldAfter = every(300, 250, 2800, {0.6, 0.57});
    // Busy throughout: every sixth pass is held late and the next three less
    // and less, so most gaps are a little short of a period and the median
    // gap is no measure of the game's pace; nothing is dropped.
    const std::vector<Stall> busy = every(100, 100, 3100, {0.6, 0.45, 0.3, 0.15});
    const std::vector<Stall> pastCatchUp = {{500, {10}}, {1500, {20}}, {2500, {7}}};
    const std::vector<Stall> inARow = {
        {1000, {2}}, {1034, {2}}, {1068, {2}}, {1102, {2}}, {1136, {2}}};
    const std::vector<Stall> pastAndHeld = {
        {500, {9, 0.57, 0.54}}, {1500, {18, 0.57}}, {2500, {4.8, 0.54, 0.54, 0.54}}};
    const std::vector<Stall> twice = {{500, {10}}, {2000, {10}}};
    const std::vector<DesktopRow> rows = {
        {"steady", rate, {}, 0, Verdict::within, none, 0},
        {"two steps a second fast", fast, {}, plenty, Verdict::fast, none, 0},
        {"two steps a second slow",
         slow,
         {},
         plenty,
         Verdict::unexplained,
         [](double m, double c, double, double) { return c == 0 && m > 5; },
         0},
        // The pacer makes up what a stall shorter than its catch-up held up;
        // a hitch of 2.5 periods still shows, and only the machine's waits
        // excuse it.
        {"three stalls made up, the waits cover them",
         rate,
         {{500, {2.5}}, {1500, {3.5}}, {2500, {3.5}}},
         plenty,
         Verdict::explained,
         madeUp,
         3},
        {"three stalls made up, no waits",
         rate,
         {{500, {2.5}}, {1500, {3.5}}, {2500, {3.5}}},
         0,
         Verdict::stutter,
         madeUp,
         3},
        // A stall under two periods is made up, and no hitch at all.
        {"short stalls made up",
         rate,
         {{500, {0.9}}, {1500, {0.9}}},
         0,
         Verdict::within,
         madeUp,
         0},
        // Past the catch-up the schedule starts again: what it dropped is the
        // cost.
        {"three stalls past the catch-up", rate, pastCatchUp, plenty, Verdict::explained, allOfThem,
         3},
        {"three stalls past the catch-up, waits short of the hitches", rate, pastCatchUp,
         37 * periodMs - 10, Verdict::stutter, allOfThem, 3},
        {"stalls one after another", rate, inARow, plenty, Verdict::explained, allOfThem, 5},
        {"stalls held on after", rate, heldAfter, 0, Verdict::within, madeUp, 0},
        {"slow, stalls held on after", slow, heldAfter, plenty, Verdict::unexplained, notThose, 0},
        {"past the catch-up, held after", rate, pastAndHeld, plenty, Verdict::explained, allOfThem,
         3},
        {"busy throughout", rate, busy, 0, Verdict::within, madeUp, 0},
        {"slow, busy throughout", slow, busy, plenty, Verdict::unexplained, notThose, 0},
        // A slow game stalled as well: the stalls explain their own steps only.
        {"slow, and stalled", slow, twice, plenty, Verdict::unexplained, notThose, 2},
        // A fast game stalled into the bounds: with what the stalls cost given
        // back it is fast again, which the planted copies' test reads.
        {"fast, stalled into the bounds",
         fast,
         {{500, {6}}},
         plenty,
         Verdict::explained,
         [](double, double, double u, double hi) { return u > hi; },
         1},
        // A copy frozen 60 ms every 3 s: the hitch is what a player sees,
        // whatever the schedule makes up after it.
        {"frozen 60 ms, no waits",
         rate,
         {{1000, {60 / periodMs}}},
         0,
         Verdict::stutter,
         allOfThem,
         1},
        // The waits an idle machine's frame path shows in a window, a few
        // milliseconds, explain no freeze of 66 ms.
        {"frozen 66 ms, the waits of an idle machine",
         rate,
         {{1000, {66 / periodMs}}},
         8,
         Verdict::stutter,
         allOfThem,
         1},
        {"frozen 60 ms, the waits cover it",
         rate,
         {{1000, {60 / periodMs}}},
         70,
         Verdict::explained,
         allOfThem,
         1},
    };
    for (const DesktopRow& row : rows) {
        const Reading r = pacedReading(row.pacerRate, row.stalls);
        const steprate::Judgement j = steprate::judge(r, rate, 0.01, waitsOf(row.waitedMs));
        SCOPED_TRACE(::testing::Message()
                     << row.name << ": " << r.measured << " steps/s, " << r.missing << " missing, "
                     << r.stalls << " stalls costing " << r.stallSteps << ", longest "
                     << r.longestMs << " ms, " << r.stutters << " hitches of " << r.stutterMs
                     << " ms");
        EXPECT_EQ(steprate::verdictName(j.verdict), std::string(steprate::verdictName(row.want)));
        EXPECT_TRUE(row.cost(r.missing, r.stallSteps, j.unstalled, j.high));
        EXPECT_EQ(r.stutters, row.stutters);
    }
}

// The verdicts at the bounds and those that the waits decide, on figures
// given outright: the rate measured as a share of the rate, the steps
// missing, the stalls' steps, the hitches' time and the waits (ms): those
// in the hitches' gaps, and those of the window.
TEST(StepReading, VerdictAtItsBounds) {
    struct Row {
        double share, missing, stallSteps, stutterMs;
        steprate::Waits waits;
        Verdict want;
    };
    const auto both = [](double ms) { return waitsOf(ms); };
    const std::vector<Row> rows = {
        {0.983, 3, 2.5, 0, both(3 * periodMs + 1), Verdict::explained},
        {0.983, 3, 2.5, 0, both(3 * periodMs - 1), Verdict::unexplained},
        {0.983, 3, 1.5, 0, both(plenty), Verdict::unexplained},
        {1.011, 0, 0, 0, both(0), Verdict::fast},
        {1.011, 0, 0, 80, both(0), Verdict::fast},
        {1.009, 0, 0, 0, both(0), Verdict::within},
        {0.991, 0, 0, 0, both(0), Verdict::within},
        {0.989, 2, 0, 0, both(plenty), Verdict::unexplained},
        {1.0, 0, 0, 60, both(59), Verdict::stutter},
        {1.0, 0, 0, 60, both(60), Verdict::explained},
        // A hitch is one stretch of time: waits elsewhere in the window do
        // not explain it, those in its own gap must.
        {1.0, 0, 0, 60, {59, plenty}, Verdict::stutter},
        {1.0, 0, 0, 60, {60, 60}, Verdict::explained},
        // Waits that cover a hitch all but for a rounding cover it.
        {1.0, 0, 0, 60, {60 - 1e-9, 60}, Verdict::explained},
        {1.0, 0, 0, 60, {60 - 0.01, 60}, Verdict::stutter},
        // Missing steps are the window's: its waits must cover them.
        {0.983, 3, 3, 0, {0, 3 * periodMs}, Verdict::explained},
        {0.983, 3, 3, 0, {plenty, 3 * periodMs - 1}, Verdict::unexplained},
        {0.983, 3, 3, 60, both(55), Verdict::stutter},
    };
    for (const Row& row : rows) {
        Reading r;
        r.steps = 180;
        r.seconds = r.steps / (row.share * rate);
        r.measured = row.share * rate;
        r.missing = row.missing;
        r.stallSteps = row.stallSteps;
        r.stutters = row.stutterMs > 0 ? 1 : 0;
        r.stutterMs = row.stutterMs;
        SCOPED_TRACE(::testing::Message()
                     << row.share << " of the rate, " << row.missing << " missing, waits "
                     << row.waits.hitchMs << " in the hitches, " << row.waits.windowMs
                     << " in the window");
        EXPECT_EQ(steprate::verdictName(steprate::judge(r, rate, 0.01, row.waits).verdict),
                  std::string(steprate::verdictName(row.want)));
    }
    EXPECT_EQ(steprate::judge(Reading{}, rate, 0.01, both(plenty)).verdict, Verdict::untimed);

    // Within the bounds only because its stalls slowed it: given back, the
    // steps they cost put it over; a planted fast copy is not passed then,
    // but only where the waits cover those steps.
    Reading slowed;
    slowed.steps = 179;
    slowed.seconds = 3;
    slowed.measured = slowed.steps / slowed.seconds;
    slowed.stallSteps = 3;
    EXPECT_TRUE(steprate::judge(slowed, rate, 0.01, both(3 * periodMs)).slowedIntoBounds);
    EXPECT_FALSE(steprate::judge(slowed, rate, 0.01, both(3 * periodMs - 1)).slowedIntoBounds);
    slowed.stallSteps = 1;
    EXPECT_FALSE(steprate::judge(slowed, rate, 0.01, both(plenty)).slowedIntoBounds);
}

// The frame path's waits read from the counter's columns (ns so far: the
// main thread's, then each column's inside presents) on presents a period
// apart but for one hitch, which a planted freeze or a machine's stall makes:
// waits count only in that gap (a stall, and a hitch), as far as they ran
// it over its period, and a column the counter could not read (-1) counts
// nothing.
TEST(StepReading, WaitsOfTheFramePath) {
    constexpr long presents = 30;
    constexpr long hitchAt = 15;
    // A column's growth in gap n (the gap that ends at present n), in ms.
    using Growth = std::function<double(long n, std::size_t column)>;
    struct Row {
        const char* name;
        double hitchMs;
        std::size_t columns;
        Growth growth;
        double stolenMs;
        bool counted;
        double mainMs, windowMs, hitchCostMs;
    };
    const Growth idle = [](long, std::size_t column) { return column == 0 ? 0.1 : 0.05; };
    const std::vector<Row> rows = {
        // On time, every gap's waits were slept off: they cost nothing.
        {"on time, small waits", 0, 3, idle, 0, true, 2.9, 0, 0},
        // A 66 ms freeze with the idle waits: they cover none of it.
        {"a freeze, idle waits", 66, 3, idle, 0, true, 2.9, 0.2, 0.2},
        // The machine held the main thread 30 ms and the display server
        // 15 ms inside the present that ends the hitch: all of it counts,
        // and without it the gap (23 ms) is no hitch: the hitch is theirs.
        {"a hitch of the machine's", 66, 3,
         [](long n, std::size_t column) {
             return n == hitchAt ? (column == 0 ? 30.0 : column == 2 ? 15.0 : 0) : 0;
         },
         0, true, 30, 45, 68 - periodMs},
        // Waits of 30 ms leave a gap of 38 ms, still a hitch: they explain
        // what they held, not the rest.
        {"waits that leave a hitch", 66, 2,
         [](long n, std::size_t column) { return n == hitchAt && column == 0 ? 30.0 : 0; }, 0, true,
         30, 30, 30},
        // But no more than the gap ran over its period.
        {"waits past the hitch's overrun", 40, 2,
         [](long n, std::size_t) { return n == hitchAt ? 50.0 : 0; }, 0, true, 50, 42 - periodMs,
         42 - periodMs},
        // A stall short of a hitch: its waits may have cost a step, and
        // held no hitch.
        {"a stall, no hitch", 1.7 * periodMs - 2, 2,
         [](long n, std::size_t) { return n == hitchAt ? 20.0 : 0; }, 0, true, 20, 0.7 * periodMs,
         0},
        // Waits of 60 ms spread over gaps on time cost nothing.
        {"waits spread thin", 66, 2,
         [](long n, std::size_t) { return n == hitchAt ? 0 : 60.0 / (presents - 1); }, 0, true,
         60 * (presents - 2.0) / (presents - 1), 0, 0},
        {"a column unread", 66, 2,
         [](long n, std::size_t column) { return column == 1 || n != hitchAt ? -1 : 30.0; }, 0,
         false, 0, 0, 0},
        // The host's time stands for the window and its hitches alike.
        {"no columns, the host's time", 66, 0, idle, 5, false, 0, 5, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::map<long, steprate::Present> log;
        std::vector<double> sofar(row.columns, 0);
        Uint64 at = frequency;
        for (long n = 1; n <= presents; ++n) {
            if (n > 1) {
                const bool hitch = n == hitchAt && row.hitchMs > 0;
                at += static_cast<Uint64>((hitch ? row.hitchMs + 2 : periodMs) * 1e6);
            }
            for (std::size_t c = 0; c < row.columns; ++c) {
                const double grown = n > 1 ? row.growth(n, c) : 0;
                sofar[c] = grown < 0 ? -1 : std::max(0.0, sofar[c]) + grown * 1e6;
            }
            log[n] = {at, at - 1000000, sofar};
        }
        const steprate::FramePathWaits w =
            steprate::framePathWaits(log, rate, 1, presents, row.stolenMs);
        EXPECT_EQ(w.counted, row.counted);
        EXPECT_NEAR(w.mainMs, row.mainMs, 1e-6);
        EXPECT_NEAR(w.cost.windowMs, row.windowMs, 1e-6);
        EXPECT_NEAR(w.cost.hitchMs, row.hitchCostMs, 1e-6);
    }
}

// The page's waits are read from outside the browser, sampled every 2 ms
// on the page's clock: a present takes the sample after it, so a hitch's
// gap holds the waits sampled in it, give or take a sample, and waits
// spread over gaps on time still cost nothing.
TEST(StepReading, PageWaitsSampled) {
    // Sixty presents a period apart from 1 s, but the 31st 80 ms after the 30th.
    std::vector<double> presentsMs = {1000};
    while (presentsMs.size() < 60) {
        presentsMs.push_back(presentsMs.back() + (presentsMs.size() == 30 ? 80 : periodMs));
    }
    const double hitchFrom = presentsMs[29];
    const double hitchTo = presentsMs[30];
    struct Row {
        const char* name;
        // Waits (ms) per ms of the page's clock, in the hitch and elsewhere.
        double inHitch, elsewhere;
        double lowMs, highMs;
    };
    const std::vector<Row> rows = {
        {"the machine held the hitch", 0.5, 0, 37, 41},
        {"waits elsewhere only", 0, 0.05, 0, 0.3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<steprate::WaitSample> samples;
        double waited = 0;
        for (int k = 0; 990 + 2 * k < presentsMs.back() + 10; ++k) {
            const double at = 990 + 2 * k;
            waited += 2e6 * (at > hitchFrom && at <= hitchTo ? row.inHitch : row.elsewhere);
            samples.push_back({at, waited});
        }
        const steprate::FramePathWaits w = steprate::pageWaits(presentsMs, samples, rate, 0);
        EXPECT_TRUE(w.counted);
        EXPECT_GE(w.cost.hitchMs, row.lowMs);
        EXPECT_LE(w.cost.hitchMs, row.highMs);
        EXPECT_EQ(w.cost.windowMs, w.cost.hitchMs);
    }
    const steprate::FramePathWaits none = steprate::pageWaits(presentsMs, {}, rate, 3);
    EXPECT_FALSE(none.counted);
    EXPECT_EQ(none.cost.hitchMs, 3);
}

std::vector<double> inMs(const std::vector<Uint64>& times) {
    std::vector<double> ms;
    ms.reserve(times.size());
    for (const Uint64 t : times) {
        ms.push_back(double(t) / 1e6);
    }
    return ms;
}

std::function<double(int)> upTo(double msLate, uint32_t seed) {
    return [=](int k) { return msLate * 1e6 * simulated::share(k, seed); };
}

// Once a second the browser gives the page no frame for `msHeld` (a pass
// frozen that long holds the frames back as well): "held" in the rows.
std::function<bool(int)> heldBack(double hz, double msHeld) {
    return [=](int k) {
        const double t = k / hz;
        const double intoSecond = t - static_cast<int>(t);
        return intoSecond >= 0.5 && intoSecond < 0.5 + msHeld / 1000.0;
    };
}

struct PageRow {
    const char* name;
    Display display;
    int gateRate;
    double waitedMs;
    Verdict want;
    CostCheck cost;
};

// Four seconds of the passes the game's gate lets through of a display's
// frames, read with the frames the page got.
TEST(StepReading, PagePassesOfTheGate) {
    const Display unthrottled{1000.0, upTo(0.5, 4)};
    const Display held20{144.0, upTo(1.0, 6), heldBack(144.0, 20)};
    const Display held45{144.0, upTo(1.0, 8), heldBack(144.0, 45)};
    const Display frozen{60.0, upTo(1.0, 9), heldBack(60.0, 60)};
    const std::vector<PageRow> rows = {
        {"60 Hz, frames up to 5 ms late", {60.0, upTo(5.0, 1)}, rate, 0, Verdict::within, none},
        {"144 Hz, frames up to 2 ms late", {144.0, upTo(2.0, 3)}, rate, 0, Verdict::within, none},
        {"unthrottled", unthrottled, rate, 0, Verdict::within, none},
        {"a fast gate, unthrottled", unthrottled, rate + 2, plenty, Verdict::fast, none},
        // A slow gate on a display at the rate turns a frame away now and
        // then: a gap of two periods it left itself, no stall.
        {"a slow gate, 60 Hz", {60.0, upTo(1.0, 2)}, rate - 2, plenty, Verdict::unexplained, none},
        // The gate makes up what a short hold held up, but the hold shows:
        // only the machine's waits excuse it.
        {"144 Hz, 20 ms held, the waits cover it", held20, rate, plenty, Verdict::explained,
         madeUp},
        {"144 Hz, 20 ms held, no waits", held20, rate, 0, Verdict::stutter, madeUp},
        // Four passes due when frames come again: the one it could not make
        // up is lost, and the late stretch counts it.
        {"144 Hz, 45 ms held, the waits cover it", held45, rate, plenty, Verdict::explained,
         allOfThem},
        // A pass frozen 60 ms once a second: a hitch the waits must explain.
        {"60 Hz, frozen 60 ms, no waits", frozen, rate, 0, Verdict::stutter, allOfThem},
        {"60 Hz, frozen 60 ms, the waits cover it", frozen, rate, plenty, Verdict::explained,
         allOfThem},
    };
    for (const PageRow& row : rows) {
        const Uint64 start = 5 * frequency;
        const Uint64 length = 4 * frequency;
        const Reading r = steprate::pageReading(
            inMs(simulated::gatedPasses(row.display, row.gateRate, start, length, frequency)),
            inMs(simulated::givenFrames(row.display, start, length, frequency)), rate);
        const steprate::Judgement j = steprate::judge(r, rate, 0.01, waitsOf(row.waitedMs));
        SCOPED_TRACE(::testing::Message()
                     << row.name << ": " << r.measured << " steps/s, " << r.missing << " missing, "
                     << r.stalls << " stalls costing " << r.stallSteps << ", " << r.stutters
                     << " hitches of " << r.stutterMs << " ms");
        EXPECT_EQ(steprate::verdictName(j.verdict), std::string(steprate::verdictName(row.want)));
        EXPECT_TRUE(row.cost(r.missing, r.stallSteps, j.unstalled, j.high));
    }
}

// The gate's decisions replayed on the frame times the page recorded: the
// frames of a gate at the rate match, frame for frame; a gate two passes a
// second off does not, nor does a frame that presented twice or not at all.
TEST(StepReading, GateDecisionsReplayed) {
    const Display display{1000.0, upTo(0.5, 12)};
    const auto recorded = [&](int gateRate) {
        const std::vector<Uint64> given = simulated::givenFrames(display, 0, frequency, frequency);
        const std::vector<Uint64> passes =
            simulated::gatedPasses(display, gateRate, 0, frequency, frequency);
        std::vector<steprate::PageFrame> frames;
        for (const Uint64 t : given) {
            const bool passed = std::binary_search(passes.begin(), passes.end(), t);
            frames.push_back({double(t) / 1e6, passed ? 1 : 0, 1});
        }
        return frames;
    };
    std::vector<steprate::PageFrame> frames = recorded(rate);
    EXPECT_TRUE(steprate::gateMismatches(frames, rate, 0).empty());
    EXPECT_FALSE(steprate::gateMismatches(recorded(rate + 2), rate, 0).empty());
    EXPECT_FALSE(steprate::gateMismatches(recorded(rate - 2), rate, 0).empty());
    // Each start of the game has a gate of its own: the same frames under a
    // second start match as well.
    std::vector<steprate::PageFrame> twice = frames;
    for (steprate::PageFrame f : frames) {
        f.loop = 2;
        twice.push_back(f);
    }
    EXPECT_TRUE(steprate::gateMismatches(twice, rate, 0).empty());
    frames[500].presents = frames[500].presents > 0 ? 0 : 1;
    const std::vector<steprate::PageFrame> wrong = steprate::gateMismatches(frames, rate, 0);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].atMs, frames[500].atMs);
    EXPECT_TRUE(steprate::gateMismatches(frames, rate, frames[501].atMs).empty());
}

} // namespace
