// Kestrival art sources: parsing the text format and writing PNGs.
//
// The format is described at the top of make_art.cpp and in art/README.md.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

struct SDL_Surface;

namespace arttool {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Colour& o) const { return !(*this == o); }
};

// A problem with a source, or with writing its picture. what() is the whole
// one-line message, "file:line: text" when a line is to blame.
class ArtError : public std::runtime_error {
public:
    ArtError(const std::string& file, int line, const std::string& text);

    const std::string& file() const { return file_; }
    int line() const { return line_; } // 0 when no single line is to blame
    const std::string& text() const { return text_; }

private:
    std::string file_;
    int line_;
    std::string text_;
};

struct PaletteEntry {
    char symbol = '\0';
    Colour colour;
    int line = 0; // where it was defined, for messages
};

// A parsed source: the palette in the order it was written and the grid of
// palette indices, row by row. The transparent character, if any, is entry 0
// of the palette with alpha 0.
struct ArtImage {
    std::string name; // file name used in messages
    std::vector<PaletteEntry> palette;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices; // width * height palette indices

    bool hasTransparentPixel() const;
    Colour at(int x, int y) const { return palette[indices[y * width + x]].colour; }
    // How many distinct palette entries the grid actually uses.
    int usedColourCount() const;
};

// Largest picture the tool accepts in either direction; our art is far
// smaller, anything bigger is a mistake in the source.
constexpr int kMaxSide = 1024;

// Throws ArtError naming `name` and the offending line.
ArtImage parseArtSource(std::istream& in, const std::string& name);
ArtImage loadArtSource(const std::string& path);

// Each pixel becomes a factor x factor block of the same colour, so a
// picture drawn for a small size keeps its hard pixel edges when big.
// Throws ArtError (line 0) for a factor outside 1..kMaxScale or a result
// larger than kMaxSide.
constexpr int kMaxScale = 16;
ArtImage scaleUp(const ArtImage& image, int factor);

// How the PNG stores its pixels.
enum class PngLayout {
    Indexed,   // 8-bit palette, one fully transparent index if needed
    TrueColour // RGB when every pixel is opaque, RGBA otherwise
};

// Builds the surface that IMG_SavePNG will write: INDEX8 for Indexed,
// RGB24 or RGBA32 for TrueColour. The caller frees it with SDL_FreeSurface.
SDL_Surface* makeSurface(const ArtImage& image, PngLayout layout);

// How the PNG's image data is kept: deflated as the PNG writer chooses, or
// in stored blocks (StoredPng.h), for the pictures the game decodes every
// frame.
enum class ImageData { Compressed, Stored };

// Writes the picture; throws ArtError (line 0) naming `path` on failure.
void writePng(const ArtImage& image, const std::string& path, PngLayout layout,
              ImageData imageData = ImageData::Compressed);

} // namespace arttool
