// A stand-in for SDL's present, for present-waits-test.sh: it waits as long
// as KESTRIVAL_FAKE_PRESENT_MS says, asleep, as a game waits on its display
// server inside a present. Built as a library of its own, so the present
// counter's preload stands in front of it as it stands in front of SDL.
#include <ctime>

#include <cstdlib>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* /*renderer*/) {
    const char* ms = std::getenv("KESTRIVAL_FAKE_PRESENT_MS");
    const long wait = ms != nullptr ? std::atol(ms) : 0;
    const timespec length{wait / 1000, (wait % 1000) * 1000000};
    nanosleep(&length, nullptr);
}
