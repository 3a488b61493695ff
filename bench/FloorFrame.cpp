/*
 * Paints a pattern into a surface in memory and turns it into a texture the caller must destroy;
 * drawing then only copies it.
 */
#include "FloorFrame.h"

#include "platform/GameWindow.h"

namespace floorframe {

SDL_Texture* makePicture(SDL_Renderer* renderer, bool withAlpha) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, windowW, windowH, 32, withAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return nullptr;
    }
    // Stripes rather than one colour, so no path can skip work on a flat fill.
    for (int y = 0; y < surface->h; ++y) {
        // Rows are stepped in bytes by pitch, which can exceed four times the width.
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            // At y 0, x 0 to 9 gives 0x60 and x 10 to 19 gives 0x50; ten rows down they swap.
            const Uint8 shade = static_cast<Uint8>((x / 10 + y / 10) % 2 ? 0x50 : 0x60);
            row[x] = SDL_MapRGBA(surface->format, shade, static_cast<Uint8>(shade + 0x10), 0x40,
                                 withAlpha ? 0xC0 : 0xFF);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    // The texture has its own copy of the pixels, so the surface goes even when creation failed.
    SDL_FreeSurface(surface);
    return texture;
}

void draw(SDL_Renderer* renderer, SDL_Texture* picture) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

} // namespace floorframe
