#include "assets/PaletteTexture.h"

#include "assets/BigEndian.h"
#include "assets/PngCheck.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

struct PalettePicture {
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* palette = nullptr;
    uint32_t paletteEntries = 0;
    const uint8_t* transparency = nullptr;
    uint32_t transparencyEntries = 0;
    // The image data: stored deflate blocks, each a piece of the rows.
    std::vector<const uint8_t*> pieces;
    std::vector<uint32_t> pieceSizes;
};

// Finds the chunks of a checked picture; false when it is not an 8-bit,
// non-interlaced palette picture with stored image data.
bool readChunks(const std::vector<uint8_t>& checked, PalettePicture& picture) {
    size_t at = 8;
    while (checked.size() - at >= 12) {
        const uint32_t length = bigendian::read32(checked.data() + at);
        const uint8_t* type = checked.data() + at + 4;
        const uint8_t* data = type + 4;
        if (length > checked.size() - at - 12) {
            return false;
        }
        if (std::memcmp(type, "IHDR", 4) == 0) {
            picture.width = bigendian::read32(data);
            picture.height = bigendian::read32(data + 4);
            // Depth 8, palette, no interlacing.
            if (data[8] != 8 || data[9] != 3 || data[12] != 0) {
                return false;
            }
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            picture.palette = data;
            picture.paletteEntries = length / 3;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            picture.transparency = data;
            picture.transparencyEntries = length;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // A zlib stream of stored blocks, as checkPng writes small pictures.
            if (length < 2 || (data[0] & 0x0f) != 8 || (data[1] & 0x20) != 0) {
                return false;
            }
            uint32_t in = 2;
            bool last = false;
            while (!last) {
                if (length - in < 5 || (data[in] & 0x06) != 0) {
                    return false;
                }
                last = (data[in] & 1) != 0;
                const uint32_t size = data[in + 1] | (uint32_t{data[in + 2]} << 8);
                in += 5;
                if (size > length - in) {
                    return false;
                }
                picture.pieces.push_back(data + in);
                picture.pieceSizes.push_back(size);
                in += size;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return picture.width > 0 && picture.palette != nullptr && !picture.pieces.empty();
        }
        at += 12 + length;
    }
    return false;
}

// The one entry that is fully transparent while all others are opaque, or
// -1 when none is; false when the transparency is of any other kind.
bool colourKey(const PalettePicture& picture, int& key) {
    key = -1;
    for (uint32_t i = 0; i < picture.transparencyEntries; ++i) {
        const uint8_t alpha = picture.transparency[i];
        if (alpha == 0 && key < 0) {
            key = static_cast<int>(i);
        } else if (alpha != 255) {
            return false;
        }
    }
    return true;
}

// Copies the next `size` bytes of the stored image data into `out`.
class StoredData {
public:
    explicit StoredData(const PalettePicture& picture) : picture_(picture) {}

    bool take(uint8_t* out, size_t size) {
        while (size > 0) {
            if (piece_ == picture_.pieces.size()) {
                return false;
            }
            const size_t part = std::min<size_t>(size, picture_.pieceSizes[piece_] - at_);
            std::memcpy(out, picture_.pieces[piece_] + at_, part);
            out += part;
            size -= part;
            at_ += part;
            if (at_ == picture_.pieceSizes[piece_]) {
                ++piece_;
                at_ = 0;
            }
        }
        return true;
    }

private:
    const PalettePicture& picture_;
    size_t piece_ = 0;
    size_t at_ = 0;
};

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

SDL_Texture* paletteTexture(SDL_Renderer* renderer, const std::vector<uint8_t>& checked, int drawW,
                            int drawH) {
    PalettePicture picture;
    int key = -1;
    if (!readChunks(checked, picture) || !colourKey(picture, key)) {
        return nullptr;
    }
    const bool keyed = key >= 0;
    // Each entry as a pixel of the texture's format; the check has made
    // sure that no index lies past the palette.
    uint32_t lookup[256] = {};
    for (uint32_t i = 0; i < picture.paletteEntries; ++i) {
        const uint8_t* rgb = picture.palette + 3 * i;
        const uint32_t alpha = keyed && static_cast<int>(i) != key ? 0xff000000u : 0;
        lookup[i] = alpha | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }

    const size_t w = picture.width;
    uint32_t blockW = blockFactor(picture.width, drawW);
    uint32_t blockH = blockFactor(picture.height, drawH);
    if (uint64_t{picture.width} * blockW * picture.height * blockH > maxPrescaledPixels) {
        blockW = 1;
        blockH = 1;
    }
    const size_t outW = w * blockW;
    std::vector<uint32_t> pixels(outW * picture.height * blockH);
    // Each row with its filter byte in front; the two take turns as the row
    // being read and the one above it.
    std::vector<uint8_t> first(w + 1, 0);
    std::vector<uint8_t> second(w + 1, 0);
    uint8_t* row = first.data();
    uint8_t* previous = second.data();
    StoredData data(picture);
    for (uint32_t y = 0; y < picture.height; ++y) {
        if (!data.take(row, w + 1) || row[0] > 4) {
            return nullptr;
        }
        unfilterPngByteRow(row[0], row + 1, previous + 1, w);
        uint32_t* out = pixels.data() + y * blockH * outW;
        if (blockW == 1) {
            for (size_t x = 0; x < w; ++x) {
                out[x] = lookup[row[1 + x]];
            }
        } else {
            for (size_t x = 0; x < w; ++x) {
                std::fill_n(out + x * blockW, blockW, lookup[row[1 + x]]);
            }
        }
        for (uint32_t copy = 1; copy < blockH; ++copy) {
            std::copy_n(out, outW, out + copy * outW);
        }
        std::swap(row, previous);
    }

    SDL_Texture* texture =
        SDL_CreateTexture(renderer, keyed ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
                          SDL_TEXTUREACCESS_STATIC, static_cast<int>(outW),
                          static_cast<int>(picture.height * blockH));
    if (texture == nullptr) {
        return nullptr;
    }
    if (SDL_UpdateTexture(texture, nullptr, pixels.data(), static_cast<int>(outW * 4)) != 0 ||
        (keyed && SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) != 0)) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}
