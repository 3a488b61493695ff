/*
 * Walks a PNG's chunks in file order and refuses the picture at the first broken rule, with a
 * reason. A chunk must pass the tests of its bounds, checksum and type before its data is used,
 * and the header must come first because the palette and transparency rules depend on its colour
 * type and depth. The walk mostly notes where chunks lie; once IEND is reached, checkImageData
 * judges the image data, and what later drawing needs is copied out or recorded as offsets.
 */
#include "assets/PngCheck.h"

#include "assets/BigEndian.h"
#include "assets/PngFormat.h"
#include "assets/PngRows.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The game's pictures are at most the window's size; these bounds are far
// above that and still keep the decoder from allocating gigabytes.
constexpr uint32_t maxPictureSide = 8192;
// Tighter than the side limit alone: 8192 x 2048 just fits, at 16,777,216 pixels, while 8192 x
// 8192 passes both side tests and is refused by this one.
constexpr uint64_t maxPicturePixels = 4096ull * 4096ull;

// Length, type and checksum take 12 bytes and the header's data 13. The sum can be a constant
// because readHeader refuses any other length.
constexpr size_t headerChunkSize = 12 + 13;

using bigendian::read16;
using bigendian::read32;
using pngformat::grey;
using pngformat::greyAlpha;
using pngformat::Header;
using pngformat::indexed;
using pngformat::signature;
using pngformat::truecolour;
using pngformat::truecolourAlpha;

// Compares exactly four bytes, since a type in the file has no terminating zero.
bool isType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// The combinations PNG allows; decoders refuse or guess at the rest.
bool depthAllowed(uint8_t colourType, uint8_t depth) {
    switch (colourType) {
    case grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case indexed: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case truecolour:
    case greyAlpha:
    case truecolourAlpha: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Fills header from the IHDR data and returns an empty string when it is acceptable. The length is
// tested before any field is read, so the reads up to data[12] stay inside the chunk.
std::string readHeader(const uint8_t* data, uint32_t length, Header& header) {
    if (length != 13) {
        return "damaged PNG (bad header)";
    }
    header.width = read32(data);
    header.height = read32(data + 4);
    header.depth = data[8];
    header.colourType = data[9];
    // PNG defines only method 0 for compression and for filtering, and 0 or 1 for interlacing.
    // With zero sides refused as well, later size sums start from at least one pixel.
    if (header.width == 0 || header.height == 0 || data[10] != 0 || data[11] != 0 || data[12] > 1) {
        return "damaged PNG (bad header)";
    }
    header.interlaced = data[12] == 1;
    if (header.width > maxPictureSide || header.height > maxPictureSide ||
        uint64_t{header.width} * header.height > maxPicturePixels) {
        return "picture too large (" + std::to_string(header.width) + "x" +
               std::to_string(header.height) + ")";
    }
    // Past this test the depth is between 1 and 16, which the shifts by depth in the palette and
    // transparency checks rely on.
    if (!depthAllowed(header.colourType, header.depth)) {
        return "damaged PNG (colour type " + std::to_string(header.colourType) +
               " with bit depth " + std::to_string(header.depth) + ")";
    }
    return "";
}

// Whether the transparency chunk fits the picture; empty string when it does.
std::string checkTransparency(const Header& header, uint32_t length, const uint8_t* data,
                              uint32_t paletteEntries) {
    // tRNS stores each sample in 16 bits whatever the depth, so a value can be out of range: at
    // depth 4 the largest allowed is 15.
    const uint32_t maxSample = header.depth == 16 ? 0xffffu : (1u << header.depth) - 1u;
    switch (header.colourType) {
    case indexed:
        if (paletteEntries == 0) {
            return "damaged PNG (tRNS before the palette)";
        }
        // One alpha byte belongs to each palette entry. Fewer bytes than entries is legal, and PNG
        // takes the remaining entries as opaque.
        if (length == 0 || length > paletteEntries) {
            return "damaged PNG (tRNS longer than the palette)";
        }
        return "";
    case grey:
        if (length != 2 || read16(data) > maxSample) {
            return "damaged PNG (bad tRNS)";
        }
        // Good PNG, but SDL2_image with libpng draws these in wrong colours.
        return "unsupported PNG (grey picture with a transparent colour)";
    case truecolour:
        // Red, green and blue take two bytes each. The length comes first in the test so that the
        // reads at 2 and 4 stay within the data.
        if (length != 6 || read16(data) > maxSample || read16(data + 2) > maxSample ||
            read16(data + 4) > maxSample) {
            return "damaged PNG (bad tRNS)";
        }
        if (header.depth == 16) {
            // Good PNG, but SDL2_image with libpng leaves the colour opaque.
            return "unsupported PNG (16-bit picture with a transparent colour)";
        }
        return "";
    default: return "damaged PNG (tRNS in a picture with alpha)";
    }
}

// checkPng's work; `picture` may be half filled in when it fails.
std::string check(const std::vector<uint8_t>& bytes, CheckedPng& picture) {
    if (bytes.empty()) {
        return "empty file";
    }
    if (bytes.size() < sizeof signature) {
        // The start of a signature is a picture cut short; anything else is
        // some other file.
        return std::equal(bytes.begin(), bytes.end(), signature)
                   ? "truncated PNG (cut inside its signature)"
                   : "not a PNG picture";
    }
    if (!std::equal(signature, signature + sizeof signature, bytes.begin())) {
        return "not a PNG picture";
    }
    Header header;
    // Where the chunks the decoder gets lie in the file, whole (length,
    // type, data and checksum).
    const uint8_t* headerChunk = nullptr;
    const uint8_t* paletteChunk = nullptr;
    const uint8_t* transparencyChunk = nullptr;
    // The image data is kept as one run, from the start of the first IDAT chunk up to idatEnd,
    // just past the checksum of the last.
    const uint8_t* firstIdat = nullptr;
    const uint8_t* idatEnd = nullptr;
    uint32_t paletteEntries = 0;
    bool idatRunOver = false;

    const bigendian::ByteRange file(bytes);
    size_t at = sizeof signature;
    while (true) {
        // A chunk is its length, type and checksum around its data.
        if (!file.holds(at, 12)) {
            return at == file.size() ? "truncated PNG (no end chunk)"
                                     : "truncated PNG (cut inside a chunk)";
        }
        const uint8_t* chunk = file.data() + at;
        const uint32_t length = read32(chunk);
        if (!file.holds(at + 12, length)) {
            // A length that is itself damaged shows as one far too large.
            return "truncated PNG (a chunk of " + std::to_string(length) +
                   " bytes runs past the end of the file)";
        }
        // For a header chunk at offset 8, the type is at 12, the data at 16 and, with 13 bytes of
        // data and 4 of checksum, the chunk ends at 33.
        const uint8_t* type = chunk + 4;
        const uint8_t* data = chunk + 8;
        const uint8_t* chunkEnd = data + length + 4;
        // The inner call gives zlib's starting value. The checksum covers type and data, not the
        // length.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length) + 4);
        if (crc != read32(data + length)) {
            return "damaged PNG (bad chunk checksum)";
        }
        // Setting bit 0x20 turns a capital into its small letter, 'I' (0x49) into 'i' (0x69), so
        // one range test covers both cases. It also keeps unprintable bytes out of the message
        // that names an unknown chunk.
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = static_cast<uint8_t>(type[i] | 0x20);
            if (c < 'a' || c > 'z') {
                return "damaged PNG (bad chunk type)";
            }
        }
        const bool isIdat = isType(type, "IDAT");
        // Set before the chunk is dispatched, so in the order IDAT, tEXt, IDAT the middle chunk
        // ends the run and the last is refused. IEND sets it too, with no effect.
        if (firstIdat != nullptr && !isIdat) {
            idatRunOver = true;
        }
        if (headerChunk == nullptr) {
            if (!isType(type, "IHDR")) {
                return "damaged PNG (no header first)";
            }
            std::string problem = readHeader(data, length, header);
            if (!problem.empty()) {
                return problem;
            }
            headerChunk = chunk;
        } else if (isType(type, "IHDR")) {
            return "damaged PNG (two headers)";
        } else if (isType(type, "PLTE")) {
            // The palette may appear once, ahead of both tRNS and the image data, so its entry
            // count is settled before either is checked.
            if (paletteChunk != nullptr || firstIdat != nullptr || transparencyChunk != nullptr) {
                return "damaged PNG (palette out of place)";
            }
            if (header.colourType == grey || header.colourType == greyAlpha) {
                return "damaged PNG (palette in a grey picture)";
            }
            // An indexed picture cannot have more entries than its depth can number: at depth 4
            // that is 16, so 48 bytes pass and 51 do not.
            const uint32_t most = header.colourType == indexed ? 1u << header.depth : 256u;
            if (length == 0 || length % 3 != 0 || length / 3 > most) {
                return "damaged PNG (bad palette)";
            }
            paletteChunk = chunk;
            paletteEntries = length / 3;
        } else if (isType(type, "tRNS")) {
            if (transparencyChunk != nullptr || firstIdat != nullptr) {
                return "damaged PNG (tRNS out of place)";
            }
            std::string problem = checkTransparency(header, length, data, paletteEntries);
            if (!problem.empty()) {
                return problem;
            }
            transparencyChunk = chunk;
        } else if (isIdat) {
            if (idatRunOver) {
                return "damaged PNG (image data split by other chunks)";
            }
            // Waiting for a later palette would not help, since PLTE after the first IDAT is
            // refused.
            if (header.colourType == indexed && paletteChunk == nullptr) {
                return "damaged PNG (palette picture without PLTE)";
            }
            if (firstIdat == nullptr) {
                firstIdat = chunk;
            }
            idatEnd = chunkEnd;
        } else if (isType(type, "IEND")) {
            if (length != 0) {
                return "damaged PNG (bad end chunk)";
            }
            // The walk ends here, so bytes after the end chunk are ignored.
            break;
        } else if ((type[0] & 0x20) == 0) {
            return "damaged PNG (unknown critical chunk " +
                   std::string(reinterpret_cast<const char*>(type), 4) + ")";
        }
        // Any other chunk is ancillary: the decoder never sees it.
        at = static_cast<size_t>(chunkEnd - bytes.data());
    }
    if (firstIdat == nullptr) {
        return "damaged PNG (no image data)";
    }
    // The range passed on still contains each IDAT chunk's length, type and checksum, not just the
    // compressed bytes.
    std::string problem = checkImageData(header, firstIdat, idatEnd, paletteEntries, picture.rows);
    if (!problem.empty()) {
        return problem;
    }

    picture.width = header.width;
    picture.height = header.height;
    picture.depth = header.depth;
    picture.colourType = header.colourType;
    picture.interlaced = header.interlaced;
    // Spans are offsets into bytes rather than pointers, so they survive copying or moving the
    // picture, but they only make sense with the same file contents.
    auto spanOf = [&](const uint8_t* from, const uint8_t* to) {
        return CheckedPng::Span{static_cast<size_t>(from - bytes.data()),
                                static_cast<size_t>(to - from)};
    };
    picture.headerChunk = spanOf(headerChunk, headerChunk + headerChunkSize);
    // A suggested palette of a truecolour picture is of no use to the game.
    if (paletteChunk != nullptr && header.colourType == indexed) {
        // Skips the length and type. The span adds the 4 checksum bytes: 16 entries give 48 bytes
        // of palette and a span of 60.
        const uint8_t* entries = paletteChunk + 8;
        picture.palette.assign(entries, entries + 3 * paletteEntries);
        picture.paletteChunk = spanOf(paletteChunk, entries + 3 * paletteEntries + 4);
    }
    if (transparencyChunk != nullptr) {
        // The walk kept only the chunk's position, so its length is read again; it was checked
        // against the file and the palette there.
        const uint32_t length = read32(transparencyChunk);
        const uint8_t* alphas = transparencyChunk + 8;
        picture.transparency.assign(alphas, alphas + length);
        picture.transparencyChunk = spanOf(transparencyChunk, alphas + length + 4);
    }
    picture.imageDataChunks = spanOf(firstIdat, idatEnd);
    return "";
}

} // namespace

// The work is done on a local picture, so the caller gets either a complete result or an empty
// one. Whatever picture held before is replaced in both cases.
std::string checkPng(const std::vector<uint8_t>& bytes, CheckedPng& picture) {
    CheckedPng found;
    std::string problem = check(bytes, found);
    picture = problem.empty() ? std::move(found) : CheckedPng{};
    return problem;
}
