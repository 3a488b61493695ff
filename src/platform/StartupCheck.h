#pragma once

// SDL falls back to an invisible "offscreen" window when there is no display,
// and the game would then run unseen for ever. True when the video driver in
// use draws nowhere and nobody asked for it through SDL_VIDEODRIVER (the
// headless tests ask for it).
bool runningWithoutDisplay();
