#include "timing/FrameGate.h"

bool FrameGate::passDue(Uint64 now, Uint64 frequency) {
    // Room for frames that the browser hands out a few milliseconds after
    // their display refresh, yet short of half a period, so that on a 120 Hz
    // display every second frame, not a random one, takes the pass.
    const Uint64 earlyAllowance = passes.period(frequency) / 3;
    if (passes.started() && now + earlyAllowance < passes.nextDue(frequency)) {
        return false;
    }
    passes.take(now, frequency);
    return true;
}
