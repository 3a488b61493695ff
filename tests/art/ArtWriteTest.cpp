// The PNG writer and the make_art program: pictures come back from the file
// exactly as drawn, in the layout we asked for, and bad input is refused.
#include "ArtSource.h"
#include "PictureTable.h"
#include "ScratchDir.h"
#include "SurfacePtr.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using arttool::ArtImage;
using arttool::Colour;
using arttool::ImageData;
using arttool::PngLayout;

namespace {

using arttool::SurfacePtr;

// Reads the source from memory, so a test needs no text file; test.txt is just the name handed to
// the parser.
ArtImage parse(const std::string& text) {
    std::istringstream in(text);
    return arttool::parseArtSource(in, "test.txt");
}

// A file that cannot be opened gives an empty vector and no error, so it is up to the caller to
// notice. Binary mode keeps the bytes as they are on disk.
std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG facts read straight from the file, independent of any decoder.
struct PngFacts {
    int colourType = -1; // 2 RGB, 3 palette, 6 RGBA
    int bitDepth = -1;
    // Lengths of chunks of the same type are added up; a type that does not occur has no entry.
    std::map<std::string, std::size_t> chunkLengths;
    // One zlib stream may be cut over several IDAT chunks at any byte, so onlyStoredBlocks can
    // follow it only once the pieces are joined.
    std::vector<unsigned char> imageData; // the IDAT chunks' data, joined
};

// Whether a zlib stream is its 2-byte header, stored deflate blocks only (each
// a byte of final flag and type 00, its length and the length's complement,
// then that many bytes), the last marked final, and the 4-byte Adler-32.
bool onlyStoredBlocks(const std::vector<unsigned char>& stream) {
    // Five bytes in a single stored block make a stream of 16: at starts at 2, the block's 5
    // header bytes and 5 data bytes move it to 12, and the 4 checksum bytes end at 16. The
    // checksum's value is not compared.
    std::size_t at = 2;
    while (at + 5 <= stream.size()) {
        const unsigned header = stream[at];
        const std::size_t length = stream[at + 1] | std::size_t{stream[at + 2]} << 8;
        const std::size_t complement = stream[at + 3] | std::size_t{stream[at + 4]} << 8;
        // Bits 1 and 2 of the first byte are the block type, 0 for stored. The complement guards
        // against compressed data that happens to have those bits clear: a length of 0x0005 needs
        // 0xfffa beside it, as the two differ in all 16 bits.
        if (((header >> 1) & 3u) != 0 || (length ^ complement) != 0xffff) {
            return false;
        }
        at += 5 + length;
        if ((header & 1u) != 0) {
            // Exactly the checksum must be left: a missing byte or an extra one makes the answer
            // false.
            return at + 4 == stream.size();
        }
    }
    // Reached when the data run out before a block marked final. An empty stream ends here too, so
    // a picture whose image data were not found reads as not stored.
    return false;
}

// Steps from chunk to chunk by the stated lengths and checks neither the signature nor the CRCs. A
// missing or short file returns the defaults, -1 and empty containers, instead of failing the test
// here.
PngFacts readPngFacts(const std::string& path) {
    const auto bytes = readBytes(path);
    PngFacts facts;
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk: 4 of length, 4 of type, 13
    // of data and 4 of CRC. With fewer, the two fixed reads below could run past the end.
    if (bytes.size() < 33) {
        return facts;
    }
    // IHDR's data start at byte 16 with width and height, 4 bytes each, which puts the bit depth
    // at 24 and the colour type at 25.
    facts.bitDepth = bytes[24];
    facts.colourType = bytes[25];
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::size_t length = (std::size_t{bytes[at]} << 24) |
                                   (std::size_t{bytes[at + 1]} << 16) |
                                   (std::size_t{bytes[at + 2]} << 8) | std::size_t{bytes[at + 3]};
        const std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
        facts.chunkLengths[type] += length;
        // A chunk that claims more bytes than the file has still counts in chunkLengths, but its
        // data are not copied; the step below then moves past the end and stops the loop.
        if (type == "IDAT" && at + 8 + length <= bytes.size()) {
            facts.imageData.insert(facts.imageData.end(), bytes.begin() + at + 8,
                                   bytes.begin() + at + 8 + length);
        }
        // 12 is the length, type and CRC fields together. From IHDR at 8 with 13 data bytes the
        // next chunk is at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return facts;
}

// The colour the game would see at (x, y), including a colour key.
Colour pixelAt(SDL_Surface* s, int x, int y) {
    // Rows are pitch bytes apart, which can be more than width times bytes per pixel when rows are
    // padded, so the offset must not be worked out from the width.
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    const int bpp = s->format->BytesPerPixel;
    Uint32 value = 0;
    switch (bpp) {
    case 1: value = row[x]; break;
    case 3: {
        const Uint8* p = row + x * 3;
        // SDL's masks for 24-bit pixels apply to the value as the machine would load it, so the
        // three bytes are put together in the machine's byte order.
        value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | p[1] << 8 | p[2] << 16)
                                                : (p[0] << 16 | p[1] << 8 | p[2]);
        break;
    }
    case 4: value = reinterpret_cast<const Uint32*>(row)[x]; break;
    default: ADD_FAILURE() << "unexpected " << bpp << " bytes per pixel"; return {};
    }
    Colour c;
    SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
    Uint32 key = 0;
    // The key is a raw pixel value in the surface's own format, a palette index at one byte a
    // pixel, so it is compared with value and not with the decoded colour. The call returns
    // nonzero when the surface has no key.
    if (SDL_GetColorKey(s, &key) == 0 && value == key) {
        c.a = 0;
    }
    return c;
}

// The ASSERT checks leave only this function, not the test that called it. They come first because
// the loop reads loaded at every position of image, which needs a surface of the same size.
void expectSamePixels(const ArtImage& image, SDL_Surface* loaded) {
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    ASSERT_EQ(loaded->w, image.width);
    ASSERT_EQ(loaded->h, image.height);
    int mismatches = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour want = image.at(x, y);
            const Colour got = pixelAt(loaded, x, y);
            // For a see-through pixel just the alpha counts: the colour beneath it is never seen,
            // and a loader may give any. Other pixels must match in all four channels, with no
            // tolerance.
            const bool same = want.a == 0 ? got.a == 0 : got == want;
            // The count goes up for each mismatch, but only the first five are described, so a
            // picture that is wrong all over does not flood the log.
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got.r) << ","
                              << int(got.g) << "," << int(got.b) << "," << int(got.a)
                              << " instead of " << int(want.r) << "," << int(want.g) << ","
                              << int(want.b) << "," << int(want.a);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Small, with neighbouring colours one step apart so any rounding shows.
const char* kSprite = "transparent .\n"
                      "colour a 102030\n"
                      "colour b 102031\n"
                      "colour c fefefe\n"
                      "colour d ff0001\n"
                      "colour z 000000  # defined, never drawn\n"
                      "pixels\n"
                      "..ab.\n"
                      ".abcd\n"
                      "abcd.\n"
                      "d...a\n";

// Has no transparent character at all and draws each of its three colours, which is why the layout
// tests expect RGB without alpha, or a palette of three entries and no tRNS.
const char* kOpaque = "colour a 102030\n"
                      "colour b 102031\n"
                      "colour c 000000\n"
                      "pixels\n"
                      "abca\n"
                      "cbac\n"
                      "aaab\n";

// A bigger picture with many colours, in an irregular pattern.
std::string manyColoursSource(bool transparent) {
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::ostringstream src;
    if (transparent) {
        src << "transparent .\n";
    }
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        char hex[8];
        // Red rises by 4 with each symbol, so all 62 colours differ. With i at most 61, red ends
        // at 244 and green at 72; each channel stays within two hex digits, and six digits with
        // the terminator fit into hex.
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", int(i * 4), int(255 - i * 3),
                      int((i * 37) % 256));
        src << "colour " << symbols[i] << ' ' << hex << "\n";
    }
    src << "pixels\n";
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            // One value more than there are symbols: k runs from 0 to 62, and 62 stands for the
            // transparent character, or for A in the opaque picture. At x 14, y 1 the sum is 98 +
            // 13 + 14 = 125, and 125 % 63 = 62.
            const unsigned k = static_cast<unsigned>(x * 7 + y * 13 + x * y) % (symbols.size() + 1);
            src << (k == symbols.size() ? (transparent ? '.' : 'A') : symbols[k]);
        }
        src << "\n";
    }
    return src.str();
}

// Every layout, its image data deflated and stored.
class ArtWrite : public ::testing::TestWithParam<std::tuple<PngLayout, ImageData>> {
protected:
    // Writes with the layout and storage of the current parameter pair. Tests of this fixture go
    // through here so that each picture they write also has its storage checked.
    void write(const ArtImage& image, const std::string& png) {
        arttool::writePng(image, png, std::get<0>(GetParam()), std::get<1>(GetParam()));
        // Compares two truth values, so it fails both when Stored was asked for and a compressed
        // block appears, and when Compressed was asked for and the stream is stored throughout.
        EXPECT_EQ(onlyStoredBlocks(readPngFacts(png).imageData),
                  std::get<1>(GetParam()) == ImageData::Stored);
    }
};

TEST_P(ArtWrite, SpriteRoundTripsExactly) {
    ScratchDir dir;
    const ArtImage image = parse(kSprite);
    const std::string png = dir.file("sprite.png");
    write(image, png);
    SurfacePtr loaded(IMG_Load(png.c_str()));
    expectSamePixels(image, loaded.get());
}

TEST_P(ArtWrite, OpaquePictureRoundTripsExactly) {
    ScratchDir dir;
    const ArtImage image = parse(kOpaque);
    const std::string png = dir.file("opaque.png");
    write(image, png);
    SurfacePtr loaded(IMG_Load(png.c_str()));
    expectSamePixels(image, loaded.get());
}

TEST_P(ArtWrite, ManyColoursRoundTripExactly) {
    ScratchDir dir;
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "with transparency" : "opaque");
        const ArtImage image = parse(manyColoursSource(transparent));
        // Makes sure the pattern really draws a see-through pixel in the one run and none in the
        // other; without it both runs could test the same thing.
        ASSERT_EQ(image.hasTransparentPixel(), transparent);
        const std::string png = dir.file("many.png");
        write(image, png);
        SurfacePtr loaded(IMG_Load(png.c_str()));
        expectSamePixels(image, loaded.get());
    }
}

TEST_P(ArtWrite, TransparencySurvivesConversionForTextures) {
    // Textures are made from a 32-bit copy; the see-through pixels must
    // still be see-through there, the others fully opaque.
    ScratchDir dir;
    const ArtImage image = parse(kSprite);
    const std::string png = dir.file("sprite.png");
    write(image, png);
    SurfacePtr loaded(IMG_Load(png.c_str()));
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_NE(argb, nullptr) << SDL_GetError();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The pitch is in bytes and the pointer steps in 4-byte pixels, hence the division.
            // ARGB8888 is defined on the whole 32-bit value, so alpha is in the top 8 bits on any
            // byte order.
            const Uint32 v = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
            EXPECT_EQ(v >> 24, image.at(x, y).a == 0 ? 0u : 255u) << "at " << x << ", " << y;
        }
    }
}

// Two layouts times two kinds of image data: each TEST_P above runs four times.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ArtWrite,
    ::testing::Combine(::testing::Values(PngLayout::Indexed, PngLayout::TrueColour),
                       ::testing::Values(ImageData::Compressed, ImageData::Stored)),
    [](const ::testing::TestParamInfo<std::tuple<PngLayout, ImageData>>& info) {
        // GoogleTest takes only letters, digits and underscores in these names and needs them
        // unique, so the two words are joined directly, as in IndexedStored.
        return std::string(std::get<0>(info.param) == PngLayout::Indexed ? "Indexed"
                                                                         : "TrueColour") +
               (std::get<1>(info.param) == ImageData::Stored ? "Stored" : "Compressed");
    });

// The build stores the image data of the pictures the game decodes every
// frame, and leaves the icons, which it does not, compressed.
TEST(ArtWriteShipped, PicturesOfResAreStoredAndIconsCompressed) {
    // The table's file names begin with folders such as res/, so they are resolved from the folder
    // above the asset folder.
    const fs::path buildDir = fs::path(KESTRIVAL_ASSET_DIR).parent_path();
    int stored = 0;
    for (const PictureRow& row : pictureTable) {
        SCOPED_TRACE(row.file);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the name begins with res/.
        const bool inRes = std::string(row.file).rfind("res/", 0) == 0;
        const PngFacts facts = readPngFacts((buildDir / row.file).string());
        // Needed before the comparison: a missing file has empty image data, which reads as not
        // stored, and an icon that was never built would pass.
        ASSERT_FALSE(facts.imageData.empty());
        EXPECT_EQ(onlyStoredBlocks(facts.imageData), inRes);
        stored += inRes ? 1 : 0;
    }
    // Keeps the test from passing when the table has no row under res/.
    EXPECT_GT(stored, 0);
}

// What decides the colour type is the pixels drawn, not the palette lines: the last case declares
// a transparent character, never uses it, and still has to come out as type 2.
TEST(ArtWriteLayout, TrueColourIsRgbUnlessAPixelIsTransparent) {
    ScratchDir dir;
    struct Case {
        const char* source;
        int colourType;
    };
    const Case cases[] = {
        {kOpaque, 2},
        {kSprite, 6},
        // A transparent character that no pixel uses needs no alpha channel.
        {"transparent .\ncolour a 123456\npixels\naa\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string png = dir.file("layout.png");
        arttool::writePng(parse(c.source), png, PngLayout::TrueColour);
        const PngFacts facts = readPngFacts(png);
        EXPECT_EQ(facts.colourType, c.colourType);
        EXPECT_EQ(facts.bitDepth, 8);
        EXPECT_EQ(facts.chunkLengths.count("PLTE"), 0u);
        EXPECT_EQ(facts.chunkLengths.count("tRNS"), 0u);
    }
}

// PLTE takes 3 bytes a colour: kSprite draws a, b, c, d and the see-through one, so 15 bytes. tRNS
// holds one alpha byte per entry from the first on, and entries beyond it are opaque, so a length
// of 1 means that the see-through colour must be entry 0.
TEST(ArtWriteLayout, IndexedCarriesOnlyTheColoursUsed) {
    ScratchDir dir;
    struct Case {
        const char* source;
        std::size_t colours;      // palette entries in the PNG
        std::size_t transparency; // length of tRNS, 0 when there is none
    };
    const Case cases[] = {
        {kOpaque, 3, 0},
        {kSprite, 5, 1}, // 'z' is defined but not drawn, so it is left out
        {"transparent .\ncolour a 123456\npixels\naa\n", 1, 0},
        {"transparent .\npixels\n..\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string png = dir.file("layout.png");
        arttool::writePng(parse(c.source), png, PngLayout::Indexed);
        // Not const, because the lookups below use operator[], which gives 0 for a chunk that is
        // not in the file; that is the expected tRNS length of the opaque cases.
        PngFacts facts = readPngFacts(png);
        EXPECT_EQ(facts.colourType, 3);
        EXPECT_EQ(facts.bitDepth, 8);
        EXPECT_EQ(facts.chunkLengths["PLTE"], c.colours * 3);
        EXPECT_EQ(facts.chunkLengths["tRNS"], c.transparency);
    }
}

TEST(ArtWriteLayout, UnwritablePathIsNamed) {
    const std::string png = "/nonexistent/kestrival/out.png";
    try {
        arttool::writePng(parse(kOpaque), png, PngLayout::Indexed);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const arttool::ArtError& e) {
        // The message has to open with the path that could not be written, followed by a colon, so
        // that whoever runs the tool sees which file it was.
        EXPECT_EQ(std::string(e.what()).rfind(png + ": ", 0), 0u) << e.what();
    }
}

// make_art itself: exit status and what it prints.
struct RunResult {
    int status = -1;
    std::string err;
};

// args goes to the shell as it is, so callers put paths in single quotes themselves. The error
// text passes through a file in dir that each run overwrites, and is read back once the program
// has ended.
RunResult runMakeArt(const std::string& args, const ScratchDir& dir) {
    const std::string errFile = dir.file("stderr.txt");
    const std::string command =
        std::string("'") + KESTRIVAL_MAKE_ART + "' " + args + " 2>'" + errFile + "'";
    const int raw = std::system(command.c_str());
    RunResult r;
    // std::system returns a wait status, not the exit code, so it has to be unpacked. -1 marks a
    // shell that did not exit normally and cannot be confused with the codes 0, 1 and 2 that the
    // tests expect.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const auto bytes = readBytes(errFile);
    r.err.assign(bytes.begin(), bytes.end());
    return r;
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // program is started to read it.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(MakeArt, WritesThePicture) {
    ScratchDir dir;
    writeText(dir.file("ok.txt"), kSprite);
    struct Case {
        std::string options;
        int colourType;
        bool stored;
    };
    const Case cases[] = {
        {"", 3, false},
        {"--layout indexed ", 3, false},
        {"--layout truecolour ", 6, false},
        {"--stored ", 3, true},
        {"--layout truecolour --stored ", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string png = dir.file("ok.png");
        // All cases write to the same name. Without the removal, a run that wrote nothing would be
        // judged by the picture of the case before.
        fs::remove(png);
        const RunResult r =
            runMakeArt(c.options + "'" + dir.file("ok.txt") + "' '" + png + "'", dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        SurfacePtr loaded(IMG_Load(png.c_str()));
        expectSamePixels(parse(kSprite), loaded.get());
        const PngFacts facts = readPngFacts(png);
        EXPECT_EQ(facts.colourType, c.colourType);
        EXPECT_EQ(onlyStoredBlocks(facts.imageData), c.stored);
    }
}

TEST(MakeArt, ScalesByWholePixels) {
    ScratchDir dir;
    writeText(dir.file("ok.txt"), kSprite);
    const std::string png = dir.file("big.png");
    const RunResult r = runMakeArt("--scale 3 '" + dir.file("ok.txt") + "' '" + png + "'", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    SurfacePtr loaded(IMG_Load(png.c_str()));
    // The expected picture is scaled in memory by the library, so this checks that the program
    // passes the factor on and writes the result unchanged.
    expectSamePixels(arttool::scaleUp(parse(kSprite), 3), loaded.get());
    // Still the palette layout, with the same five entries as unscaled.
    PngFacts facts = readPngFacts(png);
    EXPECT_EQ(facts.colourType, 3);
    EXPECT_EQ(facts.chunkLengths["PLTE"], 5u * 3);
}

TEST(MakeArt, RejectsABadSourceWithOneLine) {
    ScratchDir dir;
    struct Case {
        const char* text;
        int line;
    };
    // The line is the one the message must name, counted from 1. For an empty grid that is the
    // pixels line itself, as no row follows it.
    const Case cases[] = {
        {"colour A 102030\npixels\nAA\nA\n", 4}, // ragged
        {"colour A 102030\npixels\nAX\n", 3},    // unknown character
        {"colour A 102030\npixels\n", 2},        // empty grid
        {"colour A 1020\npixels\nA\n", 1},       // bad palette line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string src = dir.file("bad.txt");
        const std::string png = dir.file("bad.png");
        writeText(src, c.text);
        const RunResult r = runMakeArt("'" + src + "' '" + png + "'", dir);
        EXPECT_EQ(r.status, 1);
        const std::string prefix = src + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
        // The next check relies on this: for empty text, find gives npos and size() - 1 wraps
        // round to the same value, so the two would be equal.
        ASSERT_FALSE(r.err.empty());
        // The first line break must also be the last character, which rules out a second line as
        // well as an unfinished one.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        EXPECT_FALSE(fs::exists(png)) << "a picture was written for a bad source";
    }
}

TEST(MakeArt, RejectsBadUsage) {
    ScratchDir dir;
    writeText(dir.file("ok.txt"), kOpaque);
    // A complete and valid pair of paths, so in the lists below that contain it only the option or
    // the extra word can be the reason for refusal.
    const std::string ok = "'" + dir.file("ok.txt") + "' '" + dir.file("ok.png") + "'";
    const std::vector<std::string> argLists = {
        "",
        "'" + dir.file("ok.txt") + "'",
        "--layout",
        "--layout sepia " + ok,
        "--shiny " + ok,
        "--scale",
        "--scale 0 " + ok,
        "--scale 17 " + ok,
        "--scale two " + ok,
        "--scale 2x " + ok,
        "--scale '' " + ok,
        ok + " extra",
    };
    for (const std::string& args : argLists) {
        SCOPED_TRACE(args);
        const RunResult r = runMakeArt(args, dir);
        // Status 2 is for a wrong command line, 1 for a source that cannot be used.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: make_art"), std::string::npos) << r.err;
    }
}

TEST(MakeArt, MissingSourceIsNamed) {
    ScratchDir dir;
    const std::string src = dir.file("missing.txt");
    const RunResult r = runMakeArt("'" + src + "' '" + dir.file("x.png") + "'", dir);
    EXPECT_EQ(r.status, 1);
    // No line number here, unlike for a bad source: the file was never opened, so there is no line
    // to point at.
    EXPECT_EQ(r.err, src + ": cannot open the source\n");
}

} // namespace
