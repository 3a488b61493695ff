#pragma once

// A player's own full-size background in place of the game's: a 700x500
// picture of noisy colour, RGB or RGBA, as a photo or a painting saved as PNG
// would be. Written at run time with the tests' PNG writer into a folder of
// its own that holds the rest of res/ as it is, so the field loads it as it
// would load the game's.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct OwnBackground {
    std::string folder;         // holds res/, this background as res/background.png
    std::vector<uint8_t> bytes; // the file
};

// Exits with a message when the folder cannot be made; `withAlpha` gives the
// picture an alpha channel of 255 everywhere but a corner of holes.
OwnBackground makeOwnBackground(bool withAlpha);

} // namespace bench
