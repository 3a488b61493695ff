#pragma once

#include "assets/PngFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pngformat {

// Inflates the image data, from the first IDAT chunk to the end of the
// last, pass by pass and row by row, and checks each row's filter byte and,
// where the palette is shorter than the depth can name, each palette index.
// Keeps only the row being read and the one above it; the rows of a picture
// whose rows are kept (CheckedPng::rows) are unfiltered and added to `kept`
// as they come, once.
std::string checkImageData(const Header& header, const uint8_t* firstIdat, const uint8_t* idatEnd,
                           uint32_t paletteEntries, std::vector<uint8_t>& kept);

} // namespace pngformat
