#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture decoded for a texture: one 0xAARRGGBB word a pixel, row by row,
// every sample cut to its high eight bits, a transparent colour or palette
// entry at the alpha tRNS gives it, gamma and colour-space chunks ignored.
struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    bool opaque = true; // every alpha 255
};

// The game's pictures are at most the window's size; these bounds are far
// above that and still keep the decoder from allocating gigabytes.
constexpr uint32_t maxPictureSide = 8192;
constexpr uint64_t maxPicturePixels = 4096ull * 4096ull;

// Decodes the bytes of a PNG file with libspng, which checks them as it goes:
// every chunk's checksum, the header, the chunks' order, the zlib stream and
// each row's filter, and refuses a palette index past the palette. Empty
// string and `picture` filled in when the picture is whole and within the
// bounds above, else why not, in words for the player (and `picture` empty).
std::string decodePng(const std::vector<uint8_t>& bytes, DecodedPng& picture);
