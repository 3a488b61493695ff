// make_art: turns one of Kestrival's text art sources into a PNG.
//
//   make_art [--layout indexed|truecolour] [--scale N] [--stored] SOURCE.txt OUTPUT.png
//
// A source is plain text, read line by line:
//
//   # The player's figure        <- comment (a line starting with #)
//   transparent .                <- optional: this character is a see-through pixel
//   colour K 1b1b2f  # outline   <- a palette entry: one character, a colour RRGGBB
//   colour B #3a5fcd             <-   ("#" before the digits is allowed, and "color")
//   pixels                       <- the grid follows, to the end of the file
//   ..KKKK..
//   .KBBBBK.
//
// Header lines (before "pixels") may be blank or comments, their words are
// separated by spaces, and a header line may end in "# a comment". Every
// character of a palette entry is one printable non-space ASCII character
// ("#" too) and may be defined only once. After "pixels" each
// line is one row of the picture, one character per pixel; all rows have the
// same width, there is at least one row, and every character is in the
// palette. Blank lines at the end of the file are ignored.
//
// Layouts: "indexed" (the default) writes an 8-bit palette PNG with just the
// colours the grid uses, the transparent one, if used, as a fully transparent
// entry; "truecolour" writes RGB when no pixel is transparent and RGBA
// otherwise. The game decodes every picture each frame and the palette PNGs
// are the quickest to decode and the smallest (see art/README.md).
//
// --scale N (1 to 16, default 1) writes every pixel of the grid as an N x N
// block, as the icon's larger sizes are made.
//
// --stored keeps the image data in stored (uncompressed) deflate blocks, as
// the build writes the pictures of res/: the game inflates each of them every
// frame, and a stored block inflates as a copy (art/README.md).
//
// A bad source is reported as one line "FILE:LINE: what is wrong" on stderr
// and the exit status is 1; usage mistakes exit with 2.
#define SDL_MAIN_HANDLED
#include "ArtSource.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: make_art [--layout indexed|truecolour] [--scale N] [--stored] SOURCE.txt "
                 "OUTPUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    arttool::PngLayout layout = arttool::PngLayout::Indexed;
    std::string paths[2];
    int pathCount = 0;
    int scale = 1;
    arttool::ImageData imageData = arttool::ImageData::Compressed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stored") {
            imageData = arttool::ImageData::Stored;
        } else if (arg == "--layout") {
            if (i + 1 >= argc) {
                return usage();
            }
            const std::string value = argv[++i];
            if (value == "indexed") {
                layout = arttool::PngLayout::Indexed;
            } else if (value == "truecolour" || value == "truecolor") {
                layout = arttool::PngLayout::TrueColour;
            } else {
                std::fprintf(stderr, "make_art: unknown layout '%s'\n", value.c_str());
                return usage();
            }
        } else if (arg == "--scale") {
            if (i + 1 >= argc) {
                return usage();
            }
            const std::string value = argv[++i];
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > arttool::kMaxScale) {
                std::fprintf(stderr,
                             "make_art: the scale must be a whole number from 1 to %d, not '%s'\n",
                             arttool::kMaxScale, value.c_str());
                return usage();
            }
            scale = static_cast<int>(n);
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "make_art: unknown option '%s'\n", arg.c_str());
            return usage();
        } else if (pathCount < 2) {
            paths[pathCount++] = arg;
        } else {
            return usage();
        }
    }
    if (pathCount != 2) {
        return usage();
    }

    try {
        const arttool::ArtImage image = arttool::scaleUp(arttool::loadArtSource(paths[0]), scale);
        arttool::writePng(image, paths[1], layout, imageData);
    } catch (const arttool::ArtError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        IMG_Quit();
        return 1;
    }
    IMG_Quit();
    return 0;
}
