#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

// Owners for what a frame loads, so nothing leaks on any path; each frame
// still loads its pictures and font anew and releases them before it presents.
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// The point size of every text in the game.
constexpr int fontPointSize = 24;

// Loads a picture; null when it cannot be loaded. The first failure of each
// path in a run is reported on stderr, so a game started from the wrong
// folder says why its window is empty, without flooding the terminal.
TexturePtr loadTexture(SDL_Renderer* renderer, const char* path);

// The same for a picture that is drawn at drawW x drawH: a small palette
// picture drawn at two, four, ... times its size is made at that size, so
// its copies need no scaling; they show the same pixels.
TexturePtr loadTexture(SDL_Renderer* renderer, const char* path, int drawW, int drawH);

// Opens a font at fontPointSize; null when it cannot be opened, reported
// like loadTexture.
FontPtr openFont(const char* path);

// Forgets which paths have been reported, so a test can watch a fresh run.
void resetAssetWarnings();
