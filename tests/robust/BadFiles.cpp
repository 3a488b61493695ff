#include "BadFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace robust {

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::Missing: return "missing";
    case Fault::Empty: return "empty";
    case Fault::RandomBytes: return "random_bytes";
    case Fault::Truncated: return "truncated";
    case Fault::OtherFormat: return "other_format";
    case Fault::HugeSize: return "huge_size";
    }
    return "?";
}

std::vector<Fault> allFaults() {
    return {Fault::Missing,   Fault::Empty,       Fault::RandomBytes,
            Fault::Truncated, Fault::OtherFormat, Fault::HugeSize};
}

std::vector<std::string> assetNames() {
    return {"background.png", "player.png", "opponent.png", "heart.png",
            "damage.png",     "logo.png",   "font.ttf"};
}

bool isFont(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

uint32_t crc32(const uint8_t* bytes, size_t length) {
    // Bit by bit: slow and obviously the textbook polynomial.
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < length; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

namespace {

void putBigEndian32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putBigEndian16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBigEndian32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian32(out, crc32(&out[start], out.size() - start));
}

void saveSurface(SDL_Surface* surface, const fs::path& path, bool asBmp) {
    if (surface == nullptr) {
        throw std::runtime_error(SDL_GetError());
    }
    const int status = asBmp ? SDL_SaveBMP(surface, path.string().c_str())
                             : IMG_SavePNG(surface, path.string().c_str());
    SDL_FreeSurface(surface);
    if (status != 0) {
        throw std::runtime_error(SDL_GetError());
    }
}

// An sfnt header whose one table lies 4 GiB beyond the end of the file.
Bytes fontClaimingHugeTables() {
    Bytes out;
    putBigEndian32(out, 0x00010000); // TrueType outlines
    putBigEndian16(out, 1);          // one table
    putBigEndian16(out, 16);
    putBigEndian16(out, 0);
    putBigEndian16(out, 0);
    out.insert(out.end(), {'h', 'e', 'a', 'd'});
    putBigEndian32(out, 0);           // checksum
    putBigEndian32(out, 0xfffffff0u); // offset
    putBigEndian32(out, 0xfffffff0u); // length
    return out;
}

} // namespace

Bytes pngClaiming(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    putBigEndian32(header, width);
    putBigEndian32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    putChunk(out, "IHDR", header);
    // A complete zlib stream of one empty stored block: far too little data
    // for the picture the header promises.
    putChunk(out, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01});
    putChunk(out, "IEND", {});
    return out;
}

void breakFile(const fs::path& goodDir, const fs::path& dir, const std::string& name, Fault fault) {
    const fs::path target = dir / name;
    fs::remove(target);
    switch (fault) {
    case Fault::Missing: break;
    case Fault::Empty: writeBytes(target, {}); break;
    case Fault::RandomBytes: {
        // Seeded by the name, so every file gets its own fixed noise.
        std::seed_seq seed(name.begin(), name.end());
        std::mt19937 generator(seed);
        Bytes noise(4096);
        for (uint8_t& byte : noise) {
            byte = static_cast<uint8_t>(generator());
        }
        writeBytes(target, noise);
        break;
    }
    case Fault::Truncated: {
        Bytes good = readBytes(goodDir / name);
        good.resize(good.size() / 2);
        writeBytes(target, good);
        break;
    }
    case Fault::OtherFormat:
        if (isFont(name)) {
            saveSurface(IMG_Load((goodDir / "logo.png").string().c_str()), target, false);
        } else {
            saveSurface(IMG_Load((goodDir / name).string().c_str()), target, true);
        }
        break;
    case Fault::HugeSize:
        writeBytes(target, isFont(name) ? fontClaimingHugeTables() : pngClaiming(100000, 100000));
        break;
    }
}

void writeTransparentPng(const fs::path& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 255, 0));
    }
    saveSurface(surface, path, false);
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kestrival-robust-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

StderrCapture::StderrCapture() {
    char pattern[] = "/tmp/kestrival-stderr-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    file_ = pattern;
    std::fflush(stderr);
    savedFd_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrCapture::~StderrCapture() {
    finish();
}

std::string StderrCapture::finish() {
    if (!finished_) {
        finished_ = true;
        std::fflush(stderr);
        dup2(savedFd_, STDERR_FILENO);
        close(savedFd_);
        const Bytes bytes = readBytes(file_);
        text_.assign(bytes.begin(), bytes.end());
        std::remove(file_.c_str());
    }
    return text_;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

} // namespace robust
