#include "timing/FrameGate.h"

namespace {
// Passes made up in a row at most, and how many periods past its due time
// a frame may come for the schedule to be kept; the desktop's pacer keeps
// the same.
constexpr Uint64 catchUpLimit = 3;
} // namespace

bool FrameGate::passDue(Uint64 now, Uint64 frequency) {
    const Uint64 period = frequency / static_cast<Uint64>(passesPerSecond);
    // Room for frames that the browser hands out a few milliseconds after
    // their display refresh, yet short of half a period, so that on a 120 Hz
    // display every second frame, not a random one, takes the pass.
    const Uint64 earlyAllowance = period / 3;
    if (!started) {
        started = true;
        due = now + period;
        return true;
    }
    if (now + earlyAllowance < due) {
        return false;
    }
    const bool behind = now >= due + period;
    if (behind && (now >= due + catchUpLimit * period || madeUp == catchUpLimit)) {
        // Too late to make up: on from now, what was missed is lost rather
        // than run in a burst.
        madeUp = 0;
        due = now + period;
        return true;
    }
    // On the grid; when behind, the next pass is due already and goes to
    // the next frame, however soon.
    madeUp = behind ? madeUp + 1 : 0;
    due += period;
    return true;
}
