#include "assets/PaletteTexture.h"

#include <algorithm>

namespace {

// The one entry that is fully transparent while all others are opaque, or
// -1 when none is; false when the transparency is of any other kind.
bool colourKey(const CheckedPng& picture, int& key) {
    key = -1;
    for (size_t i = 0; i < picture.transparency.size(); ++i) {
        const uint8_t alpha = picture.transparency[i];
        if (alpha == 0 && key < 0) {
            key = static_cast<int>(i);
        } else if (alpha != 255) {
            return false;
        }
    }
    return true;
}

// How many times `size` fits in `drawn` when that is a power of two up to
// 16, else 1.
uint32_t blockFactor(uint32_t size, int drawn) {
    for (uint32_t factor = 2; factor <= 16; factor *= 2) {
        if (static_cast<uint64_t>(size) * factor == static_cast<uint64_t>(drawn)) {
            return factor;
        }
    }
    return 1;
}

} // namespace

TexturePtr paletteTexture(SDL_Renderer* renderer, const CheckedPng& picture, int drawW, int drawH) {
    // Rows come only with the kind of picture made here, one index a pixel.
    const size_t w = picture.width;
    int key = -1;
    if (picture.rows.empty() || picture.rows.size() != w * picture.height ||
        !colourKey(picture, key)) {
        return nullptr;
    }
    const bool keyed = key >= 0;
    // Each entry as a pixel of the texture's format; the check has made
    // sure that no index lies past the palette.
    uint32_t lookup[256] = {};
    const size_t entries = std::min<size_t>(picture.palette.size() / 3, 256);
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* rgb = picture.palette.data() + 3 * i;
        const uint32_t alpha = keyed && static_cast<int>(i) != key ? 0xff000000u : 0;
        lookup[i] = alpha | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }

    uint32_t blockW = blockFactor(picture.width, drawW);
    uint32_t blockH = blockFactor(picture.height, drawH);
    if (uint64_t{picture.width} * blockW * picture.height * blockH > maxPrescaledPixels) {
        blockW = 1;
        blockH = 1;
    }
    const size_t outW = w * blockW;
    std::vector<uint32_t> pixels(outW * picture.height * blockH);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.rows.data() + y * w;
        uint32_t* out = pixels.data() + y * blockH * outW;
        if (blockW == 1) {
            for (size_t x = 0; x < w; ++x) {
                out[x] = lookup[row[x]];
            }
        } else {
            for (size_t x = 0; x < w; ++x) {
                std::fill_n(out + x * blockW, blockW, lookup[row[x]]);
            }
        }
        for (uint32_t copy = 1; copy < blockH; ++copy) {
            std::copy_n(out, outW, out + copy * outW);
        }
    }

    TexturePtr texture(SDL_CreateTexture(renderer,
                                         keyed ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STATIC, static_cast<int>(outW),
                                         static_cast<int>(picture.height * blockH)));
    if (!texture ||
        SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), static_cast<int>(outW * 4)) != 0 ||
        (keyed && SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND) != 0)) {
        return nullptr;
    }
    return texture;
}
