#include "assets/Assets.h"

#include "ErrorLine.h"
#include "assets/FontCheck.h"
#include "assets/PictureTexture.h"
#include "assets/PngDecode.h"
#include "assets/RegularFile.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> reportedPaths;

void reportOnce(const char* path, const char* reason) {
    if (reportedPaths.insert(path).second) {
        printErrorLine(std::string("cannot load ") + path + ": " + reason);
    }
}

// The game's files are a few kilobytes; this is far above that and still
// keeps a hostile file from being read whole into memory every frame.
constexpr uint64_t maxAssetFileBytes = uint64_t{16} * 1024 * 1024;

// SDL 2 has no call that hands a memory stream's buffer back, and a stream
// of our own would repeat SDL's reads and seeks, so the close frees the
// buffer SDL_RWFromConstMem keeps in its own field.
int closeAndFreeMemory(SDL_RWops* stream) {
    SDL_free(stream->hidden.mem.base);
    SDL_FreeRW(stream);
    return 0;
}

// A read-only memory stream over a copy of the bytes that frees the copy when
// it is closed, so the font that reads it can own it. Null if out of memory.
SDL_RWops* streamOwningCopyOf(const std::vector<uint8_t>& bytes) {
    void* copy = SDL_malloc(bytes.size());
    if (copy == nullptr) {
        return nullptr;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    SDL_RWops* stream = SDL_RWFromConstMem(copy, static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        SDL_free(copy);
        return nullptr;
    }
    // The stream holds the copy from here on and frees it when it is closed.
    // NOLINTNEXTLINE(clang-analyzer-unix.Malloc)
    stream->close = closeAndFreeMemory;
    return stream;
}

} // namespace

TexturePtr loadTexture(SDL_Renderer* renderer, const char* path) {
    return loadTexture(renderer, path, 0, 0);
}

TexturePtr loadTexture(SDL_Renderer* renderer, const char* path, int drawW, int drawH) {
    std::vector<uint8_t> bytes;
    DecodedPng picture;
    std::string problem = readRegularFile(path, maxAssetFileBytes, bytes);
    if (problem.empty()) {
        problem = decodePng(bytes, picture);
    }
    TexturePtr texture;
    if (problem.empty()) {
        texture = pictureTexture(renderer, picture, drawW, drawH);
        if (!texture) {
            problem = SDL_GetError();
        }
    }
    if (!problem.empty()) {
        reportOnce(path, problem.c_str());
    }
    return texture;
}

FontPtr openFont(const char* path) {
    // The font library reads its file in many small pieces; from a copy in
    // memory each is a copy, where from the file each was a seek and a read.
    std::vector<uint8_t> bytes;
    std::string problem = readRegularFile(path, maxAssetFileBytes, bytes);
    if (problem.empty()) {
        problem = checkFont(bytes);
    }
    FontPtr font;
    if (problem.empty()) {
        font.reset(TTF_OpenFontRW(streamOwningCopyOf(bytes), 1, fontPointSize));
        if (!font) {
            problem = TTF_GetError();
        }
    }
    if (!font) {
        reportOnce(path, problem.c_str());
        return font;
    }
    // Opened anew for every frame, so nothing it computes is kept: unhinted,
    // each advance comes from the font's metrics, not its hinting program
    // (docs/performance.md).
    TTF_SetFontHinting(font.get(), TTF_HINTING_NONE);
    return font;
}

void resetAssetWarnings() {
    reportedPaths.clear();
}
