#pragma once

#include "SdlOwners.h"
#include "assets/PngCheck.h"

#include <SDL.h>

// The texture of an 8-bit palette picture, made straight from the rows
// checkPng kept (already inflated and unfiltered): each index looked up in
// the palette right into the texture's own pixel format, the one the
// renderer would have converted a decoded picture to. The texture is what
// decoding and converting would have made: opaque pictures give an RGB888 texture copied without
// blending; one fully transparent palette entry (and every other opaque)
// gives an ARGB8888 texture, that entry's pixels with alpha 0, blended.
//
// When the picture is to be drawn at drawW x drawH, a whole power of two
// times its size in each direction (2, 4, ... 16), and that is at most
// maxPrescaledPixels, the texture is made at that size, each pixel a block:
// its copy then needs no scaling, and nearest-pixel scaling by such factors
// gives exactly those blocks, so the same pixels reach the window.
//
// Null for a picture whose rows were not kept (depth, colour type,
// interlacing, size) or whose entries are partly transparent, and when SDL
// cannot make the texture; the caller then decodes it the general way.
constexpr int maxPrescaledPixels = 64 * 1024;
TexturePtr paletteTexture(SDL_Renderer* renderer, const CheckedPng& picture, int drawW = 0,
                          int drawH = 0);
