// Windows icon files (.ico): one file holding the icon at several sizes, as
// the Windows build's resources want it.
//
// Every picture is stored as a PNG of 8-bit RGBA, which Windows reads at
// every size since Vista and which keeps the file small.
#pragma once

#include "ArtSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arttool {

// The largest side an icon file can name (its size fields are one byte,
// 0 standing for 256).
constexpr int kMaxIconSide = 256;

struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> png;
};

// Reads the size from the PNG's header. Throws ArtError naming `name` when
// the bytes are no PNG or the picture is larger than kMaxIconSide.
IconPicture iconPictureFromPng(std::vector<std::uint8_t> png, const std::string& name);

// Loads a PNG of any layout and encodes it again as 8-bit RGBA, the one kind
// of PNG that every reader of icon files takes. Throws ArtError naming `path`.
IconPicture loadIconPicture(const std::string& path);

// The bytes of an icon file holding the pictures in the given order. Throws
// ArtError naming `name` when there are none, too many, or two of one size.
std::vector<std::uint8_t> buildIconFile(const std::vector<IconPicture>& pictures,
                                        const std::string& name);

// Loads every PNG, builds the icon file and writes it to `path`.
void writeIconFile(const std::vector<std::string>& pngPaths, const std::string& path);

} // namespace arttool
