#include "assets/PngCheck.h"

#include "assets/BigEndian.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The game's pictures are at most the window's size; these bounds are far
// above that and still keep the decoder from allocating gigabytes.
constexpr uint32_t maxPictureSide = 8192;
constexpr uint64_t maxPicturePixels = 4096ull * 4096ull;

constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t endChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
constexpr size_t headerChunkSize = 12 + 13;

enum ColourType : uint8_t {
    grey = 0,
    truecolour = 2,
    indexed = 3,
    greyAlpha = 4,
    truecolourAlpha = 6
};

using bigendian::read16;
using bigendian::read32;

bool isType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colourType = 0;
    bool interlaced = false;
};

int channels(uint8_t colourType) {
    switch (colourType) {
    case truecolour: return 3;
    case greyAlpha: return 2;
    case truecolourAlpha: return 4;
    default: return 1;
    }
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

std::string readHeader(const uint8_t* data, uint32_t length, Header& header) {
    if (length != 13) {
        return "damaged PNG (bad header)";
    }
    header.width = read32(data);
    header.height = read32(data + 4);
    header.depth = data[8];
    header.colourType = data[9];
    if (header.width == 0 || header.height == 0 || data[10] != 0 || data[11] != 0 || data[12] > 1) {
        return "damaged PNG (bad header)";
    }
    header.interlaced = data[12] == 1;
    if (header.width > maxPictureSide || header.height > maxPictureSide ||
        uint64_t{header.width} * header.height > maxPicturePixels) {
        return "picture too large (" + std::to_string(header.width) + "x" +
               std::to_string(header.height) + ")";
    }
    if (!depthAllowed(header.colourType, header.depth)) {
        return "damaged PNG (colour type " + std::to_string(header.colourType) +
               " with bit depth " + std::to_string(header.depth) + ")";
    }
    return "";
}

// One pass of the picture as it lies in the compressed data: the whole
// picture, or one of the seven interlace passes.
struct Pass {
    uint32_t width;
    uint32_t height;
};

std::vector<Pass> passesOf(const Header& header) {
    if (!header.interlaced) {
        return {{header.width, header.height}};
    }
    static const uint32_t startX[7] = {0, 4, 0, 2, 0, 1, 0};
    static const uint32_t startY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const uint32_t stepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const uint32_t stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    std::vector<Pass> passes;
    for (int i = 0; i < 7; ++i) {
        const uint32_t w =
            header.width > startX[i] ? (header.width - startX[i] + stepX[i] - 1) / stepX[i] : 0;
        const uint32_t h =
            header.height > startY[i] ? (header.height - startY[i] + stepY[i] - 1) / stepY[i] : 0;
        // A pass with no pixels has no rows, and so no filter bytes either.
        if (w > 0 && h > 0) {
            passes.push_back({w, h});
        }
    }
    return passes;
}

// zlib's state and a buffer to inflate into, kept from one check to the
// next: the game checks every picture every frame, and setting zlib up anew
// and inflating a row at a time (too little room for its fast path) were
// most of what the check cost.
struct Inflater {
    static constexpr size_t bufferSize = 32 * 1024;
    z_stream stream{};
    bool ready = false;
    std::vector<uint8_t> buffer;

    Inflater() : buffer(bufferSize) {
        stream.zalloc = Z_NULL;
        stream.zfree = Z_NULL;
        stream.opaque = Z_NULL;
        ready = inflateInit(&stream) == Z_OK;
    }
    ~Inflater() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

Inflater& inflater() {
    thread_local Inflater kept;
    return kept;
}

// The image data: the IDAT chunks in a row, fed to zlib one chunk at a time
// and handed out row by row.
class ImageData {
public:
    ImageData(const uint8_t* first, const uint8_t* end)
        : zlib_(inflater()), stream_(zlib_.stream), next_(first), end_(end) {
        ready_ = zlib_.ready && inflateReset(&stream_) == Z_OK;
        stream_.next_in = Z_NULL;
        stream_.avail_in = 0;
    }
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    bool ready() const { return ready_; }

    // Hands out exactly the next `size` bytes; empty string when they came.
    std::string fill(uint8_t* out, size_t size) {
        while (size > 0) {
            if (at_ == filled_) {
                std::string problem = refill();
                if (!problem.empty()) {
                    return problem;
                }
                if (filled_ == 0) {
                    return "damaged PNG (too little image data)";
                }
            }
            const size_t part = std::min(size, filled_ - at_);
            std::memcpy(out, zlib_.buffer.data() + at_, part);
            at_ += part;
            out += part;
            size -= part;
        }
        return "";
    }

    // After the last row: the stream must end here, with nothing after it.
    std::string finish() {
        while (at_ == filled_ && !ended_) {
            std::string problem = refill();
            if (!problem.empty()) {
                return problem;
            }
        }
        if (at_ < filled_) {
            return "damaged PNG (too much image data)";
        }
        if (stream_.avail_in > 0 || takeChunk()) {
            return "damaged PNG (data after the compressed image data)";
        }
        return "";
    }

private:
    // Moves the next non-empty IDAT chunk's data into the stream; false when
    // there is none.
    bool takeChunk() {
        while (next_ < end_) {
            const uint32_t length = read32(next_);
            const uint8_t* data = next_ + 8;
            next_ = data + length + 4;
            if (length > 0) {
                stream_.next_in = const_cast<Bytef*>(data);
                stream_.avail_in = length;
                return true;
            }
        }
        return false;
    }

    // Inflates as much as the buffer holds, or up to the end of the stream.
    // Never more than one buffer beyond what the header implies is made.
    std::string refill() {
        at_ = 0;
        filled_ = 0;
        stream_.next_out = zlib_.buffer.data();
        stream_.avail_out = static_cast<uInt>(zlib_.buffer.size());
        while (stream_.avail_out > 0 && !ended_) {
            if (stream_.avail_in == 0 && !takeChunk()) {
                if (stream_.avail_out < zlib_.buffer.size()) {
                    break; // what came is handed out first
                }
                return "damaged PNG (compressed image data cut short)";
            }
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended_ = true;
            } else if (status == Z_NEED_DICT) {
                return "damaged PNG (compressed image data needs a dictionary)";
            } else if (status != Z_OK && !(status == Z_BUF_ERROR && stream_.avail_in == 0)) {
                return std::string("damaged PNG (") +
                       (stream_.msg != nullptr ? stream_.msg : "bad compressed image data") + ")";
            }
        }
        filled_ = zlib_.buffer.size() - stream_.avail_out;
        return "";
    }

    Inflater& zlib_;
    z_stream& stream_;
    bool ready_ = false;
    bool ended_ = false;
    size_t at_ = 0;
    size_t filled_ = 0;
    const uint8_t* next_;
    const uint8_t* end_;
};

// Undoes a row's filter for pixels of at most one byte, which is all a
// palette picture has; `previous` is the row above, zeros for the first.
void unfilterByteRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length) {
    switch (filter) {
    case 1:
        for (size_t i = 1; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
        }
        break;
    case 2:
        for (size_t i = 0; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + previous[i]);
        }
        break;
    case 3:
        for (size_t i = 0; i < length; ++i) {
            const unsigned left = i > 0 ? row[i - 1] : 0;
            row[i] = static_cast<uint8_t>(row[i] + ((left + previous[i]) >> 1));
        }
        break;
    case 4:
        for (size_t i = 0; i < length; ++i) {
            const int a = i > 0 ? row[i - 1] : 0;
            const int b = previous[i];
            const int c = i > 0 ? previous[i - 1] : 0;
            const int pa = std::abs(b - c);
            const int pb = std::abs(a - c);
            const int pc = std::abs(a + b - 2 * c);
            const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = static_cast<uint8_t>(row[i] + predicted);
        }
        break;
    default: break;
    }
}

// Whether every index of a palette row names an entry of the palette.
bool indicesWithin(const uint8_t* row, uint32_t width, uint8_t depth, uint32_t entries) {
    if (depth == 8) {
        // The largest index, found without a branch per pixel.
        uint8_t largest = 0;
        for (uint32_t x = 0; x < width; ++x) {
            largest = std::max(largest, row[x]);
        }
        return largest < entries;
    }
    const unsigned perByte = 8u / depth;
    const unsigned mask = (1u << depth) - 1u;
    for (uint32_t x = 0; x < width; ++x) {
        const unsigned shift = 8u - depth * (x % perByte + 1u);
        if (((row[x / perByte] >> shift) & mask) >= entries) {
            return false;
        }
    }
    return true;
}

// Whether the picture is of the kind whose rows the check keeps for the
// texture path (see CheckedPng::rows); its image data is one row after
// another, each its filter byte and one index a pixel.
bool keepsRows(const Header& header) {
    return header.colourType == indexed && header.depth == 8 && !header.interlaced &&
           uint64_t{header.height} * (header.width + 1) <= keptImageDataBytes;
}

// Inflates the image data pass by pass and row by row, keeping only the row
// being read and the one above it; the rows of a picture whose rows are kept
// are unfiltered and added to `kept` as they come, once.
std::string checkImageData(const Header& header, const uint8_t* firstIdat, const uint8_t* idatEnd,
                           uint32_t paletteEntries, std::vector<uint8_t>& kept) {
    ImageData data(firstIdat, idatEnd);
    if (!data.ready()) {
        return "out of memory";
    }
    const bool keep = keepsRows(header);
    if (keep) {
        kept.reserve(size_t{header.width} * header.height);
    }
    const uint64_t bitsPerPixel = uint64_t{header.depth} * channels(header.colourType);
    // Indices past the palette are only possible when it has fewer entries
    // than the depth can name; only then, or when the rows are kept, must
    // they be unfiltered.
    const bool checkIndices = header.colourType == indexed && paletteEntries < (1u << header.depth);
    const bool unfilter = keep || checkIndices;
    // Each row with its filter byte in front; the two take turns as the row
    // being read and the one above it.
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    for (const Pass& pass : passesOf(header)) {
        const size_t rowBytes = static_cast<size_t>((pass.width * bitsPerPixel + 7) / 8);
        first.assign(rowBytes + 1, 0);
        second.assign(rowBytes + 1, 0);
        uint8_t* row = first.data();
        uint8_t* previous = second.data();
        for (uint32_t y = 0; y < pass.height; ++y) {
            std::string problem = data.fill(row, rowBytes + 1);
            if (!problem.empty()) {
                return problem;
            }
            const uint8_t filter = row[0];
            if (filter > 4) {
                return "damaged PNG (bad row filter " + std::to_string(filter) + ")";
            }
            if (unfilter) {
                unfilterByteRow(filter, row + 1, previous + 1, rowBytes);
                if (checkIndices &&
                    !indicesWithin(row + 1, pass.width, header.depth, paletteEntries)) {
                    return "damaged PNG (palette index past the palette)";
                }
                if (keep) {
                    kept.insert(kept.end(), row + 1, row + 1 + rowBytes);
                }
                std::swap(row, previous);
            }
        }
    }
    return data.finish();
}

// Whether the transparency chunk fits the picture; empty string when it does.
std::string checkTransparency(const Header& header, uint32_t length, const uint8_t* data,
                              uint32_t paletteEntries) {
    const uint32_t maxSample = header.depth == 16 ? 0xffffu : (1u << header.depth) - 1u;
    switch (header.colourType) {
    case indexed:
        if (paletteEntries == 0) {
            return "damaged PNG (tRNS before the palette)";
        }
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
    if (bytes.size() < sizeof pngSignature) {
        // The start of a signature is a picture cut short; anything else is
        // some other file.
        return std::equal(bytes.begin(), bytes.end(), pngSignature)
                   ? "truncated PNG (cut inside its signature)"
                   : "not a PNG picture";
    }
    if (!std::equal(pngSignature, pngSignature + sizeof pngSignature, bytes.begin())) {
        return "not a PNG picture";
    }
    Header header;
    // Where the chunks the decoder gets lie in the file, whole (length,
    // type, data and checksum).
    const uint8_t* headerChunk = nullptr;
    const uint8_t* paletteChunk = nullptr;
    const uint8_t* transparencyChunk = nullptr;
    const uint8_t* firstIdat = nullptr;
    const uint8_t* idatEnd = nullptr;
    uint32_t paletteEntries = 0;
    bool idatRunOver = false;

    const bigendian::ByteRange file(bytes);
    size_t at = sizeof pngSignature;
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
        const uint8_t* type = chunk + 4;
        const uint8_t* data = chunk + 8;
        const uint8_t* chunkEnd = data + length + 4;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length) + 4);
        if (crc != read32(data + length)) {
            return "damaged PNG (bad chunk checksum)";
        }
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = static_cast<uint8_t>(type[i] | 0x20);
            if (c < 'a' || c > 'z') {
                return "damaged PNG (bad chunk type)";
            }
        }
        const bool isIdat = isType(type, "IDAT");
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
            if (paletteChunk != nullptr || firstIdat != nullptr || transparencyChunk != nullptr) {
                return "damaged PNG (palette out of place)";
            }
            if (header.colourType == grey || header.colourType == greyAlpha) {
                return "damaged PNG (palette in a grey picture)";
            }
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
    std::string problem = checkImageData(header, firstIdat, idatEnd, paletteEntries, picture.rows);
    if (!problem.empty()) {
        return problem;
    }

    picture.width = header.width;
    picture.height = header.height;
    picture.depth = header.depth;
    picture.colourType = header.colourType;
    picture.interlaced = header.interlaced;
    auto spanOf = [&](const uint8_t* from, const uint8_t* to) {
        return CheckedPng::Span{static_cast<size_t>(from - bytes.data()),
                                static_cast<size_t>(to - from)};
    };
    picture.headerChunk = spanOf(headerChunk, headerChunk + headerChunkSize);
    // A suggested palette of a truecolour picture is of no use to the game.
    if (paletteChunk != nullptr && header.colourType == indexed) {
        const uint8_t* entries = paletteChunk + 8;
        picture.palette.assign(entries, entries + 3 * paletteEntries);
        picture.paletteChunk = spanOf(paletteChunk, entries + 3 * paletteEntries + 4);
    }
    if (transparencyChunk != nullptr) {
        const uint32_t length = read32(transparencyChunk);
        const uint8_t* alphas = transparencyChunk + 8;
        picture.transparency.assign(alphas, alphas + length);
        picture.transparencyChunk = spanOf(transparencyChunk, alphas + length + 4);
    }
    picture.imageDataChunks = spanOf(firstIdat, idatEnd);
    return "";
}

} // namespace

std::string checkPng(const std::vector<uint8_t>& bytes, CheckedPng& picture) {
    CheckedPng found;
    std::string problem = check(bytes, found);
    picture = problem.empty() ? std::move(found) : CheckedPng{};
    return problem;
}

std::vector<uint8_t> pngForDecoder(const std::vector<uint8_t>& bytes, const CheckedPng& picture) {
    std::vector<uint8_t> out(pngSignature, pngSignature + sizeof pngSignature);
    const CheckedPng::Span spans[] = {picture.headerChunk, picture.paletteChunk,
                                      picture.transparencyChunk, picture.imageDataChunks};
    size_t size = out.size() + sizeof endChunk;
    for (const CheckedPng::Span& span : spans) {
        size += span.size;
    }
    out.reserve(size);
    for (const CheckedPng::Span& span : spans) {
        const uint8_t* from = bytes.data() + span.at;
        out.insert(out.end(), from, from + span.size);
    }
    out.insert(out.end(), endChunk, endChunk + sizeof endChunk);
    return out;
}
