#pragma once

// The tests' one PNG writer: any colour type, bit depth and interlacing,
// every row filter, and the pieces (image data, stream, chunks, checksums)
// one at a time, so a test, the damaged-file maker or the fuzzer's mutator
// can damage exactly one of them. zlib compresses; the checksums are its own.

#include <cstdint>
#include <string>
#include <vector>

namespace png {

using Bytes = std::vector<uint8_t>;

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colourType = 6; // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    uint8_t depth = 8;
    bool interlaced = false;
    // width * height * channels samples, row by row, each below 2^depth.
    std::vector<uint16_t> samples;
    Bytes palette;      // PLTE data, RGB triples; written when not empty
    Bytes transparency; // tRNS data; written when not empty
};

int channelsOf(uint8_t colourType);

// The image data before compression: pass by pass, each row its filter
// byte and its filtered bytes. The filters go round 0 to 4 from row to row.
Bytes imageData(const Picture& picture);

// A zlib stream of the bytes.
Bytes compress(const Bytes& raw, int level = 9);

// One chunk: length, type, data and CRC.
Bytes chunk(const char* type, const Bytes& data);

// The CRC-32 of a chunk's type and data, from the polynomial rather than
// zlib's, which the decoder under test uses.
uint32_t crc(const uint8_t* bytes, size_t length);

// Writes the right CRC into every whole chunk of a PNG file in place; every
// other byte is left as it is.
void repairChecksums(uint8_t* data, size_t size);

// The 13 bytes of the picture's IHDR.
Bytes headerData(const Picture& picture);

// The signature followed by the chunks.
Bytes file(const std::vector<Bytes>& chunks);

// IHDR, PLTE and tRNS when given, one IDAT of the compressed image data,
// IEND.
Bytes encode(const Picture& picture);

// The chunks of a PNG file, whole, in order.
std::vector<Bytes> chunksOf(const Bytes& file);
std::string typeOf(const Bytes& chunk);
// A chunk's data.
Bytes dataOf(const Bytes& chunk);

} // namespace png
