#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

// Copies the whole texture into (x, y, w, h), stretched to fit exactly.
void drawTexture(SDL_Renderer* renderer, SDL_Texture* texture, int x, int y, int w, int h);

// Draws one line of text at its natural size, top-left corner at (x, y).
void drawText(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, int x, int y,
              SDL_Color color);

// Plots a one-pixel circle outline in the renderer's current draw colour.
// The outermost points lie radius - 1 from the centre.
void drawCircle(SDL_Renderer* renderer, int centreX, int centreY, int radius);
