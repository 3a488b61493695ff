// The page's loop. Animation frames follow the display (60, 120, 144 a second
// or, unthrottled, far more), so the gate lets a pass through only when one
// is due, and play keeps its speed whatever the display.
#include "platform/MainLoop.h"
#include "timing/FrameGate.h"
#include "timing/FrameRate.h"

#include <SDL.h>

#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace {

struct PageLoop {
    std::function<bool()> pass;
    std::function<void()> finish;
    FrameGate gate{gameFrameRate};
};

PageLoop* page = nullptr;

void pageFrame() {
    if (!page->gate.passDue(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency())) {
        return;
    }
    if (page->pass()) {
        return;
    }
    emscripten_cancel_main_loop();
    page->finish();
    delete page;
    page = nullptr;
    std::exit(0);
}

} // namespace

void runMainLoop(std::function<bool()> pass, std::function<void()> finish) {
    page = new PageLoop{std::move(pass), std::move(finish)};
    // Hands the loop to the browser and leaves the caller for good.
    emscripten_set_main_loop(pageFrame, 0, 1);
}
