/*
 * Turns decoded pixels into a static SDL texture, enlarged beforehand where the drawn size allows
 * it. pictureTexture checks the pixel count, then asks blockFactor about each axis separately, so
 * width and height may grow by different factors. If either exceeds 1, inBlocks builds the
 * enlarged copy to upload.
 */
#include "assets/PictureTexture.h"

#include <algorithm>

namespace {

// How many times `size` fits in `drawn` when that is a power of two up to
// 16, else 1.
uint32_t blockFactor(uint32_t size, int drawn) {
    // A width of 25 drawn at 100 gives 4, but at 75 gives 1.
    for (uint32_t factor = 2; factor <= 16; factor *= 2) {
        if (static_cast<uint64_t>(size) * factor == static_cast<uint64_t>(drawn)) {
            return factor;
        }
    }
    return 1;
}

// The pixels with each one a block of blockW x blockH.
std::vector<uint32_t> inBlocks(const DecodedPng& picture, uint32_t blockW, uint32_t blockH) {
    const size_t w = picture.width;
    const size_t outW = w * blockW;
    std::vector<uint32_t> pixels(outW * picture.height * blockH);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint32_t* row = picture.pixels.data() + y * w;
        uint32_t* out = pixels.data() + size_t{y} * blockH * outW;
        for (size_t x = 0; x < w; ++x) {
            std::fill_n(out + x * blockW, blockW, row[x]);
        }
        // The block's first row is complete by now, so the rows below it are plain copies.
        for (uint32_t copy = 1; copy < blockH; ++copy) {
            std::copy_n(out, outW, out + copy * outW);
        }
    }
    return pixels;
}

} // namespace

TexturePtr pictureTexture(SDL_Renderer* renderer, const DecodedPng& picture, int drawW, int drawH) {
    // The copying and the upload trust width x height; fewer pixels would be read past their end.
    if (picture.pixels.empty() || picture.pixels.size() != size_t{picture.width} * picture.height) {
        return nullptr;
    }
    uint32_t blockW = blockFactor(picture.width, drawW);
    uint32_t blockH = blockFactor(picture.height, drawH);
    // 64 x 64 at four times is exactly 65536 and passes; 100 x 100 would be 160000, so both axes
    // fall back to 1.
    if (uint64_t{picture.width} * blockW * picture.height * blockH > maxPrescaledPixels) {
        blockW = 1;
        blockH = 1;
    }
    std::vector<uint32_t> blocks;
    if (blockW > 1 || blockH > 1) {
        blocks = inBlocks(picture, blockW, blockH);
    }
    const std::vector<uint32_t>& pixels = blocks.empty() ? picture.pixels : blocks;
    const int outW = static_cast<int>(picture.width * blockW);
    TexturePtr texture(SDL_CreateTexture(
        renderer, picture.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
        SDL_TEXTUREACCESS_STATIC, outW, static_cast<int>(picture.height * blockH)));
    // The pitch is in bytes, four to a pixel.
    if (!texture || SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), outW * 4) != 0 ||
        (!picture.opaque && SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND) != 0)) {
        return nullptr;
    }
    return texture;
}
