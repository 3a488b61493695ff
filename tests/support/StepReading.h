#pragma once

// The timed tests' one reading of a window of presents and their one
// verdict on it, for the desktop (X11, Wayland, Wine) and the page alike.
// The machine can take steps away from the game, never add any:
// - faster than the rate, beyond the tolerance: a fail, always;
// - a present gap of more than two periods (a hitch a player sees) that the
//   measured waits do not cover: a fail, as a missing step is;
// - within the tolerance: a pass, whatever the machine did (a skip when a
//   hitch was there and the waits cover it);
// - slower: a skip, with the figures, only when the stalls cost the steps
//   missing (give or take the one the window's two ends can split) and the
//   waits cover the time those steps take; otherwise a fail.
// The waits are those that held the frame path itself (Waits), so a hitch
// and the missing steps are held to the same figure.

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace steprate {

struct Reading {
    // The intervals counted and their time on the game's clock.
    int steps = 0;
    double seconds = 0;
    double measured = 0;
    // Steps short of the rate (negative when over).
    double missing = 0;
    // Gaps of one and a half periods or more, and the steps they cost
    // after what the schedule made up.
    int stalls = 0;
    double stallSteps = 0;
    double longestMs = 0;
    // Gaps under half a period (passes made up) and those near one.
    int early = 0;
    int mid = 0;
    // How long the presents held the game, in all and at most (the desktop's
    // log gives when each present was called; 0 where it does not).
    double heldMs = 0;
    double heldLongestMs = 0;
    // Gaps of more than two periods, and how long they held the game beyond
    // the one period each would have taken.
    int stutters = 0;
    double stutterMs = 0;
};

// A desktop present: the game's clock (ns) as it returned and, where the
// log gives it, as it was called (0 when not); and, where the counter
// counted them, the waits of the frame path so far (ns): the presenting
// thread's for a CPU, then each server's threads' inside presents.
struct Present {
    Uint64 at = 0;
    Uint64 called = 0;
    std::vector<double> waitedNs;
};

// The desktop's reading of presents `first` to `last` (by number). What a
// stall cost is read from the floor of the lag: how many passes a present is
// behind the first at the game's own pace. A busy machine holds presents late
// for several frames after a stall, so the lag at one present is not what
// was lost; the lowest lag over the next presents is, since a present on
// schedule is behind by no less than the passes dropped before it.
Reading desktopReading(const std::map<long, Present>& presents, int rate, long first, long last);

// The page's reading of its present times and the animation frames the
// browser gave the game (ms, on the page's clock). A gap is a stall only
// where no frame came for as long either: a gate slower than the display
// turned frames away itself. A stall and the gaps after it clearly shorter
// than a period (passes the gate made up), up to the first gap of about a
// period, make a late stretch, which costs its length in periods less one
// step a gap. (The floor of the lag would also rise by each frame a slower
// gate turned away near a stall.)
Reading pageReading(const std::vector<double>& presentsMs, const std::vector<double>& framesMs,
                    int rate);

// Several windows read as one (the page's walks there and back).
Reading together(const std::vector<Reading>& windows);

enum class Verdict { within, fast, stutter, unexplained, explained, untimed };

struct Judgement {
    Verdict verdict = Verdict::untimed;
    double low = 0;
    double high = 0;
    // The time the missing steps take.
    double lostMs = 0;
    // Steps a second with what the stalls cost given back: the game's own pace.
    double unstalled = 0;
    // A rate within the bounds only because the stalls slowed a faster game
    // into them, and the waits cover what they cost: how a planted fast copy
    // on a busy machine passes without its fault being passed.
    bool slowedIntoBounds = false;
};

// What the machine's waits could have cost the game (ms), which the
// verdict holds the hitches and the missing steps to: `hitchMs` for the
// hitches, `windowMs` for the steps missing over the window. Each holds
// the time the host of a virtual machine took from a CPU, which no run
// queue shows. (framePathWaits makes them of the desktop's present log.)
struct Waits {
    double hitchMs = 0;
    double windowMs = 0;
};

// The desktop's waits: the frame path's waits in each present gap (from the
// counter's columns, Present::waitedNs: the game's main thread's all the
// while, the servers' and the game's helpers' inside the present that ends
// the gap), counted only in the gaps that could cost what they are held
// to, and only as far as they ran the gap over its period (the pacer's
// sleep took up the rest). For the missing steps, those in the stalls'
// gaps (the schedule makes up a shorter gap, and a wait in one cost no
// step), with the host's `stolenMs` over the whole window. For the hitches,
// those in each hitch's own gap (a hitch is one stretch of time) with the
// host's time (no gap's share of it is known): all of the hitch when
// without them the gap is no hitch, two periods or less, else what they
// held.
struct FramePathWaits {
    // Whether the counter counted the threads' waits (else only the stolen time).
    bool counted = false;
    // Over the whole window, for the log: the main thread's, and each
    // column's after it (the game's helpers', each server's) inside presents.
    double mainMs = 0;
    std::vector<double> columnMs;
    double stolenMs = 0;
    // What they could have cost.
    Waits cost;
};

FramePathWaits framePathWaits(const std::map<long, Present>& presents, int rate, long first,
                              long last, double stolenMs);

// A reading of the page's frame path's waits from outside the browser: the
// page's clock (ms) and the waits so far (ns) of the threads a frame of the
// page passes through, summed.
struct WaitSample {
    double atMs = 0;
    double waitedNs = 0;
};

// The page's waits, held to its present times (ms) as the desktop's are:
// each present takes the first sample at or after it, so a gap counts the
// waits from about its start (a sample's spacing late) to its end (as much
// late). Without samples, the host's time alone.
FramePathWaits pageWaits(const std::vector<double>& presentsMs,
                         const std::vector<WaitSample>& samples, int rate, double stolenMs);

Judgement judge(const Reading& reading, int rate, double tolerance, const Waits& waits);

const char* verdictName(Verdict verdict);

// A frame of the page as its probe recorded it: the game's first clock
// reading in it (ms, performance.now), the presents it made, and which start
// of the game ran it (each has a gate of its own).
struct PageFrame {
    double atMs = 0;
    int presents = 0;
    int loop = 0;
};

// The frames from `sinceMs` on whose presents differ from what the game's
// own FrameGate decides for their readings, replayed from the first frame of
// each start: a frame that ran a pass presents.
std::vector<PageFrame> gateMismatches(const std::vector<PageFrame>& frames, int rate,
                                      double sinceMs);

// The page's counter as SDL makes it of a performance.now reading, in
// nanoseconds: seconds and nanoseconds apart, as Emscripten's clock_gettime
// splits it.
Uint64 pageCounter(double ms);

} // namespace steprate
