#pragma once

#include <functional>

// Runs pass until it returns false, then finish. On the desktop that is a
// plain loop, and runMainLoop returns after finish. In a web page the browser
// runs the loop: it calls back once per animation frame and must get control
// back at once, so a frame gate decides which frames run a pass, and the
// program ends with status 0 after finish (the page hears of it through
// Module.onExit); runMainLoop never returns there, and main's own frame is
// gone, so what the passes use lives on the heap.
void runMainLoop(std::function<bool()> pass, std::function<void()> finish);
