#include "Assets.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> reportedPaths;

void reportOnce(const char* path, const char* reason) {
    if (reportedPaths.insert(path).second) {
        std::fprintf(stderr, "Kestrival: cannot load %s: %s\n", path, reason);
    }
}

// The game's pictures are a few hundred bytes and at most the window's size.
// These bounds are far above that and still keep a hostile file from making
// the decoder allocate gigabytes in every frame.
constexpr Sint64 maxPictureFileBytes = 16 * 1024 * 1024;
constexpr uint32_t maxPictureSide = 8192;
constexpr uint64_t maxPicturePixels = 4096ull * 4096ull;

constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t readBigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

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

// Reads the whole file; empty string on success, else why not.
std::string readFile(const char* path, std::vector<uint8_t>& bytes) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) {
        return SDL_GetError();
    }
    const Sint64 size = SDL_RWsize(file);
    std::string problem;
    if (size < 0) {
        problem = "cannot tell its size";
    } else if (size > maxPictureFileBytes) {
        problem = "file too large (" + std::to_string(size) + " bytes)";
    } else {
        bytes.resize(static_cast<size_t>(size));
        if (size > 0 && SDL_RWread(file, bytes.data(), 1, bytes.size()) != bytes.size()) {
            problem = "read error";
        }
    }
    SDL_RWclose(file);
    return problem;
}

// Checks that the bytes are a whole PNG of a sane size before the decoder
// sees them: a file of another format, a cut-off file or a damaged chunk is
// refused here with a reason of our own, so libpng never gets to print its
// own complaints or to allocate for a size the file only claims.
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
        if (bytes.size() - at < 12) {
            return "truncated PNG";
        }
        const uint32_t length = readBigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 12) {
            return "truncated PNG";
        }
        const uint8_t* type = &bytes[at + 4];
        if (crc32(type, length + 4) != readBigEndian32(type + 4 + length)) {
            return "damaged PNG (bad chunk checksum)";
        }
        const bool isHeader = std::equal(type, type + 4, "IHDR");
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
                return "picture too large (" + std::to_string(width) + "x" + std::to_string(height) +
                       ")";
            }
        }
        first = false;
        at += 12 + size_t{length};
        if (std::equal(type, type + 4, "IEND")) {
            return "";
        }
    }
}

} // namespace

TexturePtr loadTexture(SDL_Renderer* renderer, const char* path) {
    std::vector<uint8_t> bytes;
    std::string problem = readFile(path, bytes);
    if (problem.empty()) {
        problem = checkPng(bytes);
    }
    if (!problem.empty()) {
        reportOnce(path, problem.c_str());
        return nullptr;
    }
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TexturePtr texture(IMG_LoadTexture_RW(renderer, memory, 1));
    if (!texture) {
        reportOnce(path, IMG_GetError());
    }
    return texture;
}

FontPtr openFont(const char* path) {
    FontPtr font(TTF_OpenFont(path, fontPointSize));
    if (!font) {
        reportOnce(path, TTF_GetError());
        return font;
    }
    // The font is opened anew for every frame, so nothing it computes is
    // kept. Unhinted, each glyph's advance comes straight from the font's
    // metrics instead of from running its hinting program, which was most of
    // the cost of a frame's text.
    TTF_SetFontHinting(font.get(), TTF_HINTING_NONE);
    return font;
}

void resetAssetWarnings() {
    reportedPaths.clear();
}
