#include "FramePacer.h"

#include <chrono>
#include <thread>

namespace {
bool pacingEnabled = true;
}

void FramePacer::setEnabled(bool enabled) {
    pacingEnabled = enabled;
}

bool FramePacer::isEnabled() {
    return pacingEnabled;
}

Uint64 FramePacer::schedule(Uint64 now, Uint64 frequency) {
    const Uint64 period = frequency / static_cast<Uint64>(framesPerSecond);
    const Uint64 next = due + period;
    if (due == 0 || now >= next) {
        // First frame, or late: the schedule starts again from now.
        due = now;
        return now;
    }
    due = next;
    return due;
}

void FramePacer::waitForNextFrame() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 until = schedule(now, frequency);
    if (!pacingEnabled || until <= now) {
        return;
    }
    // SDL_Delay counts whole milliseconds; a finer sleep keeps the rate exact.
    const double seconds = static_cast<double>(until - now) / static_cast<double>(frequency);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
