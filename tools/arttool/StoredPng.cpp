/*
 * Rewrites a PNG so that its image data is held in stored deflate blocks. One pass over the chunks
 * copies the others straight to the output and gathers the IDAT contents into a single zlib
 * stream. That stream is inflated, packed again without compression and put back as one chunk
 * where the first IDAT stood.
 */
#include "StoredPng.h"

#include "ArtSource.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace arttool {

namespace {

constexpr std::size_t kSignatureBytes = 8;

std::uint32_t readU32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | at[3];
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// `type` points at four bytes. The CRC covers type and data but not the length, hence the start is
// noted after the length is written; it is kept as an index because the inserts may move the
// buffer.
void appendChunk(std::vector<std::uint8_t>& out, const std::uint8_t* type,
                 const std::vector<std::uint8_t>& data) {
    appendU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    appendU32(out, static_cast<std::uint32_t>(
                       crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()))));
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream,
                                   const std::string& path) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        throw ArtError(path, 0, "cannot inflate the image data");
    }
    // Only a first guess at the size: 100 bytes of input give 1424 of room, doubled whenever it is
    // full.
    std::vector<std::uint8_t> out(stream.size() * 4 + 1024);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.total_out == out.size()) {
            out.resize(out.size() * 2);
        }
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        status = inflate(&z, Z_NO_FLUSH);
    }
    out.resize(z.total_out);
    inflateEnd(&z);
    // Input that ends too early makes inflate return Z_BUF_ERROR, which leaves the loop and ends
    // here, after the zlib state has been freed.
    if (status != Z_STREAM_END) {
        throw ArtError(path, 0, "damaged image data in the PNG just written");
    }
    return out;
}

std::vector<std::uint8_t> stored(const std::vector<std::uint8_t>& raw, const std::string& path) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_NO_COMPRESSION) != Z_OK) {
        throw ArtError(path, 0, "cannot store the image data");
    }
    // compress2 has replaced the upper bound in `size` with the length really written.
    out.resize(size);
    return out;
}

} // namespace

std::vector<std::uint8_t> withStoredImageData(const std::vector<std::uint8_t>& png,
                                              const std::string& path) {
    std::vector<std::uint8_t> out(png.data(), png.data() + std::min(png.size(), kSignatureBytes));
    std::vector<std::uint8_t> stream;
    // Where the one IDAT goes: in place of the first.
    std::size_t imageAt = 0;
    std::size_t at = kSignatureBytes;
    // A chunk takes 12 bytes besides its data: length, type and CRC. An IHDR at 8 with 13 bytes of
    // data puts the next chunk at 33.
    while (at + 12 <= png.size()) {
        const std::size_t length = readU32(png.data() + at);
        // The loop's condition keeps this subtraction from wrapping. Breaking out leaves `at`
        // short of the end, which the test after the loop rejects.
        if (length > png.size() - at - 12) {
            break;
        }
        const std::uint8_t* type = png.data() + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // Zero can mean "none yet" because `out` already holds the 8 signature bytes here.
            if (imageAt == 0) {
                imageAt = out.size();
            }
            // The IDATs are pieces of one zlib stream and may be cut anywhere, so they are joined
            // before inflating.
            stream.insert(stream.end(), type + 4, type + 4 + length);
        } else {
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        }
        at += 12 + length;
    }
    if (imageAt == 0 || at != png.size()) {
        throw ArtError(path, 0, "not a whole PNG with image data");
    }
    static const std::uint8_t imageType[4] = {'I', 'D', 'A', 'T'};
    std::vector<std::uint8_t> chunk;
    appendChunk(chunk, imageType, stored(inflated(stream, path), path));
    // `imageAt` still holds, as later chunks were only appended behind it.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(imageAt), chunk.begin(), chunk.end());
    return out;
}

} // namespace arttool
