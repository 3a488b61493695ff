#include "assets/PngDecode.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// No chunk of a file the game reads is larger than the file may be, and the
// chunks libspng keeps (text, profiles) take at most as much memory again: a
// zTXt that inflates past that is a bomb, not a picture.
constexpr size_t maxChunkBytes = size_t{16} * 1024 * 1024;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

uint32_t headerField(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4 && i < bytes.size(); ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// libspng's error in the game's words, where its own would puzzle a player.
std::string reasonFor(int error, const std::vector<uint8_t>& bytes) {
    switch (error) {
    case SPNG_ESIGNATURE: return "not a PNG picture";
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
        // The header's sides, which libspng has read whole to refuse them.
        return "picture too large (" + std::to_string(headerField(bytes, 16)) + "x" +
               std::to_string(headerField(bytes, 20)) + ")";
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EIHDR_SIZE:
    case SPNG_ECOMPRESSION_METHOD:
    case SPNG_EFILTER_METHOD:
    case SPNG_EINTERLACE_METHOD: return "damaged PNG (bad header)";
    case SPNG_EBIT_DEPTH:
    case SPNG_ECOLOR_TYPE:
        return "damaged PNG (colour type " + std::to_string(bytes.size() > 25 ? bytes[25] : 0) +
               " with bit depth " + std::to_string(bytes.size() > 24 ? bytes[24] : 0) + ")";
    case SPNG_ENOIHDR: return "damaged PNG (no header first)";
    case SPNG_ECHUNK_CRC: return "damaged PNG (bad chunk checksum)";
    case SPNG_ECHUNK_TYPE: return "damaged PNG (bad chunk type)";
    case SPNG_ECHUNK_POS: return "damaged PNG (a chunk out of place)";
    case SPNG_ECHUNK_UNKNOWN_CRITICAL: return "damaged PNG (unknown critical chunk)";
    case SPNG_ECHUNK_SIZE: return "damaged PNG (a chunk of the wrong size)";
    case SPNG_ECHUNK_LIMITS: return "damaged PNG (a chunk larger than the game reads)";
    case SPNG_EDUP_PLTE: return "damaged PNG (two palettes)";
    case SPNG_ENOPLTE: return "damaged PNG (palette picture without PLTE)";
    case SPNG_EPLTE_IDX: return "damaged PNG (palette index past the palette)";
    case SPNG_ETRNS_COLOR_TYPE:
    case SPNG_ETRNS_NO_PLTE:
    case SPNG_EDUP_TRNS: return "damaged PNG (bad tRNS)";
    case SPNG_EIDAT_TOO_SHORT: return "damaged PNG (too little image data)";
    case SPNG_EIDAT_STREAM:
    case SPNG_EZLIB: return "damaged PNG (bad compressed image data)";
    case SPNG_EFILTER: return "damaged PNG (bad row filter)";
    case SPNG_IO_EOF:
    case SPNG_EOF:
    case SPNG_EIO: return "truncated PNG (cut short)";
    case SPNG_ECHUNK_STDLEN: return "damaged PNG (a chunk length past what PNG allows)";
    case SPNG_EMEM: return "out of memory";
    default: break;
    }
    return std::string("damaged PNG (") + spng_strerror(error) + ")";
}

// A palette picture, as all of the game's are: libspng hands over its
// indices as they lie in the rows, `depth` bits each, looked up here straight
// into the pixels, and each checked against the palette's length, which
// libspng's RGBA path does not do for every depth.
int decodeIndexed(spng_ctx* context, uint8_t depth, DecodedPng& picture) {
    spng_plte palette{};
    int error = spng_get_plte(context, &palette);
    if (error != 0) {
        return error;
    }
    spng_trns transparency{};
    if (spng_get_trns(context, &transparency) != 0) {
        transparency.n_type3_entries = 0;
    }
    uint32_t lookup[256] = {};
    for (uint32_t i = 0; i < palette.n_entries; ++i) {
        const spng_plte_entry& entry = palette.entries[i];
        const uint32_t alpha = i < transparency.n_type3_entries ? transparency.type3_alpha[i] : 255;
        lookup[i] =
            (alpha << 24) | (uint32_t{entry.red} << 16) | (uint32_t{entry.green} << 8) | entry.blue;
    }
    size_t size = 0;
    error = spng_decoded_image_size(context, SPNG_FMT_PNG, &size);
    if (error != 0) {
        return error;
    }
    std::vector<uint8_t> rows(size);
    error = spng_decode_image(context, rows.data(), rows.size(), SPNG_FMT_PNG, 0);
    if (error != 0) {
        return error;
    }
    // An index per byte at 8 bits, the game's own depth; packed lower depths
    // are unpacked first, row by row, to the same.
    const size_t w = picture.width;
    if (depth != 8) {
        const size_t rowBytes = size / picture.height;
        const unsigned perByte = 8u / depth;
        const unsigned mask = (1u << depth) - 1u;
        std::vector<uint8_t> unpacked(w * picture.height);
        for (size_t y = 0; y < picture.height; ++y) {
            const uint8_t* row = rows.data() + y * rowBytes;
            for (size_t x = 0; x < w; ++x) {
                const unsigned shift = 8u - depth * (x % perByte + 1u);
                unpacked[y * w + x] = static_cast<uint8_t>((row[x / perByte] >> shift) & mask);
            }
        }
        rows.swap(unpacked);
    }
    // The largest index, found without a branch per pixel.
    uint8_t largest = 0;
    for (uint8_t index : rows) {
        largest = std::max(largest, index);
    }
    if (largest >= palette.n_entries) {
        return SPNG_EPLTE_IDX;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        picture.pixels[i] = lookup[rows[i]];
    }
    // Opaque when every entry is, as the palette's own transparency says.
    uint32_t alphas = 0xff;
    for (uint32_t i = 0; i < palette.n_entries; ++i) {
        alphas &= lookup[i] >> 24;
    }
    picture.opaque = alphas == 0xff;
    return 0;
}

// Any other picture, decoded by libspng to 8-bit RGBA in the pixels' own
// memory, then turned into words in place.
int decodeRgba(spng_ctx* context, DecodedPng& picture) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(picture.pixels.data());
    const int error = spng_decode_image(context, bytes, picture.pixels.size() * 4, SPNG_FMT_RGBA8,
                                        SPNG_DECODE_TRNS);
    if (error != 0) {
        return error;
    }
    uint32_t alphas = 0xff;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint8_t* rgba = bytes + 4 * i;
        const uint32_t alpha = rgba[3];
        picture.pixels[i] =
            (alpha << 24) | (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
        alphas &= alpha;
    }
    picture.opaque = alphas == 0xff;
    return 0;
}

int decode(spng_ctx* context, const std::vector<uint8_t>& bytes, DecodedPng& picture) {
    int error = spng_set_image_limits(context, maxPictureSide, maxPictureSide);
    if (error == 0) {
        error = spng_set_chunk_limits(context, maxChunkBytes, maxChunkBytes);
    }
    if (error == 0) {
        error = spng_set_png_buffer(context, bytes.data(), bytes.size());
    }
    spng_ihdr header{};
    if (error == 0) {
        error = spng_get_ihdr(context, &header);
    }
    if (error != 0) {
        return error;
    }
    if (uint64_t{header.width} * header.height > maxPicturePixels) {
        return SPNG_EUSER_WIDTH;
    }
    picture.width = header.width;
    picture.height = header.height;
    picture.pixels.resize(size_t{header.width} * header.height);
    error = header.color_type == SPNG_COLOR_TYPE_INDEXED
                ? decodeIndexed(context, header.bit_depth, picture)
                : decodeRgba(context, picture);
    // The decode stops at the last row; the rest of the file is read up to
    // its end chunk, so the last image data chunk's checksum is checked and
    // a file cut short after its rows is refused.
    return error != 0 ? error : spng_decode_chunks(context);
}

} // namespace

std::string decodePng(const std::vector<uint8_t>& bytes, DecodedPng& picture) {
    picture = DecodedPng{};
    if (bytes.empty()) {
        return "empty file";
    }
    if (bytes.size() < sizeof signature) {
        // The start of a signature is a picture cut short; anything else is
        // some other file.
        return std::memcmp(bytes.data(), signature, bytes.size()) == 0
                   ? "truncated PNG (cut inside its signature)"
                   : "not a PNG picture";
    }
    const Context context(spng_ctx_new(0));
    if (!context) {
        return "out of memory";
    }
    const int error = decode(context.get(), bytes, picture);
    if (error != 0) {
        picture = DecodedPng{};
        return reasonFor(error, bytes);
    }
    return "";
}
