/*
 * Turns PNG pictures into the bytes of one icon file: a header, a table of 16-byte entries, then
 * the PNGs back to back. Each path is loaded through SDL_image, converted to RGBA and encoded
 * again into memory through a small write-only SDL stream. The size in the table is read back from
 * the encoded PNG's own header, so the two agree. Problems are thrown as ArtError, and the output
 * is opened only once all its bytes exist.
 */
#include "IconFile.h"
#include "SurfacePtr.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <utility>

namespace arttool {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the IHDR chunk's length and type, then width and height.
constexpr std::size_t kPngSizeEnd = 24;
constexpr std::size_t kIconHeaderSize = 6;
constexpr std::size_t kIconEntrySize = 16;

// PNG stores numbers with the high byte first, so 00 00 01 00 reads as 256. The caller must have
// checked that four bytes exist from `at`.
std::uint32_t readBig32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Icon files store the low byte first: 0x0120 goes out as 20 01. Bits above the sixteenth are
// dropped, so callers keep the value within 65535.
void putLittle16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void putLittle32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putLittle16(out, value & 0xffff);
    putLittle16(out, value >> 16);
}

// An SDL stream that appends whatever is written to a byte vector.
size_t appendToVector(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(stream->hidden.unknown.data1);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // SDL passes an item size and an item count; the stream grows by their product but reports
    // whole items, and fewer than `count` would mean a failed write.
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}

Sint64 vectorSize(SDL_RWops* stream) {
    return static_cast<Sint64>(
        static_cast<std::vector<std::uint8_t>*>(stream->hidden.unknown.data1)->size());
}

// Only "where am I" is asked of an appending stream.
Sint64 vectorSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    // Writes go only to the end, so the current position and the end are both the vector's size.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) {
        return vectorSize(stream);
    }
    return SDL_SetError("an icon picture is written from start to end");
}

// Frees only the stream; the vector belongs to encodePng and outlives it.
int closeVectorStream(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

std::vector<std::uint8_t> encodePng(SDL_Surface* surface, const std::string& path) {
    std::vector<std::uint8_t> png;
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        throw ArtError(path, 0, std::string("cannot encode the picture: ") + SDL_GetError());
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = vectorSize;
    stream->seek = vectorSeek;
    stream->read = nullptr;
    stream->write = appendToVector;
    stream->close = closeVectorStream;
    stream->hidden.unknown.data1 = &png;
    // The last argument makes SDL_image close the stream, on failure too, so it must not be closed
    // again here. The stream points at the local `png`, which is filled by the time the call
    // returns.
    if (IMG_SavePNG_RW(surface, stream, 1) != 0) {
        throw ArtError(path, 0, std::string("cannot encode the picture: ") + SDL_GetError());
    }
    return png;
}

} // namespace

IconPicture iconPictureFromPng(std::vector<std::uint8_t> png, const std::string& name) {
    // The length test comes first, as the comparisons and the reads at 16 and 20 below rely on 24
    // bytes being there. The type sits at 12, after 8 bytes of signature and 4 of length.
    if (png.size() < kPngSizeEnd ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin()) ||
        std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
        throw ArtError(name, 0, "not a PNG picture");
    }
    const std::uint32_t width = readBig32(png, 16);
    const std::uint32_t height = readBig32(png, 20);
    // Checked while still unsigned, so a huge size in the header cannot turn negative in the casts
    // to int below.
    if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide) {
        throw ArtError(name, 0,
                       "an icon picture is 1 to " + std::to_string(kMaxIconSide) +
                           " pixels a side, this one " + std::to_string(width) + " x " +
                           std::to_string(height));
    }
    IconPicture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.png = std::move(png);
    return picture;
}

IconPicture loadIconPicture(const std::string& path) {
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        throw ArtError(path, 0, std::string("cannot read the picture: ") + IMG_GetError());
    }
    // The encoder picks its PNG layout from the surface's format, so a palette or RGB picture has
    // to become RGBA before it is encoded.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        throw ArtError(path, 0, std::string("cannot convert the picture: ") + SDL_GetError());
    }
    return iconPictureFromPng(encodePng(rgba.get(), path), path);
}

std::vector<std::uint8_t> buildIconFile(const std::vector<IconPicture>& pictures,
                                        const std::string& name) {
    if (pictures.empty()) {
        throw ArtError(name, 0, "an icon file needs at least one picture");
    }
    // The header's picture count is a 16-bit field.
    if (pictures.size() > 0xffff) {
        throw ArtError(name, 0, "an icon file holds at most 65535 pictures");
    }
    // Width and height together make the key: 32 x 32 and 32 x 16 may share a file, two of 32 x 32
    // may not.
    std::set<std::pair<int, int>> sizes;
    for (const IconPicture& picture : pictures) {
        if (!sizes.insert({picture.width, picture.height}).second) {
            throw ArtError(name, 0,
                           "two pictures of " + std::to_string(picture.width) + " x " +
                               std::to_string(picture.height) + " pixels");
        }
    }

    std::vector<std::uint8_t> out;
    putLittle16(out, 0); // reserved
    putLittle16(out, 1); // an icon, not a cursor
    putLittle16(out, static_cast<unsigned>(pictures.size()));
    // Picture data starts after the whole table. With two pictures that is 6 + 2 * 16 = 38; if the
    // first PNG has 1000 bytes, the second starts at 1038.
    std::size_t offset = kIconHeaderSize + kIconEntrySize * pictures.size();
    for (const IconPicture& picture : pictures) {
        // Testing the end of each picture keeps both its length and its offset within their 32-bit
        // fields.
        if (offset + picture.png.size() > 0xffffffffu) {
            throw ArtError(name, 0, "the icon file would pass 4 GiB");
        }
        // 256 does not fit the byte and is written as 0.
        out.push_back(static_cast<std::uint8_t>(picture.width % kMaxIconSide));
        out.push_back(static_cast<std::uint8_t>(picture.height % kMaxIconSide));
        out.push_back(0);     // no palette
        out.push_back(0);     // reserved
        putLittle16(out, 1);  // colour planes
        putLittle16(out, 32); // bits a pixel
        putLittle32(out, static_cast<std::uint32_t>(picture.png.size()));
        putLittle32(out, static_cast<std::uint32_t>(offset));
        offset += picture.png.size();
    }
    // Must run in the same order as the table loop, since the offsets written there assume it.
    for (const IconPicture& picture : pictures) {
        out.insert(out.end(), picture.png.begin(), picture.png.end());
    }
    return out;
}

void writeIconFile(const std::vector<std::string>& pngPaths, const std::string& path) {
    std::vector<IconPicture> pictures;
    pictures.reserve(pngPaths.size());
    for (const std::string& png : pngPaths) {
        pictures.push_back(loadIconPicture(png));
    }
    // Loading and building come before the output is opened and truncated, so a bad picture leaves
    // an existing icon file as it was.
    const std::vector<std::uint8_t> bytes = buildIconFile(pictures, path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the one test below catches a failed open, write
    // or flush.
    out.close();
    if (!out) {
        throw ArtError(path, 0, "cannot write the icon file");
    }
}

} // namespace arttool
