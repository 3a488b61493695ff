#pragma once

#include "SdlOwners.h"

#include <SDL.h>
#include <SDL_ttf.h>

// The font of every text in the game, and its point size.
inline constexpr char fontPath[] = "./res/font.ttf";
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
