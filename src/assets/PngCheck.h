#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why these bytes are not a whole PNG picture of a sane size, or an empty
// string when they are. Every chunk's checksum, the header's colour type and
// depth, the palette and transparency, and the compressed image data down to
// each row's filter byte and each palette index are checked, so a damaged
// file is refused here with one reason instead of reaching a decoder that
// would print complaints of its own, loop on it, or allocate for the size it
// only claims. Inflating stops at the size the header implies.
//
// When the picture is good, `forDecoder` is the same picture with only the
// chunks the game draws from (header, palette, transparency, image data, end),
// so no decoder sees an ancillary chunk it could warn about.
std::string checkPng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& forDecoder);

// Undoes a row's PNG filter (0 to 4) in place, for pictures of at most one
// byte a pixel; `previous` is the row above, already unfiltered, or zeros
// for the first row.
void unfilterPngByteRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length);
