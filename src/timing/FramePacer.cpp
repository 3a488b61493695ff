#include "timing/FramePacer.h"

#include <chrono>
#include <thread>

namespace {
bool pacingEnabled = true;
// Passes made up in a row at most, and how many periods past its due time
// a frame may end for the schedule to be kept.
constexpr Uint64 catchUpLimit = 3;
} // namespace

void FramePacer::setEnabled(bool enabled) {
    pacingEnabled = enabled;
}

bool FramePacer::isEnabled() {
    return pacingEnabled;
}

Uint64 FramePacer::schedule(Uint64 now, Uint64 frequency) {
    const Uint64 period = frequency / static_cast<Uint64>(framesPerSecond);
    const Uint64 next = due + period;
    const bool late = now >= next;
    if (!started || (late && (now - next >= catchUpLimit * period || madeUp == catchUpLimit))) {
        // First frame, or too late to make up: the schedule starts again
        // from now, and what was missed is lost rather than run in a burst.
        started = true;
        due = now;
        madeUp = 0;
        return now;
    }
    // On the grid; after a late frame the pass due at next runs at once.
    due = next;
    madeUp = late ? madeUp + 1 : 0;
    return late ? now : next;
}

Uint64 FramePacer::countsToWait(Uint64 now, Uint64 frequency) {
    const Uint64 until = schedule(now, frequency);
    if (!pacingEnabled || until <= now) {
        return 0;
    }
    return until - now;
}

void FramePacer::waitForNextFrame() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 counts = countsToWait(SDL_GetPerformanceCounter(), frequency);
    if (counts == 0) {
        return;
    }
    // SDL_Delay counts whole milliseconds; a finer sleep keeps the rate exact.
    const double seconds = static_cast<double>(counts) / static_cast<double>(frequency);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
