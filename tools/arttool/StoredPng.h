// Rewriting a PNG's image data as stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arttool {

// The same PNG with its image data in one IDAT of stored deflate blocks:
// every other chunk as it was, the pixels the same. The game decodes each of
// its pictures every frame, and inflating stored blocks is a copy, where
// Huffman codes are decoded a symbol at a time on its short rows. Throws
// ArtError naming `path` when `png` is no PNG with image data.
std::vector<std::uint8_t> withStoredImageData(const std::vector<std::uint8_t>& png,
                                              const std::string& path);

} // namespace arttool
