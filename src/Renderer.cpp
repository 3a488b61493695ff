#include "Renderer.h"

#include "SdlOwners.h"

#include <climits>

namespace {

constexpr int maxTextSide = 4096;

} // namespace

void drawTexture(SDL_Renderer* renderer, SDL_Texture* texture, int x, int y, int w, int h) {
    SDL_Rect src{0, 0, 0, 0};
    SDL_QueryTexture(texture, nullptr, nullptr, &src.w, &src.h);
    SDL_Rect dist{x, y, w, h};
    SDL_RenderCopy(renderer, texture, &src, &dist);
}

void drawText(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, int x, int y,
              SDL_Color color) {
    // Measured first: a font whose glyphs are huge would make the text's
    // surface take gigabytes, where the game's lines are a few hundred
    // pixels wide.
    SDL_Rect dist{x, y, 0, 0};
    if (font == nullptr || TTF_SizeText(font, text.c_str(), &dist.w, &dist.h) != 0 ||
        dist.w > maxTextSide || dist.h > maxTextSide) {
        return;
    }
    // Each step stops at the first failure (an empty text renders no
    // surface), so no null handle goes on to the next call; the owners
    // release what was made on every path.
    SurfacePtr surface(TTF_RenderText_Solid(font, text.c_str(), color));
    if (!surface) {
        return;
    }
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer, surface.get()));
    if (!texture) {
        return;
    }
    SDL_Rect src{0, 0, 0, 0};
    SDL_QueryTexture(texture.get(), nullptr, nullptr, &src.w, &src.h);
    SDL_RenderCopy(renderer, texture.get(), &src, &dist);
    // The surface first, then the texture.
    surface.reset();
    texture.reset();
}

void drawCircle(SDL_Renderer* renderer, int centreX, int centreY, int radius) {
    // A centre within a radius of the ends of the int range (a mouse report
    // far outside the window) would overflow the sums below; such a circle
    // lies off every window, so nothing is lost by leaving it out.
    if (radius > 0 && (centreX < INT_MIN + radius || centreX > INT_MAX - radius ||
                       centreY < INT_MIN + radius || centreY > INT_MAX - radius)) {
        return;
    }
    // Midpoint walk over one octant, mirrored eightfold.
    const int diameter = radius * 2;
    int x = radius - 1;
    int y = 0;
    int tx = 1;
    int ty = 1;
    int error = tx - diameter;

    while (x >= y) {
        SDL_RenderDrawPoint(renderer, centreX + x, centreY - y);
        SDL_RenderDrawPoint(renderer, centreX + x, centreY + y);
        SDL_RenderDrawPoint(renderer, centreX - x, centreY - y);
        SDL_RenderDrawPoint(renderer, centreX - x, centreY + y);
        SDL_RenderDrawPoint(renderer, centreX + y, centreY - x);
        SDL_RenderDrawPoint(renderer, centreX + y, centreY + x);
        SDL_RenderDrawPoint(renderer, centreX - y, centreY - x);
        SDL_RenderDrawPoint(renderer, centreX - y, centreY + x);

        // Two separate tests: one step can move both y and x.
        if (error <= 0) {
            ++y;
            error += ty;
            ty += 2;
        }
        if (error > 0) {
            --x;
            tx += 2;
            error += tx - diameter;
        }
    }
}
