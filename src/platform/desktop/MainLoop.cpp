// The desktop's loop: the screens wait out their own frames.
#include "platform/MainLoop.h"

// By value, as the page's loop takes them to keep them on the heap; here they
// are only called.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void runMainLoop(std::function<bool()> pass, std::function<void()> finish) {
    while (pass()) {
    }
    finish();
}
