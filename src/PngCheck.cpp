/*
 * Walks a PNG's chunks from the signature to IEND without unpacking the image data, and returns
 * the first reason to refuse it. Each test clears the way for the next: a chunk's length must fit
 * the file before its checksum is computed, and the checksum must match before the header's sizes
 * are believed. Bytes after IEND are not looked at.
 */
#include "PngCheck.h"

#include <algorithm>

namespace {

// The game's pictures are at most the window's size; these bounds are far
// above that and still keep the decoder from allocating gigabytes.
constexpr uint32_t maxPictureSide = 8192;
constexpr uint64_t maxPicturePixels = 4096ull * 4096ull;

constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t readBigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

// The table is built once, on the first call. The running value starts and ends inverted, as PNG's
// checksum requires.
uint32_t crc32(const uint8_t* bytes, size_t length) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < length; ++i) {
        c = table[(c ^ bytes[i]) & 0xffu] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

} // namespace

std::string checkPng(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return "empty file";
    }
    if (bytes.size() < sizeof pngSignature ||
        !std::equal(pngSignature, pngSignature + sizeof pngSignature, bytes.begin())) {
        return "not a PNG picture";
    }
    size_t at = sizeof pngSignature;
    bool first = true;
    while (true) {
        // An empty chunk takes 12 bytes: length, type and checksum. Offset at never passes the
        // end, so the subtraction cannot wrap.
        if (bytes.size() - at < 12) {
            return "truncated PNG";
        }
        const uint32_t length = readBigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 12) {
            return "truncated PNG";
        }
        const uint8_t* type = &bytes[at + 4];
        // The checksum covers the type and the data but not the length, hence length + 4 bytes
        // from type.
        if (crc32(type, length + 4) != readBigEndian32(type + 4 + length)) {
            return "damaged PNG (bad chunk checksum)";
        }
        const bool isHeader = std::equal(type, type + 4, "IHDR");
        // One comparison refuses both a first chunk other than IHDR and a second IHDR later on.
        if (first != isHeader) {
            return "damaged PNG (no header first)";
        }
        if (isHeader) {
            if (length != 13) {
                return "damaged PNG (bad header)";
            }
            const uint32_t width = readBigEndian32(type + 4);
            const uint32_t height = readBigEndian32(type + 8);
            if (width == 0 || height == 0 || width > maxPictureSide || height > maxPictureSide ||
                uint64_t{width} * height > maxPicturePixels) {
                return "picture too large (" + std::to_string(width) + "x" +
                       std::to_string(height) + ")";
            }
        }
        first = false;
        at += 12 + size_t{length};
        if (std::equal(type, type + 4, "IEND")) {
            return "";
        }
    }
}
