#pragma once

// A simulated clock for the timing tests: the desktop pacer's presents on a
// machine the test describes (how long each pass works, when a sleep wakes),
// the page gate's passes on the animation frames of a display it describes,
// and the readings of a timeline of presents or passes. The test is the
// clock and the sleep; the pacer answers each frame's wait as it does in the
// game (countsToWait is the one wait waitForNextFrame does), and the gate
// each animation frame as the page's main loop asks it.

#include "timing/FrameGate.h"
#include "timing/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace simulated {

// A repeatable pseudo-random share in [0, 1) per frame, from a generator of
// the tests' own: the game's rand stays untouched.
inline double share(int frame, uint32_t seed) {
    uint32_t state = seed ^ (static_cast<uint32_t>(frame) * 2654435761u);
    for (int i = 0; i < 3; ++i) {
        state = state * 1664525u + 1013904223u;
    }
    return (state >> 8) / double(1u << 24);
}

// A sleep asked to end at `until` (the pass ended at `now`) that ends then.
inline Uint64 onTime(Uint64, Uint64 until, int) {
    return until;
}

// What the machine does to frame number `frame`: how long its pass takes,
// given the time since the run began, and when a sleep asked to end at
// `until` ends.
struct Machine {
    std::function<Uint64(int frame, Uint64 elapsed)> work;
    std::function<Uint64(Uint64 now, Uint64 until, int frame)> wake = onTime;
};

struct PacedRun {
    // When each pass presented; the last may be the first at or after the
    // end of the run, presented before the clock was read again.
    std::vector<Uint64> presents;
    // Passes one after another with no sleep between, before the end.
    int longestWithoutWait = 0;
};

// The tests' set-up turns pacing off for the screens; the pacer here waits.
class PacingOn {
public:
    PacingOn() : was(FramePacer::isEnabled()) { FramePacer::setEnabled(true); }
    ~PacingOn() { FramePacer::setEnabled(was); }
    PacingOn(const PacingOn&) = delete;
    PacingOn& operator=(const PacingOn&) = delete;

private:
    bool was;
};

// A FramePacer at `rate` from the counter reading `start` for `length`
// counts at `frequency`: each pass works, presents and waits as the pacer
// says.
inline PacedRun pacedPresents(const Machine& machine, int rate, Uint64 start, Uint64 length,
                              Uint64 frequency) {
    const PacingOn pacing;
    FramePacer pacer(rate);
    PacedRun run;
    Uint64 now = start;
    int unwaited = 0;
    for (int frame = 0; now < start + length; ++frame) {
        now += machine.work(frame, now - start);
        run.presents.push_back(now);
        if (now >= start + length) {
            break;
        }
        ++unwaited;
        run.longestWithoutWait = std::max(run.longestWithoutWait, unwaited);
        const Uint64 counts = pacer.countsToWait(now, frequency);
        // The first frame has no wait after it: nothing was made up there.
        if (counts > 0 || frame == 0) {
            now = std::max(now, machine.wake(now, now + counts, frame));
            unwaited = 0;
        }
    }
    return run;
}

// A display's frames: frame k of a display at hz is shown at k / hz, handed
// to the page `delay(k)` counts later; `held(k)` says whether the browser
// gave the page that frame at all (a busy or hidden page is skipped).
struct Display {
    double hz;
    std::function<double(int)> delay = [](int) { return 0.0; };
    std::function<bool(int)> held = [](int) { return false; };
};

// The counter readings at which the page gets the frames the display shows
// from the counter reading `start` for `length` counts at `frequency`. A
// frame handed over before the one before it is not handed over at all.
inline std::vector<Uint64> givenFrames(const Display& display, Uint64 start, Uint64 length,
                                       Uint64 frequency) {
    std::vector<Uint64> frames;
    Uint64 last = 0;
    for (int k = 0;; ++k) {
        const double t = k * double(frequency) / display.hz;
        if (t >= double(length)) {
            break;
        }
        const Uint64 now = start + static_cast<Uint64>(t + display.delay(k));
        if (display.held(k) || now < last) {
            continue;
        }
        last = now;
        frames.push_back(now);
    }
    return frames;
}

// The passes a FrameGate at `rate` lets through of those frames.
inline std::vector<Uint64> gatedPasses(const Display& display, int rate, Uint64 start,
                                       Uint64 length, Uint64 frequency) {
    FrameGate gate(rate);
    std::vector<Uint64> passes;
    for (const Uint64 now : givenFrames(display, start, length, frequency)) {
        if (gate.passDue(now, frequency)) {
            passes.push_back(now);
        }
    }
    return passes;
}

// The times of `times` (in order) before `end`.
inline std::vector<Uint64> before(std::vector<Uint64> times, Uint64 end) {
    times.erase(std::lower_bound(times.begin(), times.end(), end), times.end());
    return times;
}

// The most of `times` (in order) that fall in any stretch of `window` counts.
inline int mostInAnyWindow(const std::vector<Uint64>& times, Uint64 window) {
    int most = 0;
    for (auto first = times.begin(); first != times.end(); ++first) {
        const auto end = std::lower_bound(first, times.end(), *first + window);
        most = std::max(most, static_cast<int>(end - first));
    }
    return most;
}

} // namespace simulated
