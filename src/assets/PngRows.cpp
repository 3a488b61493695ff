#include "assets/PngRows.h"

#include "assets/PngCheck.h"
#include "assets/PngImageData.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pngformat {
namespace {

int channels(uint8_t colourType) {
    switch (colourType) {
    case truecolour: return 3;
    case greyAlpha: return 2;
    case truecolourAlpha: return 4;
    default: return 1;
    }
}

// One pass of the picture as it lies in the compressed data: the whole
// picture, or one of the seven interlace passes.
struct Pass {
    uint32_t width;
    uint32_t height;
};

std::vector<Pass> passesOf(const Header& header) {
    if (!header.interlaced) {
        return {{header.width, header.height}};
    }
    static const uint32_t startX[7] = {0, 4, 0, 2, 0, 1, 0};
    static const uint32_t startY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const uint32_t stepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const uint32_t stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    std::vector<Pass> passes;
    for (int i = 0; i < 7; ++i) {
        const uint32_t w =
            header.width > startX[i] ? (header.width - startX[i] + stepX[i] - 1) / stepX[i] : 0;
        const uint32_t h =
            header.height > startY[i] ? (header.height - startY[i] + stepY[i] - 1) / stepY[i] : 0;
        // A pass with no pixels has no rows, and so no filter bytes either.
        if (w > 0 && h > 0) {
            passes.push_back({w, h});
        }
    }
    return passes;
}

// Undoes a row's filter for pixels of at most one byte, which is all a
// palette picture has; `previous` is the row above, zeros for the first.
void unfilterByteRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length) {
    switch (filter) {
    case 1:
        for (size_t i = 1; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
        }
        break;
    case 2:
        for (size_t i = 0; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + previous[i]);
        }
        break;
    case 3:
        for (size_t i = 0; i < length; ++i) {
            const unsigned left = i > 0 ? row[i - 1] : 0;
            row[i] = static_cast<uint8_t>(row[i] + ((left + previous[i]) >> 1));
        }
        break;
    case 4:
        for (size_t i = 0; i < length; ++i) {
            const int a = i > 0 ? row[i - 1] : 0;
            const int b = previous[i];
            const int c = i > 0 ? previous[i - 1] : 0;
            const int pa = std::abs(b - c);
            const int pb = std::abs(a - c);
            const int pc = std::abs(a + b - 2 * c);
            const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = static_cast<uint8_t>(row[i] + predicted);
        }
        break;
    default: break;
    }
}

// Whether every index of a palette row names an entry of the palette.
bool indicesWithin(const uint8_t* row, uint32_t width, uint8_t depth, uint32_t entries) {
    if (depth == 8) {
        // The largest index, found without a branch per pixel.
        uint8_t largest = 0;
        for (uint32_t x = 0; x < width; ++x) {
            largest = std::max(largest, row[x]);
        }
        return largest < entries;
    }
    const unsigned perByte = 8u / depth;
    const unsigned mask = (1u << depth) - 1u;
    for (uint32_t x = 0; x < width; ++x) {
        const unsigned shift = 8u - depth * (x % perByte + 1u);
        if (((row[x / perByte] >> shift) & mask) >= entries) {
            return false;
        }
    }
    return true;
}

// Whether the picture is of the kind whose rows the check keeps for the
// texture path (see CheckedPng::rows); its image data is one row after
// another, each its filter byte and one index a pixel.
bool keepsRows(const Header& header) {
    return header.colourType == indexed && header.depth == 8 && !header.interlaced &&
           uint64_t{header.height} * (header.width + 1) <= keptImageDataBytes;
}

} // namespace

std::string checkImageData(const Header& header, const uint8_t* firstIdat, const uint8_t* idatEnd,
                           uint32_t paletteEntries, std::vector<uint8_t>& kept) {
    ImageData data(firstIdat, idatEnd);
    if (!data.ready()) {
        return "out of memory";
    }
    const bool keep = keepsRows(header);
    if (keep) {
        kept.reserve(size_t{header.width} * header.height);
    }
    const uint64_t bitsPerPixel = uint64_t{header.depth} * channels(header.colourType);
    // Indices past the palette are only possible when it has fewer entries
    // than the depth can name; only then, or when the rows are kept, must
    // they be unfiltered.
    const bool checkIndices = header.colourType == indexed && paletteEntries < (1u << header.depth);
    const bool unfilter = keep || checkIndices;
    // Each row with its filter byte in front; the two take turns as the row
    // being read and the one above it.
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    for (const Pass& pass : passesOf(header)) {
        const size_t rowBytes = static_cast<size_t>((pass.width * bitsPerPixel + 7) / 8);
        first.assign(rowBytes + 1, 0);
        second.assign(rowBytes + 1, 0);
        uint8_t* row = first.data();
        uint8_t* previous = second.data();
        for (uint32_t y = 0; y < pass.height; ++y) {
            std::string problem = data.fill(row, rowBytes + 1);
            if (!problem.empty()) {
                return problem;
            }
            const uint8_t filter = row[0];
            if (filter > 4) {
                return "damaged PNG (bad row filter " + std::to_string(filter) + ")";
            }
            if (unfilter) {
                unfilterByteRow(filter, row + 1, previous + 1, rowBytes);
                if (checkIndices &&
                    !indicesWithin(row + 1, pass.width, header.depth, paletteEntries)) {
                    return "damaged PNG (palette index past the palette)";
                }
                if (keep) {
                    kept.insert(kept.end(), row + 1, row + 1 + rowBytes);
                }
                std::swap(row, previous);
            }
        }
    }
    return data.finish();
}

} // namespace pngformat
