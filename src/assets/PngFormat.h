#pragma once

#include <cstdint>

// What the picture check's files share about the PNG format.
namespace pngformat {

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

enum ColourType : uint8_t {
    grey = 0,
    truecolour = 2,
    indexed = 3,
    greyAlpha = 4,
    truecolourAlpha = 6
};

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colourType = 0;
    bool interlaced = false;
};

} // namespace pngformat
