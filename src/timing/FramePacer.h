#pragma once

#include <SDL.h>

// Holds a screen to a steady frame rate, so play runs at the same speed on
// every machine and a still screen does not keep a core busy. Each frame is
// due one period after the previous one was due. A frame that ends late, as
// when the system wakes the game late or a coarse timer (Windows' 15.6 ms
// tick) rounds its sleep up, keeps the schedule: the passes it held up run
// at once, up to three in a row, so play loses no time. A
// frame later than that, as after a stall, starts the schedule again from
// now: a second's stall never becomes a second of play run in a burst.
class FramePacer {
public:
    explicit FramePacer(int framesPerSecond) : framesPerSecond(framesPerSecond) {}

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
    int framesPerSecond;
    // Whether a frame has been scheduled: a counter may read 0 at the first.
    bool started = false;
    Uint64 due = 0;
    // Passes run at once in a row to make up for a late frame.
    Uint64 madeUp = 0;
};
