/*
 * Builds PNG files from a Picture in separate stages and takes finished files apart again. On the
 * way out, samples are gathered by pass, packed into rows, filtered, compressed, framed as chunks
 * with a length and a CRC, and joined behind the signature. On the way back, a file is cut into
 * whole chunks whose type and data can be read. Each stage hands plain bytes to the next and the
 * only state kept between calls is the CRC table, so a caller may alter the bytes at any point and
 * carry on.
 */
#include "PngEncoder.h"

#include "assets/BigEndian.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace png {

namespace {

// One row of samples packed at the picture's depth, most significant first.
Bytes packRow(const Picture& picture, const std::vector<uint16_t>& samples) {
    Bytes row;
    if (picture.depth == 16) {
        for (uint16_t s : samples) {
            row.push_back(static_cast<uint8_t>(s >> 8));
            row.push_back(static_cast<uint8_t>(s));
        }
        return row;
    }
    if (picture.depth == 8) {
        for (uint16_t s : samples) {
            row.push_back(static_cast<uint8_t>(s));
        }
        return row;
    }
    unsigned used = 0;
    for (uint16_t s : samples) {
        if (used == 0) {
            row.push_back(0);
        }
        // Samples fill a byte from the top: at depth 2, samples 3, 0, 1, 2 shift by 6, 4, 2, 0 and
        // give 0xC6. A sample of 2^depth or more would spill into its neighbour's bits.
        row.back() |= static_cast<uint8_t>(s << (8 - picture.depth - used));
        used = (used + picture.depth) % 8;
    }
    return row;
}

uint8_t predictor(int filter, int a, int b, int c) {
    switch (filter) {
    case 1: return static_cast<uint8_t>(a);
    case 2: return static_cast<uint8_t>(b);
    case 3: return static_cast<uint8_t>((a + b) / 2);
    case 4: {
        // The neighbour nearest to a + b - c wins, ties going to a, then b; a decoder must break
        // ties alike. With a=10, b=20, c=15, p is 15 and c is chosen.
        const int p = a + b - c;
        const int pa = std::abs(p - a);
        const int pb = std::abs(p - b);
        const int pc = std::abs(p - c);
        return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
    }
    default: return 0;
    }
}

} // namespace

int channelsOf(uint8_t colourType) {
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

Bytes imageData(const Picture& picture) {
    const int channels = channelsOf(picture.colourType);
    // Distance in bytes back to the same channel of the pixel on the left: 6 for 16-bit RGB, but 1
    // for 1-bit grey, where the division gives 0.
    const size_t unit = std::max<size_t>(1, static_cast<size_t>(channels * picture.depth / 8));
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        picture.interlaced
            ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
            : std::vector<Pass>{{0, 0, 1, 1}};
    Bytes out;
    for (const Pass& pass : passes) {
        Bytes previous;
        int rowIndex = 0;
        for (uint32_t y = pass.y0; y < picture.height; y += pass.dy) {
            std::vector<uint16_t> samples;
            for (uint32_t x = pass.x0; x < picture.width; x += pass.dx) {
                const size_t at = (size_t{y} * picture.width + x) * static_cast<size_t>(channels);
                samples.insert(samples.end(), picture.samples.begin() + static_cast<long>(at),
                               picture.samples.begin() + static_cast<long>(at) + channels);
            }
            if (samples.empty()) {
                break; // a pass with no columns has no rows at all
            }
            const Bytes row = packRow(picture, samples);
            if (previous.empty()) {
                // Each pass starts anew, its first row predicted from a row of zeros, because rows
                // of different passes differ in length.
                previous.assign(row.size(), 0);
            }
            // The count restarts with each pass, so a pass needs five rows to use every filter.
            const int filter = rowIndex++ % 5;
            out.push_back(static_cast<uint8_t>(filter));
            for (size_t i = 0; i < row.size(); ++i) {
                const int a = i >= unit ? row[i - unit] : 0;
                const int c = i >= unit ? previous[i - unit] : 0;
                // Predictions come from unfiltered bytes, and the difference wraps modulo 256: 5
                // less a prediction of 10 is stored as 251.
                out.push_back(static_cast<uint8_t>(row[i] - predictor(filter, a, previous[i], c)));
            }
            previous = row;
        }
    }
    return out;
}

Bytes compress(const Bytes& raw, int level) {
    // Holds the room available going in and the size really written coming out, hence the resize
    // below.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(length);
    if (compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(length);
    return out;
}

uint32_t crc(const uint8_t* bytes, size_t length) {
    // The textbook table of the reflected polynomial, made once.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                // The bracket is all ones when the low bit is set and zero otherwise, so the
                // polynomial is applied only then.
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
            }
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < length; ++i) {
        c = table[(c ^ bytes[i]) & 0xffu] ^ (c >> 8);
    }
    return ~c;
}

Bytes chunk(const char* type, const Bytes& data) {
    Bytes out;
    bigendian::put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // Skips the four length bytes, which the CRC does not cover.
    bigendian::put32(out, crc(out.data() + 4, out.size() - 4));
    return out;
}

void repairChecksums(uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0) {
        return;
    }
    for (size_t at = 8; size - at >= 12;) {
        const uint32_t length = bigendian::read32(data + at);
        // Subtracting from the room left keeps a huge length from overflowing a sum. A chunk that
        // is cut short ends the walk, so at never passes size.
        if (length > size - at - 12) {
            return;
        }
        bigendian::write32(data + at + 8 + length, crc(data + at + 4, size_t{length} + 4));
        at += 12 + size_t{length};
    }
}

Bytes headerData(const Picture& picture) {
    Bytes out;
    bigendian::put32(out, picture.width);
    bigendian::put32(out, picture.height);
    out.insert(out.end(), {picture.depth, picture.colourType, 0, 0,
                           static_cast<uint8_t>(picture.interlaced ? 1 : 0)});
    return out;
}

Bytes file(const std::vector<Bytes>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Bytes& c : chunks) {
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

Bytes encode(const Picture& picture) {
    std::vector<Bytes> chunks = {chunk("IHDR", headerData(picture))};
    // The order matters: PLTE must precede tRNS, and both must precede IDAT.
    if (!picture.palette.empty()) {
        chunks.push_back(chunk("PLTE", picture.palette));
    }
    if (!picture.transparency.empty()) {
        chunks.push_back(chunk("tRNS", picture.transparency));
    }
    chunks.push_back(chunk("IDAT", compress(imageData(picture))));
    chunks.push_back(chunk("IEND", {}));
    return file(chunks);
}

std::vector<Bytes> chunksOf(const Bytes& file) {
    std::vector<Bytes> chunks;
    // Steps over the signature without checking it; a last chunk that is cut short is dropped.
    size_t at = 8;
    while (file.size() >= at + 12) {
        const size_t length = bigendian::read32(&file[at]);
        if (file.size() < at + 12 + length) {
            break;
        }
        chunks.emplace_back(file.begin() + static_cast<long>(at),
                            file.begin() + static_cast<long>(at + 12 + length));
        at += 12 + length;
    }
    return chunks;
}

std::string typeOf(const Bytes& chunk) {
    return std::string(chunk.begin() + 4, chunk.begin() + 8);
}

Bytes dataOf(const Bytes& chunk) {
    // Needs at least 12 bytes, as chunk and chunksOf give; an IEND yields empty data.
    return Bytes(chunk.begin() + 8, chunk.end() - 4);
}

} // namespace png
