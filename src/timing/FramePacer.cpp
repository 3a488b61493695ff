/*
 * Turns the fixed schedule into sleeps. waitForNextFrame reads the counter, countsToWait works out
 * the gap to the time that schedule returns, and the thread sleeps for that gap. The on/off switch
 * is one value for all pacers.
 */
#include "timing/FramePacer.h"

#include <chrono>
#include <thread>

namespace {
bool pacingEnabled = true;
} // namespace

void FramePacer::setEnabled(bool enabled) {
    pacingEnabled = enabled;
}

bool FramePacer::isEnabled() {
    return pacingEnabled;
}

Uint64 FramePacer::schedule(Uint64 now, Uint64 frequency) {
    const Uint64 due = frames.take(now, frequency);
    // A late frame goes on at once.
    return due > now ? due : now;
}

Uint64 FramePacer::countsToWait(Uint64 now, Uint64 frequency) {
    // Runs before the switch is tested: returning early above it would leave the schedule behind
    // while pacing is off.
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
