#pragma once

#include "WindowSize.h"

#include <SDL.h>

#include <cstdint>

// A software renderer of the window's size (or another) drawing into a
// surface, so a test can draw as a screen does and read every pixel back
// without a window.
class Canvas {
public:
    explicit Canvas(int width = windowW, int height = windowH);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }

    // Fills the whole canvas with one colour.
    void clear(Uint8 r, Uint8 g, Uint8 b);
    // The colour at (x, y); alpha is always 255.
    SDL_Color pixel(int x, int y) const;
    bool isColour(int x, int y, Uint8 r, Uint8 g, Uint8 b) const;
    // How many pixels of the given colour lie in the rectangle.
    int count(const SDL_Rect& area, Uint8 r, Uint8 g, Uint8 b) const;
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};
