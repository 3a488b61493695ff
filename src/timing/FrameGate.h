#pragma once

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
// holds frames back, the schedule is kept and the passes missed go to the
// frames that follow, up to three in a row (a display faster than 60
// Hz has frames to spare for them; at 60 Hz they are lost). A frame later
// than that, as when the page was hidden, starts the schedule again from now
// rather than making up seconds in a burst. Since the schedule only moves on
// by whole periods, no more than the set number of passes run in any second.
class FrameGate {
public:
    explicit FrameGate(int passesPerSecond) : passesPerSecond(passesPerSecond) {}

    // Whether a pass is due at the counter reading now; when it is, the
    // schedule moves on past it.
    bool passDue(Uint64 now, Uint64 frequency);

private:
    int passesPerSecond;
    bool started = false;
    Uint64 due = 0;
    // Passes taken in a row while the one after was due already.
    Uint64 madeUp = 0;
};
