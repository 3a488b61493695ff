#include "timing/FrameGate.h"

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
    if (now >= due + period) {
        // Late by a whole pass or more: on from now, nothing made up.
        due = now + period;
    } else {
        due += period;
    }
    return true;
}
