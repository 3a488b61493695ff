#pragma once

#include "assets/PngCheck.h"

#include <cstdint>
#include <vector>

// The picture for a decoder: the checked `bytes` with only the chunks the
// game draws from (header, a palette picture's palette, transparency, image
// data as it came, end), so no decoder sees an ancillary chunk it could warn
// about. `picture` is what checkPng found in these very bytes.
std::vector<uint8_t> pngForDecoder(const std::vector<uint8_t>& bytes, const CheckedPng& picture);
