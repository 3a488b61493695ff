/*
 * Draws through a software renderer into a 32-bit surface in memory and reads colours straight
 * from that memory.
 */
#include "Canvas.h"

#include <stdexcept>

Canvas::Canvas(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
      renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {
    // Catches both failures, since the renderer is also null without a surface.
    if (renderer_ == nullptr) {
        throw std::runtime_error(SDL_GetError());
    }
}

Canvas::~Canvas() {
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void Canvas::clear(Uint8 r, Uint8 g, Uint8 b) {
    SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
    SDL_RenderClear(renderer_);
}

SDL_Color Canvas::pixel(int x, int y) const {
    // The pitch is in bytes and may exceed four times the width. Coordinates are not checked;
    // callers must stay inside.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    SDL_Color colour{0, 0, 0, 255};
    SDL_GetRGB(value, surface_->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

bool Canvas::isColour(int x, int y, Uint8 r, Uint8 g, Uint8 b) const {
    const SDL_Color c = pixel(x, y);
    return c.r == r && c.g == g && c.b == b;
}

int Canvas::count(const SDL_Rect& area, Uint8 r, Uint8 g, Uint8 b) const {
    int n = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            // Skips the parts of the area outside the canvas, which pixel() must not read.
            if (x >= 0 && y >= 0 && x < width() && y < height() && isColour(x, y, r, g, b)) {
                ++n;
            }
        }
    }
    return n;
}
