#pragma once

#include "timing/FrameSchedule.h"

#include <SDL.h>

// Holds a screen to a steady frame rate, so play runs at the same speed on
// every machine and a still screen does not keep a core busy. A frame that
// ends late, as when the system wakes the game late or a coarse timer
// (Windows' 15.6 ms tick) rounds its sleep up, keeps the schedule, and the
// frames it held up go on without a wait (FrameSchedule: the bounds of that).
class FramePacer {
public:
    // A frame that goes on after its due time is one made up.
    explicit FramePacer(int framesPerSecond) : frames(framesPerSecond, 0) {}

    // Call right after presenting: sleeps until the next frame is due.
    void waitForNextFrame();

    // The counter reading to wait until, given the reading now; advances the
    // schedule. Returns now itself when no wait is due.
    Uint64 schedule(Uint64 now, Uint64 frequency);

    // How many counts to sleep from the reading now: none when no wait is
    // due or pacing is off. Advances the schedule either way; the one wait
    // waitForNextFrame does is this one.
    Uint64 countsToWait(Uint64 now, Uint64 frequency);

    // Whether the screens wait out their frames at all, this pacer's and the
    // title screen's own wait alike. Tests that drive many frames turn it
    // off, and so does a host that paces the passes itself, where a wait
    // would only block it; the schedule is kept.
    static void setEnabled(bool enabled);
    static bool isEnabled();

private:
    FrameSchedule frames;
};
