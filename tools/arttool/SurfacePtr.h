#pragma once

#include <SDL.h>

#include <memory>

namespace arttool {

// An owner for a surface, so every path out of a step frees it.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace arttool
