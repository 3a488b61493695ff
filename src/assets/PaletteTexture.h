#pragma once

#include "SdlOwners.h"
#include "assets/PngCheck.h"

#include <SDL.h>

// The texture of an 8-bit palette picture, straight from the rows checkPng
// kept, the pixels decoding would have given; made at drawW x drawH when
// that is a whole power of two times its size, up to maxPrescaledPixels.
// Null when it cannot be made so; the caller then decodes the picture
// (docs/palette-pictures.md: the formats, the sizes, when it is null).
constexpr int maxPrescaledPixels = 64 * 1024;
TexturePtr paletteTexture(SDL_Renderer* renderer, const CheckedPng& picture, int drawW = 0,
                          int drawH = 0);
