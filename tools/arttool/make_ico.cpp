// make_ico: packs the icon's PNGs, one a size, into one Windows icon file.
//
//   make_ico OUTPUT.ico PICTURE.png...
//
// Each picture may be of any PNG layout and at most 256 pixels a side, and
// no two of one size; the icon file stores them as 8-bit RGBA PNGs in the
// order given. A problem is one line "FILE: what is wrong" on stderr and
// status 1; usage mistakes exit with 2.
#define SDL_MAIN_HANDLED
#include "IconFile.h"

#include <SDL_image.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ico OUTPUT.ico PICTURE.png...\n");
        return 2;
    }
    const std::vector<std::string> pictures(argv + 2, argv + argc);
    int status = 0;
    try {
        arttool::writeIconFile(pictures, argv[1]);
    } catch (const arttool::ArtError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    IMG_Quit();
    return status;
}
