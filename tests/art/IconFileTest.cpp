// The Windows icon file writer and make_ico: every picture comes back from
// the file at its size and with its pixels, the directory points at each one
// exactly, and what an icon file cannot hold is refused with its reason.
#include "IconFile.h"
#include "SurfacePtr.h"

#include "ScratchDir.h"
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using arttool::ArtError;
using arttool::ArtImage;
using arttool::IconPicture;
using arttool::PngLayout;
using Bytes = std::vector<std::uint8_t>;

namespace {

using arttool::SurfacePtr;

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lowest byte first. at() throws beyond the end, so a file cut short fails the test with an
// exception instead of reading stray memory.
unsigned little16(const Bytes& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}
std::uint32_t little32(const Bytes& b, std::size_t at) {
    // Built from two 16-bit halves, the lower one first: the bytes 00 01 00 00 give 256 from the
    // first half and 0 from the second.
    return little16(b, at) | (std::uint32_t{little16(b, at + 2)} << 16);
}

// One directory entry as the file states it.
struct IconEntry {
    int width = 0;
    int height = 0;
    int colours = -1;
    int reserved = -1;
    unsigned planes = 0;
    unsigned bits = 0;
    Bytes picture;
};

// Reads the icon file the way a reader of the format does, checking that the
// directory and the pictures it points at fill the file exactly.
std::vector<IconEntry> readIconFile(const Bytes& file) {
    std::vector<IconEntry> entries;
    EXPECT_GE(file.size(), 6u);
    // ASSERT_GE cannot be used in a function that returns a value, so the size is tested again to
    // leave before the header is read.
    if (file.size() < 6) {
        return entries;
    }
    EXPECT_EQ(little16(file, 0), 0u) << "reserved field";
    EXPECT_EQ(little16(file, 2), 1u) << "type: 1 is an icon";
    const unsigned count = little16(file, 4);
    // The pictures start right after the 6 header bytes and the 16 of each directory entry: with
    // two pictures the first is at 6 + 32 = 38.
    std::size_t expectedOffset = 6 + 16 * std::size_t{count};
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * std::size_t{i};
        IconEntry entry;
        // The side is kept in one byte, which ends at 255, so the format writes 256 as 0.
        entry.width = file.at(at) == 0 ? 256 : file.at(at);
        entry.height = file.at(at + 1) == 0 ? 256 : file.at(at + 1);
        entry.colours = file.at(at + 2);
        entry.reserved = file.at(at + 3);
        entry.planes = little16(file, at + 4);
        entry.bits = little16(file, at + 6);
        const std::uint32_t size = little32(file, at + 8);
        const std::uint32_t offset = little32(file, at + 12);
        EXPECT_EQ(offset, expectedOffset) << "picture " << i << " does not follow the one before";
        EXPECT_LE(std::size_t{offset} + size, file.size())
            << "picture " << i << " runs past the end";
        // An entry that points outside the file keeps an empty picture, and the caller still gets
        // one entry for each place in the directory.
        if (std::size_t{offset} + size <= file.size()) {
            entry.picture.assign(file.begin() + offset, file.begin() + offset + size);
        }
        // Goes on from the offset the file states, not from the expected one, so a single wrong
        // offset is not reported again for every picture after it.
        expectedOffset = std::size_t{offset} + size;
        entries.push_back(entry);
    }
    // Together with the offset check on each entry this shows that there are no gaps, overlaps or
    // spare bytes.
    EXPECT_EQ(expectedOffset, file.size()) << "bytes after the last picture";
    return entries;
}

ArtImage parse(const std::string& text) {
    std::istringstream in(text);
    return arttool::parseArtSource(in, "test.txt");
}

// A picture of the given size whose pixels all differ from their neighbours
// in some channel, with a see-through corner, so a lost row, a swapped
// channel or a dropped alpha shows.
ArtImage patterned(int width, int height) {
    std::ostringstream src;
    // Colours a and b are one step of blue apart, so rounding in a channel shows up as a wrong
    // pixel.
    src << "transparent .\ncolour a 102030\ncolour b 102031\ncolour c f0e0d0\ncolour d ff0001\n"
           "pixels\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The corner is tested first, so even a 1 x 1 picture has its see-through pixel.
            // Elsewhere the sum picks the letter: at x 2, y 1 it is 2 + 2 + 2 = 6, and 6 % 4 = 2
            // gives c.
            src << (x == 0 && y == 0 ? '.' : "abcd"[(x + 2 * y + x * y) % 4]);
        }
        src << "\n";
    }
    return parse(src.str());
}

void expectPixelsOf(const ArtImage& image, const Bytes& png) {
    // The reader works on png's own memory without copying it, and the 1 has SDL_image close the
    // reader, also when loading fails.
    SurfacePtr loaded(IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1));
    ASSERT_TRUE(loaded) << IMG_GetError();
    // RGBA32 names the order of the bytes in memory, red first, on any machine. That is why the
    // loop can take the channels as got[0] to got[3] without shifts or masks.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_TRUE(rgba);
    ASSERT_EQ(rgba->w, image.width);
    ASSERT_EQ(rgba->h, image.height);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < image.width; ++x) {
            const auto want = image.at(x, y);
            const std::uint8_t* got = row + 4 * x;
            const bool same = want.a == 0 ? got[3] == 0
                                          : got[0] == want.r && got[1] == want.g &&
                                                got[2] == want.b && got[3] == want.a;
            // Counts every wrong pixel but describes only the first three.
            if (!same && ++wrong <= 3) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(IconFile, EverySizeComesBackWithItsPixels) {
    ScratchDir dir;
    // Both layouts the art tool writes, the smallest and largest sides, and
    // one picture that is not square.
    struct Case {
        int width;
        int height;
        PngLayout layout;
    };
    const std::vector<Case> cases = {{16, 16, PngLayout::Indexed},
                                     {1, 1, PngLayout::TrueColour},
                                     {48, 48, PngLayout::TrueColour},
                                     {24, 12, PngLayout::Indexed},
                                     {256, 256, PngLayout::Indexed}};
    // Kept beside the paths because the pixels are compared only after the whole icon file has
    // been written and read back.
    std::vector<ArtImage> images;
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        images.push_back(patterned(c.width, c.height));
        // The number is the count of paths so far, so the files are p0.png, p1.png and so on, and
        // none overwrites another.
        paths.push_back(dir.file("p" + std::to_string(paths.size()) + ".png"));
        arttool::writePng(images.back(), paths.back(), c.layout);
    }
    const std::string ico = dir.file("out.ico");
    arttool::writeIconFile(paths, ico);

    const std::vector<IconEntry> entries = readIconFile(readBytes(ico));
    // Must stop the test on a mismatch, as the loop uses one index for both lists. That also makes
    // the order part of the check: entry i has to be the picture given as path i.
    ASSERT_EQ(entries.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        EXPECT_EQ(entries[i].width, cases[i].width);
        EXPECT_EQ(entries[i].height, cases[i].height);
        EXPECT_EQ(entries[i].colours, 0);
        EXPECT_EQ(entries[i].reserved, 0);
        EXPECT_EQ(entries[i].planes, 1u);
        EXPECT_EQ(entries[i].bits, 32u);
        // Stored as 8-bit RGBA whatever the source's layout.
        ASSERT_GE(entries[i].picture.size(), 33u);
        EXPECT_EQ(entries[i].picture[24], 8) << "bit depth";
        EXPECT_EQ(entries[i].picture[25], 6) << "colour type";
        expectPixelsOf(images[i], entries[i].picture);
    }
}

TEST(IconFile, RefusesWhatAnIconFileCannotHold) {
    ScratchDir dir;
    auto pngOf = [&](int width, int height) {
        const std::string path =
            dir.file("s" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        arttool::writePng(patterned(width, height), path, PngLayout::Indexed);
        return readBytes(path);
    };
    const Bytes png16 = pngOf(16, 16);
    struct Case {
        const char* what;
        std::vector<Bytes> pngs;
        const char* reason;
    };
    // The PNG cut to 23 bytes keeps its signature and width but lacks the last byte of its height,
    // which is byte 23. In the last case a 32 x 32 picture stands between the two equal ones, so
    // comparing neighbours alone would not find the pair.
    const std::vector<Case> cases = {
        {"no pictures", {}, "at least one picture"},
        {"text", {Bytes{'h', 'e', 'l', 'l', 'o'}}, "not a PNG"},
        {"a PNG cut inside its header", {Bytes(png16.begin(), png16.begin() + 23)}, "not a PNG"},
        {"257 pixels wide", {pngOf(257, 1)}, "1 to 256 pixels a side, this one 257 x 1"},
        {"257 pixels high", {pngOf(2, 257)}, "1 to 256 pixels a side, this one 2 x 257"},
        {"two of one size", {png16, pngOf(32, 32), png16}, "two pictures of 16 x 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One try covers both calls, since a case may be refused in either: with no pictures the
        // loop does nothing and only buildIconFile can object.
        try {
            std::vector<IconPicture> pictures;
            for (const Bytes& png : c.pngs) {
                pictures.push_back(arttool::iconPictureFromPng(png, "in.png"));
            }
            arttool::buildIconFile(pictures, "out.ico");
            ADD_FAILURE() << "accepted";
        } catch (const ArtError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

struct RunResult {
    int status = -1;
    std::string err;
};

// Paths in args must already be quoted for the shell. A status of -1 means that the shell did not
// exit normally.
RunResult runMakeIco(const std::string& args, const ScratchDir& dir) {
    const std::string errFile = dir.file("stderr.txt");
    const int raw = std::system(
        (std::string("'") + KESTRIVAL_MAKE_ICO + "' " + args + " 2>'" + errFile + "'").c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes bytes = readBytes(errFile);
    r.err.assign(bytes.begin(), bytes.end());
    return r;
}

TEST(MakeIco, WritesTheFileOrSaysInOneLineWhyNot) {
    ScratchDir dir;
    const std::string good = dir.file("good.png");
    arttool::writePng(patterned(20, 20), good, PngLayout::Indexed);
    const std::string notPng = dir.file("not.png");
    // The stream is closed at the end of the statement, so the text is complete before make_ico
    // reads it.
    std::ofstream(notPng) << "not a picture\n";
    const std::string ico = dir.file("out.ico");

    RunResult r = runMakeIco("'" + ico + "' '" + good + "'", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<IconEntry> entries = readIconFile(readBytes(ico));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].width, 20);

    // A good picture comes first, so the message has to name the file at fault and not simply the
    // first one. out.ico is left from the run above, so its existence would prove nothing here.
    r = runMakeIco("'" + ico + "' '" + good + "' '" + notPng + "'", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(notPng + ": cannot read the picture: ", 0), 0u) << r.err;
    // Exactly one line break, so the reason is a single line with nothing printed after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

    // An output name with no picture after it counts as wrong usage, status 2, and not as a
    // picture that failed, status 1.
    r = runMakeIco("'" + ico + "'", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("usage: make_ico", 0), 0u) << r.err;
}

} // namespace
