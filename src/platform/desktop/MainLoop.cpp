// The desktop's loop: the screens wait out their own frames.
#include "platform/MainLoop.h"

void runMainLoop(std::function<bool()> pass, std::function<void()> finish) {
    while (pass()) {
    }
    finish();
}
