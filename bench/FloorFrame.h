#pragma once

#include <SDL.h>

// The floor: the cheapest frame the game's window can show with a picture
// on it. Clear, one opaque picture the size of the window copied, present.
// The frame benchmark and the floor program draw it the same way.
namespace floorframe {

// A window-sized picture made in memory, so the floor does not depend on
// the art: opaque, or with an alpha channel to show what blending adds.
// Null when the renderer cannot make it.
SDL_Texture* makePicture(SDL_Renderer* renderer, bool withAlpha);

// One floor frame: clear, the picture over the whole window, present.
void draw(SDL_Renderer* renderer, SDL_Texture* picture);

} // namespace floorframe
