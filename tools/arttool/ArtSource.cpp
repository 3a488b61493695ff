/*
 * Turns a text drawing into a palette with a grid of one-byte indices, can enlarge that grid, and
 * writes it out as a PNG. Parsing reads one stream in two stages, header then grid, and one
 * running line count serves the messages of both. ArtImage carries the result on: scaling returns
 * a new one, and the surface builder looks its pixels up in the palette without range checks,
 * relying on the parser having matched every index to an entry. Problems surface as ArtError,
 * except that building a surface reports failure as null, which the PNG writer turns into an
 * ArtError.
 */
#include "ArtSource.h"
#include "StoredPng.h"
#include "SurfacePtr.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

namespace arttool {

namespace {

std::string describe(const std::string& file, int line, const std::string& text) {
    if (line > 0) {
        return file + ":" + std::to_string(line) + ": " + text;
    }
    return file + ": " + text;
}

// A character as it should appear in a message: 'x', or a code for the
// invisible ones so "unknown colour character ' '" does not look empty.
std::string quoteChar(char c) {
    // Where char is signed, a byte such as 0xC3 would be negative and print as 0xffffffc3; going
    // through unsigned char keeps it at 0xc3.
    const auto u = static_cast<unsigned char>(c);
    if (u == ' ') {
        return "' ' (space)";
    }
    if (u == '\t') {
        return "tab";
    }
    if (u < 33 || u > 126) {
        std::ostringstream out;
        out << "byte 0x" << std::hex << static_cast<int>(u);
        return out.str();
    }
    return std::string("'") + c + "'";
}

// Printable ASCII without the space, 33 to 126: the characters that may stand for a pixel in the
// grid.
bool isPixelSymbol(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126;
}

// Stripping '\r' as well lets header lines with Windows line ends read like any others, since
// getline removes just the '\n'.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

// A header line may end in a comment: whatever follows its `fields` words,
// when it starts with '#'. Counting fields first keeps "colour # 102030" (the
// character '#') and "colour A #102030" (a colour written with '#') intact.
void dropComment(std::vector<std::string>& words, std::size_t fields) {
    // "colour A 102030 # skin" has '#' as word 3 and shrinks to three words. Extra words without a
    // '#' stay, so the caller's count check refuses the line.
    if (words.size() > fields && words[fields][0] == '#') {
        words.resize(fields);
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the text by value because it cuts off a leading '#'. "#102030" becomes r 16, g 32, b 48,
// opaque; any other length or a non-hex character gives nullopt.
std::optional<Colour> parseHex(std::string text) {
    if (!text.empty() && text[0] == '#') {
        text.erase(0, 1);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::array<int, 6> d{};
    for (int i = 0; i < 6; ++i) {
        d[i] = hexDigit(text[i]);
        if (d[i] < 0) {
            return std::nullopt;
        }
    }
    Colour c;
    // Two digits reach at most 15 * 16 + 15 = 255, so the narrowing loses nothing.
    c.r = static_cast<std::uint8_t>(d[0] * 16 + d[1]);
    c.g = static_cast<std::uint8_t>(d[2] * 16 + d[3]);
    c.b = static_cast<std::uint8_t>(d[4] * 16 + d[5]);
    c.a = 255;
    return c;
}

} // namespace

// The base class gets the joined message, while the parts are kept so a caller can read file, line
// and text separately.
ArtError::ArtError(const std::string& file, int line, const std::string& text)
    : std::runtime_error(describe(file, line, text)), file_(file), line_(line), text_(text) {}

// Asks the grid, not the palette: a transparent character that is defined but not drawn gives
// false, and makeSurface then leaves out the alpha channel.
bool ArtImage::hasTransparentPixel() const {
    return std::any_of(indices.begin(), indices.end(),
                       [this](std::uint8_t i) { return palette[i].colour.a == 0; });
}

// Counts each index at its first sighting, so a grid of 0, 2, 2, 0 gives 2. Two symbols with the
// same colour count twice, being separate entries.
int ArtImage::usedColourCount() const {
    std::array<bool, 256> used{};
    int count = 0;
    for (const auto i : indices) {
        if (!used[i]) {
            used[i] = true;
            ++count;
        }
    }
    return count;
}

ArtImage parseArtSource(std::istream& in, const std::string& name) {
    std::optional<PaletteEntry> transparent;
    std::vector<PaletteEntry> colours;
    // Which line defined each symbol, so a second definition can point back.
    std::array<int, 256> definedOn{};

    // Returns the error instead of throwing it, so that each call site reads "throw fail(...)" and
    // visibly ends there.
    auto fail = [&name](int line, const std::string& text) -> ArtError {
        return ArtError(name, line, text);
    };
    // Colours and the transparent character share this table, so one symbol cannot be both. Zero
    // can mean "free" because line numbers start at 1.
    auto claim = [&](char symbol, int line) {
        const auto u = static_cast<unsigned char>(symbol);
        if (definedOn[u] != 0) {
            throw fail(line, "character " + quoteChar(symbol) + " is already defined on line " +
                                 std::to_string(definedOn[u]));
        }
        definedOn[u] = line;
    };

    std::string raw;
    int lineNo = 0;
    int pixelsLine = 0;

    // The header: palette lines, comments, blank lines, up to "pixels".
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        // '#' opens a comment in the header alone; after "pixels" it can be a pixel like any other
        // defined symbol.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        auto words = splitWords(line);
        const std::string& keyword = words[0];
        if (keyword == "pixels") {
            dropComment(words, 1);
            if (words.size() != 1) {
                throw fail(lineNo, "bad pixels line, expected just 'pixels'");
            }
            pixelsLine = lineNo;
            break;
        }
        if (keyword == "colour" || keyword == "color") {
            dropComment(words, 3);
            // The size is in bytes, so a character that takes several bytes in UTF-8 is refused
            // here.
            if (words.size() != 3 || words[1].size() != 1) {
                throw fail(lineNo, "bad colour line, expected 'colour <char> <RRGGBB>'");
            }
            const char symbol = words[1][0];
            const auto colour = parseHex(words[2]);
            if (!colour) {
                throw fail(lineNo, "bad colour line, '" + words[2] +
                                       "' is not a colour of six hex digits (RRGGBB)");
            }
            claim(symbol, lineNo);
            colours.push_back(PaletteEntry{symbol, *colour, lineNo});
            continue;
        }
        if (keyword == "transparent") {
            dropComment(words, 2);
            if (words.size() != 2 || words[1].size() != 1) {
                throw fail(lineNo, "bad transparent line, expected 'transparent <char>'");
            }
            // Tested before claim, so a second transparent line gets this message even when it
            // repeats the same character.
            if (transparent) {
                throw fail(lineNo, "only one transparent character is allowed (first on line " +
                                       std::to_string(transparent->line) + ")");
            }
            claim(words[1][0], lineNo);
            transparent = PaletteEntry{words[1][0], Colour{0, 0, 0, 0}, lineNo};
            continue;
        }
        throw fail(lineNo, "unknown line '" + keyword +
                               "', expected 'colour', 'transparent', 'pixels' or a # comment");
    }
    if (pixelsLine == 0) {
        throw fail(lineNo > 0 ? lineNo : 1, "no 'pixels' line, the source has no grid");
    }

    ArtImage image;
    image.name = name;
    // Transparent goes first wherever it was written: "colour A", "transparent .", "colour B"
    // gives '.' 0, A 1 and B 2.
    if (transparent) {
        image.palette.push_back(*transparent);
    }
    image.palette.insert(image.palette.end(), colours.begin(), colours.end());

    std::array<int, 256> indexOf;
    // -1 marks a character the header did not define; 0 would not do, as it is a real index.
    indexOf.fill(-1);
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        indexOf[static_cast<unsigned char>(image.palette[i].symbol)] = static_cast<int>(i);
    }

    // The grid: every line after "pixels" is a row. Blank lines at the very
    // end are forgiven (editors add them); a blank line between rows is not.
    int firstRowLine = 0;
    int pendingBlank = 0; // first blank line seen since the last row
    while (std::getline(in, raw)) {
        ++lineNo;
        // Drops just the line end's '\r' instead of calling trim: a stray space must stay in the
        // row, so that it is reported and not silently lost.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        if (raw.empty()) {
            if (pendingBlank == 0) {
                pendingBlank = lineNo;
            }
            continue;
        }
        // A row has turned up after a blank line, so that blank was not at the end. The error
        // names the first blank line, not this row.
        if (pendingBlank != 0) {
            if (image.height == 0) {
                throw fail(pendingBlank, "blank line between 'pixels' and the first row");
            }
            throw fail(pendingBlank, "blank line inside the grid, every row needs " +
                                         std::to_string(image.width) + " pixels");
        }
        const int rowWidth = static_cast<int>(raw.size());
        if (image.height == 0) {
            // The first row fixes the width for the whole grid, so the limit needs testing just
            // once. Empty lines were skipped above, so the width is at least 1.
            if (rowWidth > kMaxSide) {
                throw fail(lineNo, "row is " + std::to_string(rowWidth) +
                                       " pixels wide, the limit is " + std::to_string(kMaxSide));
            }
            image.width = rowWidth;
            firstRowLine = lineNo;
        } else if (rowWidth != image.width) {
            throw fail(lineNo, "ragged grid, row is " + std::to_string(rowWidth) +
                                   " pixels wide but the first row (line " +
                                   std::to_string(firstRowLine) + ") is " +
                                   std::to_string(image.width));
        }
        // Tested before the row is added: a grid of 1024 rows passes and row 1025 is refused.
        if (image.height == kMaxSide) {
            throw fail(lineNo,
                       "grid is taller than the limit of " + std::to_string(kMaxSide) + " rows");
        }
        for (int x = 0; x < rowWidth; ++x) {
            const char c = raw[x];
            // The symbol test comes first, so a space or control byte is refused whatever the
            // table holds. Columns in the message count from 1.
            const int index = isPixelSymbol(c) ? indexOf[static_cast<unsigned char>(c)] : -1;
            if (index < 0) {
                throw fail(lineNo, "unknown colour character " + quoteChar(c) + " in column " +
                                       std::to_string(x + 1));
            }
            // Fits in a byte: claim lets each of the 256 possible characters in once, so the
            // highest index is 255.
            image.indices.push_back(static_cast<std::uint8_t>(index));
        }
        ++image.height;
    }
    // Also reached when nothing but blank lines follow "pixels"; the blame then goes to that line.
    if (image.height == 0) {
        throw fail(pixelsLine, "empty grid, no rows after 'pixels'");
    }
    return image;
}

ArtImage loadArtSource(const std::string& path) {
    // Binary mode hands the parser the same bytes on every system; it strips '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ArtError(path, 0, "cannot open the source");
    }
    return parseArtSource(in, path);
}

ArtImage scaleUp(const ArtImage& image, int factor) {
    if (factor < 1 || factor > kMaxScale) {
        throw ArtError(image.name, 0,
                       "scale " + std::to_string(factor) + " is outside 1 to " +
                           std::to_string(kMaxScale));
    }
    // The factor has been checked by now, so for a parsed picture the products stay at or below
    // 1024 * 16 = 16384, far from overflowing an int.
    if (image.width * factor > kMaxSide || image.height * factor > kMaxSide) {
        throw ArtError(image.name, 0,
                       "scaled by " + std::to_string(factor) + " the picture would be " +
                           std::to_string(image.width * factor) + " x " +
                           std::to_string(image.height * factor) + ", the limit is " +
                           std::to_string(kMaxSide));
    }
    // The copy brings name and palette along; the indices are resized and then all overwritten
    // below.
    ArtImage big = image;
    big.width = image.width * factor;
    big.height = image.height * factor;
    big.indices.resize(static_cast<std::size_t>(big.width) * big.height);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            // Integer division finds the source pixel. With width 2 and factor 3, x 4 and y 5 both
            // divide to 1, so index 1 * 2 + 1 = 3 is copied.
            big.indices[y * big.width + x] = image.indices[(y / factor) * image.width + x / factor];
        }
    }
    return big;
}

// Returns null on failure, with the reason left in SDL_GetError. Until release() hands the surface
// to the caller, SurfacePtr owns it, so the early returns need no cleanup of their own.
SDL_Surface* makeSurface(const ArtImage& image, PngLayout layout) {
    if (layout == PngLayout::Indexed) {
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 8,
                                                          SDL_PIXELFORMAT_INDEX8));
        if (!surface) {
            return nullptr;
        }
        // Only the entries the grid uses go into the PNG, so a palette line
        // left over from an earlier draft costs nothing. The transparent one
        // stays first: a single leading tRNS entry is the smallest chunk.
        std::array<int, 256> remap;
        remap.fill(-1);
        std::vector<SDL_Color> colours;
        std::vector<bool> used(image.palette.size(), false);
        for (const auto i : image.indices) {
            used[i] = true;
        }
        for (std::size_t i = 0; i < image.palette.size(); ++i) {
            if (used[i]) {
                // Numbers the used entries without gaps and in their old order: if 0, 2 and 3 of
                // four are used, they become 0, 1 and 2, and entry 1 keeps -1.
                remap[i] = static_cast<int>(colours.size());
                const Colour& c = image.palette[i].colour;
                colours.push_back(SDL_Color{c.r, c.g, c.b, c.a});
            }
        }
        // A new INDEX8 surface has a palette of 256 entries and the writer
        // copies them all, so the PNG would carry 256 colours. Give it a
        // palette of exactly the colours used instead.
        SDL_Palette* exact = SDL_AllocPalette(static_cast<int>(colours.size()));
        if (exact == nullptr) {
            return nullptr;
        }
        SDL_SetPaletteColors(exact, colours.data(), 0, static_cast<int>(colours.size()));
        const int rc = SDL_SetSurfacePalette(surface.get(), exact);
        SDL_FreePalette(exact); // the surface holds its own reference
        // Checked after the palette is freed, so our reference is given up on both paths.
        if (rc != 0) {
            return nullptr;
        }
        auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Rows are pitch bytes apart, which can exceed the width because SDL pads rows.
                // The remap value cannot be -1, as these same indices marked the used entries.
                pixels[y * surface->pitch + x] =
                    static_cast<std::uint8_t>(remap[image.indices[y * image.width + x]]);
            }
        }
        return surface.release();
    }

    // Decides format and pixel size together: 4 bytes (32 bits) with alpha, 3 bytes (24 bits)
    // without. The two must agree, since the loop below steps by bytes.
    const bool alpha = image.hasTransparentPixel();
    const Uint32 format = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    const int bytes = alpha ? 4 : 3;
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, bytes * 8, format));
    if (!surface) {
        return nullptr;
    }
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < image.height; ++y) {
        // Offsets in ptrdiff_t, the type a pointer moves by, not int.
        std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < image.width; ++x) {
            const Colour c = image.at(x, y);
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * bytes;
            // RGB24 and RGBA32 are byte orders (r, g, b[, a]) on every host.
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            if (alpha) {
                // Transparent pixels are stored as transparent black so the
                // PNG compresses and scales without coloured fringes.
                p[3] = c.a;
            }
        }
    }
    return surface.release();
}

// Stored data takes a second pass: SDL_image first writes an ordinary PNG to the path, which is
// then read back, converted in memory and written over.
void writePng(const ArtImage& image, const std::string& path, PngLayout layout,
              ImageData imageData) {
    SurfacePtr surface(makeSurface(image, layout));
    if (!surface) {
        throw ArtError(path, 0, std::string("cannot build the picture: ") + SDL_GetError());
    }
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        throw ArtError(path, 0, std::string("cannot write the PNG: ") + SDL_GetError());
    }
    if (imageData == ImageData::Compressed) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy raw bytes; formatted reading would skip those that look like
    // white space.
    const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
    // Closed before the same path is opened for writing below.
    in.close();
    // Converted in full before the output stream truncates the file, so if this throws, the
    // compressed PNG is still in place.
    const std::vector<std::uint8_t> png = withStoredImageData(written, path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        throw ArtError(path, 0, "cannot write the PNG");
    }
}

} // namespace arttool
