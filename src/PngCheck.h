#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why these bytes are not a whole PNG picture of a sane size, or an empty
// string when they are. A cut-off file, a damaged chunk, another format or a
// header claiming a huge size is refused before the decoder sees it: the
// decoder would print complaints of its own, loop on some damaged files, or
// allocate for the size the file only claims.
std::string checkPng(const std::vector<uint8_t>& bytes);
