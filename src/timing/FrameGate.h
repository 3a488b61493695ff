#pragma once

#include "timing/FrameSchedule.h"

#include <SDL.h>

// For a host that calls the frame loop at a rate of its own (a browser's
// animation frames follow the display: 60, 120, 144 a second or, unthrottled,
// far more): lets a pass through only when one is due, so play keeps its
// speed whatever the display.
//
// Passes are due on a schedule one period apart, not a period after the last
// pass: frames come with jitter, and a gate that waited a full period would
// turn away every frame that comes a little early and halve the rate. A frame
// up to a third of a period early still takes its pass. When the browser
// holds frames back, the passes missed go to the frames that follow (a
// display faster than 60 Hz has frames to spare for them; at 60 Hz they are
// lost), within FrameSchedule's bounds. Since the schedule only moves on by
// whole periods, no more than the set number of passes run in any second.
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
