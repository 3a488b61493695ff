// Feeds the game's asset loader files made from the fuzzer's bytes: each
// input is written to a file, loaded as a picture and drawn, and opened as
// the font with the screens' lines drawn at the game's size. Aborts when
// anything but one line of the game's own reaches stderr, when the loader and
// the decode disagree about a picture, or when a picture the decode accepts
// comes out in other pixels than stb_image, the tests' reference decoder,
// gives it; the sanitizers abort on the rest.

#include "AssetMutator.h"
#include "Canvas.h"
#include "PngEncoder.h"
#include "ReferenceDecode.h"

#include "Renderer.h"
#include "assets/Assets.h"
#include "assets/PngDecode.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

std::unique_ptr<Canvas> canvas;
std::string picturePath;
std::string fuzzedFontPath;
int realStderr = -1;
int captureFd = -1;

[[noreturn]] void fail(const std::string& what) {
    const std::string line = "Kestrival fuzz: " + what + "\n";
    if (write(realStderr, line.data(), line.size()) < 0) {
        // Nothing better to do; the abort below still marks the input.
    }
    std::abort();
}

// Sends fd 2 to an empty temporary file while an input runs.
void startCapture() {
    std::fflush(stderr);
    if (ftruncate(captureFd, 0) != 0 || lseek(captureFd, 0, SEEK_SET) != 0 ||
        dup2(captureFd, STDERR_FILENO) < 0) {
        fail("cannot capture stderr");
    }
}

std::string finishCapture() {
    std::fflush(stderr);
    dup2(realStderr, STDERR_FILENO);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t got = pread(captureFd, buffer, sizeof buffer, at);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    return text;
}

void writeAsset(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        fail("cannot write " + path);
    }
}

// Three frames' worth of loading and drawing the picture; whether it loaded.
bool drawPicture() {
    bool loaded = false;
    for (int frame = 0; frame < 3; ++frame) {
        TexturePtr texture = loadTexture(canvas->renderer(), picturePath.c_str());
        drawTexture(canvas->renderer(), texture.get(), 10, 10, 700 - 20, 500 - 20);
        loaded = texture != nullptr;
    }
    SDL_RenderFlush(canvas->renderer());
    return loaded;
}

// Two frames of the screens' lines in the font; whether it opened.
bool drawLines() {
    bool opened = false;
    for (int frame = 0; frame < 2; ++frame) {
        FontPtr font = openFont(fuzzedFontPath.c_str());
        const SDL_Color white{255, 255, 255, 255};
        drawText(canvas->renderer(), font.get(), "Click to Start", 190, 320, white);
        drawText(canvas->renderer(), font.get(), "GAME OVER", 230, 200, white);
        drawText(canvas->renderer(), font.get(), "Score: 1234", 230, 250, white);
        opened = font != nullptr;
    }
    SDL_RenderFlush(canvas->renderer());
    return opened;
}

// How many of the captured lines are ours about `path`; aborts on any line
// that is not ours.
int linesAbout(const std::string& written, const std::string& path) {
    int count = 0;
    size_t start = 0;
    while (start < written.size()) {
        size_t end = written.find('\n', start);
        if (end == std::string::npos) {
            end = written.size();
        }
        const std::string line = written.substr(start, end - start);
        const std::string prefix = "Kestrival: cannot load ";
        if (line.rfind(prefix, 0) != 0 || line.find(": ", prefix.size()) == std::string::npos) {
            fail("a line on stderr that is not the game's: " + line);
        }
        if (line.rfind(prefix + path + ": ", 0) == 0 &&
            line.size() > prefix.size() + path.size() + 2) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

// Whether a grey or colour picture's transparent colour has a sample past
// what its depth can hold: the format gives it no meaning, libspng matches
// no pixel with it and stb_image masks it to the depth.
bool transparentColourPastTheDepth(const std::vector<uint8_t>& bytes) {
    uint32_t most = 0xffff;
    for (const png::Bytes& chunk : png::chunksOf(bytes)) {
        const png::Bytes data = png::dataOf(chunk);
        if (png::typeOf(chunk) == "IHDR" && data.size() == 13) {
            most = data[8] < 16 ? (1u << data[8]) - 1u : 0xffffu;
            if (data[9] != 0 && data[9] != 2) {
                return false;
            }
        } else if (png::typeOf(chunk) == "tRNS") {
            for (size_t i = 0; i + 1 < data.size(); i += 2) {
                if (((uint32_t{data[i]} << 8) | data[i + 1]) > most) {
                    return true;
                }
            }
        }
    }
    return false;
}

// A picture the decode accepts: where stb_image reads it too, both see the
// same pixels. stb_image refuses some flaws libspng passes over (a tRNS out
// of shape), and those it cannot hold against anything.
void compareWithReference(const DecodedPng& picture, const std::vector<uint8_t>& bytes) {
    ReferencePicture reference;
    if (transparentColourPastTheDepth(bytes) || !referenceDecode(bytes, reference)) {
        return;
    }
    if (static_cast<uint32_t>(reference.width) != picture.width ||
        static_cast<uint32_t>(reference.height) != picture.height) {
        fail("the decode and stb_image disagree about the size");
    }
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t p = picture.pixels[i];
        const uint8_t* q = &reference.rgba[4 * i];
        const uint8_t mine[4] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                 static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)};
        // Wholly transparent pixels may keep any colour.
        if (mine[3] != q[3] || (q[3] != 0 && std::memcmp(mine, q, 3) != 0)) {
            fail("the decode and stb_image disagree at (" + std::to_string(i % picture.width) +
                 ", " + std::to_string(i / picture.width) + ")");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Sanitizer reports go to the real stderr even while an input's output
    // is being captured.
    realStderr = dup(STDERR_FILENO);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(realStderr)));

    const char* folder = std::getenv("KESTRIVAL_FUZZ_WORK_DIR");
    std::string work = folder != nullptr ? folder : "/tmp";
    const std::string stem = work + "/kestrival-fuzz-" + std::to_string(getpid());
    picturePath = stem + ".png";
    fuzzedFontPath = stem + ".ttf";
    const std::string capturePath = stem + ".stderr";
    captureFd = open(capturePath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (captureFd < 0) {
        fail("cannot open " + capturePath);
    }
    unlink(capturePath.c_str());

    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        fail(std::string("SDL: ") + SDL_GetError());
    }
    canvas = std::make_unique<Canvas>();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    return fuzz::mutateAsset(data, size, maxSize, seed, &LLVMFuzzerMutate);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeAsset(picturePath, data, size);
    writeAsset(fuzzedFontPath, data, size);
    resetAssetWarnings();
    startCapture();
    const bool pictureLoaded = drawPicture();
    const bool fontOpened = drawLines();
    const std::vector<uint8_t> bytes(data, data + size);
    DecodedPng picture;
    const bool accepted = decodePng(bytes, picture).empty();
    if (accepted) {
        compareWithReference(picture, bytes);
    }
    const std::string written = finishCapture();
    unlink(picturePath.c_str());
    unlink(fuzzedFontPath.c_str());

    // Exactly one line of ours for each file that failed, however many
    // frames asked for it, and none for a file that loaded.
    const int pictureLines = linesAbout(written, picturePath);
    const int fontLines = linesAbout(written, fuzzedFontPath);
    if (pictureLines != (pictureLoaded ? 0 : 1) || fontLines != (fontOpened ? 0 : 1)) {
        fail("wrong number of lines of ours:\n" + written);
    }
    if (accepted != pictureLoaded) {
        fail(accepted ? "an accepted picture did not load" : "a refused picture loaded");
    }
    return 0;
}
