/*
 * Moves the schedule on by one pass, either one period along the grid or by starting the grid
 * again at the current reading.
 */
#include "timing/FrameSchedule.h"

Uint64 FrameSchedule::take(Uint64 now, Uint64 frequency) {
    const Uint64 step = period(frequency);
    const Uint64 next = due + step;
    const bool late = now >= next + onTimePeriods * step;
    // With a step of 10 and next at 100, a reading of 120 can still be made up, while 130 restarts
    // the grid.
    if (!begun || (late && (now - next >= catchUpLimit * step || madeUp == catchUpLimit))) {
        begun = true;
        due = now;
        madeUp = 0;
        return now;
    }
    due = next;
    madeUp = late ? madeUp + 1 : 0;
    return next;
}
