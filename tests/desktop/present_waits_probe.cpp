// A stand-in game for present-waits-test.sh: PRESENTS presents, asleep
// GAP_MS between them, through the stand-in present of fake_present.cpp.
//
//   present_waits_probe PRESENTS GAP_MS
#include <ctime>

#include <cstdlib>

struct SDL_Renderer;
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer);

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const long presents = std::atol(argv[1]);
    const long gap = std::atol(argv[2]);
    const timespec between{gap / 1000, (gap % 1000) * 1000000};
    for (long n = 0; n < presents; ++n) {
        SDL_RenderPresent(nullptr);
        nanosleep(&between, nullptr);
    }
    return 0;
}
