#pragma once

#include <SDL.h>

// The schedule the pacer and the page's gate keep: passes due one period
// apart on a fixed grid, so lateness does not pile up. A pass taken late keeps
// the grid, and the passes it held up follow at once, at most catchUpLimit
// made up in a row. The pass after those, or any pass catchUpLimit periods
// late or more (a stall, a hidden page), starts the grid again from now and
// runs at once too: what was missed is lost, not run in a burst. So after a
// late frame the pacer runs up to four passes with no wait between: three
// made up, then the restart pass.
class FrameSchedule {
public:
    static constexpr Uint64 catchUpLimit = 3;

    // onTimePeriods: how many whole periods past its due time a pass still
    // counts as on time: none for the pacer, one for the gate, which takes a
    // pass a little late whenever the display's frame comes.
    FrameSchedule(int passesPerSecond, Uint64 onTimePeriods)
        : passesPerSecond(passesPerSecond), onTimePeriods(onTimePeriods) {}

    Uint64 period(Uint64 frequency) const {
        return frequency / static_cast<Uint64>(passesPerSecond);
    }

    bool started() const { return begun; }

    // When the next pass is due; only once started.
    Uint64 nextDue(Uint64 frequency) const { return due + period(frequency); }

    // Takes the next pass at the counter reading now and moves the schedule
    // past it. Returns the time the pass was due, or now when it starts the
    // schedule (the first pass, or one too late to make up).
    Uint64 take(Uint64 now, Uint64 frequency);

private:
    int passesPerSecond;
    Uint64 onTimePeriods;
    // A counter may read 0 at the first pass, so the start is kept apart.
    bool begun = false;
    // When the last pass taken was due.
    Uint64 due = 0;
    // Passes taken late in a row.
    Uint64 madeUp = 0;
};
