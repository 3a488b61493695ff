#pragma once

// A second PNG decoder for the tests, to hold the game's pictures against:
// stb_image, from Debian's libstb-dev. It is a header of plain C, so the same
// decoder builds into the Linux, Windows and browser test programs, and it
// shares no code with libspng. It cuts 16-bit samples to their high byte and
// compares a transparent colour with the samples as they lie in the file, as
// the format defines; it ignores gamma and colour-space chunks unasked.

#include <cstdint>
#include <vector>

struct ReferencePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // four bytes a pixel, row by row
};

// False when stb_image cannot decode the file.
bool referenceDecode(const std::vector<uint8_t>& file, ReferencePicture& picture);
