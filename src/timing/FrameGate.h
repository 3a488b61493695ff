#pragma once

#include "timing/FrameSchedule.h"

#include <SDL.h>

// For a host that calls the frame loop at a rate of its own (a browser's
// animation frames follow the display: 60, 120, 144 a second or more): lets
// a pass through only when one is due on the schedule, so play keeps its
// speed whatever the display. A frame up to a third of a period early takes
// its pass: frames come with jitter, and a gate that waited for the due time
// would turn away every early one and halve the rate.
class FrameGate {
public:
    // A pass taken less than a period late is on time: the one after it is
    // not due yet.
    explicit FrameGate(int passesPerSecond) : passes(passesPerSecond, 1) {}

    // Whether a pass is due at the counter reading now; when it is, the
    // schedule moves on past it.
    bool passDue(Uint64 now, Uint64 frequency);

private:
    FrameSchedule passes;
};
