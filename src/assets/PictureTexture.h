#pragma once

#include "SdlOwners.h"
#include "assets/PngDecode.h"

#include <SDL.h>

// The texture of a decoded picture, in the pixel format the renderer would
// convert it to anyway: RGB888 copied without blending when every pixel is
// opaque, else ARGB8888, blended. Made at drawW x drawH when that is a whole
// power of two times its size (2 to 16), up to maxPrescaledPixels, so its
// copies need no scaling and show the same pixels. Null when SDL cannot make
// it (docs/palette-pictures.md).
constexpr int maxPrescaledPixels = 64 * 1024;
TexturePtr pictureTexture(SDL_Renderer* renderer, const DecodedPng& picture, int drawW = 0,
                          int drawH = 0);
