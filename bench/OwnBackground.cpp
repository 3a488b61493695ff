/*
 * Builds a noisy gradient picture in memory, encodes it as PNG, then lays out a temporary folder
 * whose res/ is a copy of the current one with that picture as background.png. The encoded bytes
 * are returned with the folder's path. The source res/ is looked up relative to the working
 * directory, so the process must start beside it.
 */
#include "OwnBackground.h"

#include "../tests/support/PngEncoder.h"

#include "PictureTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "kestrival_bench: %s\n", what.c_str());
    std::exit(1);
}

// Smooth colour with noise on it: what a photo gives the compressor, which
// finds little to shorten.
png::Picture noisyPicture(bool withAlpha) {
    png::Picture picture;
    picture.width = pictures::background.width;
    picture.height = pictures::background.height;
    picture.colourType = withAlpha ? 6 : 2;
    // The fixed seed gives the same noise, and so the same picture, on each run with one C
    // library.
    std::srand(7);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t base[3] = {x * 255 / picture.width, y * 255 / picture.height,
                                      (x + y) * 255 / (picture.width + picture.height)};
            for (uint32_t c : base) {
                const int noise = std::rand() % 64 - 32;
                // Noise runs from -32 to 31, so 250 + 31 = 281 is clamped to 255; an unclamped
                // negative would wrap to a huge uint16_t.
                picture.samples.push_back(
                    static_cast<uint16_t>(std::min(255, std::max(0, static_cast<int>(c) + noise))));
            }
            if (withAlpha) {
                // Alpha follows the pixel's three colours: (1, 2) becomes a hole, (1, 1) stays
                // opaque.
                picture.samples.push_back(x < 40 && y < 40 && (x + y) % 3 == 0 ? 0 : 255);
            }
        }
    }
    return picture;
}

} // namespace

OwnBackground makeOwnBackground(bool withAlpha) {
    OwnBackground own;
    own.bytes = png::encode(noisyPicture(withAlpha));
    // A folder of its own for each run, even with runs side by side.
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "kestrival-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
    if (error || mkdtemp(pattern.data()) == nullptr) {
        fail("cannot make a folder for the own background");
    }
    const fs::path folder = pattern;
    fs::create_directories(folder / "res", error);
    for (const fs::directory_entry& entry : fs::directory_iterator("res", error)) {
        if (entry.path().filename() != "background.png") {
            fs::copy(entry.path(), folder / "res" / entry.path().filename(),
                     fs::copy_options::recursive, error);
        }
    }
    std::ofstream out(folder / "res" / "background.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(own.bytes.data()),
              static_cast<std::streamsize>(own.bytes.size()));
    if (error || !out) {
        fail("cannot write the own background in " + folder.string());
    }
    own.folder = folder.string();
    return own;
}

} // namespace bench
