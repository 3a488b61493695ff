// Writes seed pictures for the asset fuzzer: one small picture of every
// colour type and bit depth PNG allows, plain and interlaced, with a
// transparent colour where the type takes one, so mutations start from
// every decoder path and not only from the game's palette pictures.
//   kestrival_fuzz_seeds FOLDER

#include "PngEncoder.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrival_fuzz_seeds FOLDER\n");
        return 2;
    }
    // Each entry is a colour type with the bit depths written for it: 15 pairs, and with the plain
    // and interlaced variant of each, 30 files.
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> allowed = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    int written = 0;
    for (const auto& [type, depths] : allowed) {
        for (uint8_t depth : depths) {
            for (int interlaced = 0; interlaced < 2; ++interlaced) {
                png::Picture picture;
                // Nine columns do not fill whole bytes at the lower depths: at depth 1 a
                // one-channel row takes two bytes, the second with seven unused bits. At 9 by 7
                // none of the seven interlacing passes is empty.
                picture.width = 9;
                picture.height = 7;
                picture.colourType = type;
                picture.depth = depth;
                picture.interlaced = interlaced == 1;
                // The largest sample the depth can hold: 1 at depth 1, 15 at depth 4, 65535 at
                // depth 16.
                const uint32_t top = depth == 16 ? 0xffffu : (1u << depth) - 1u;
                const int channels = png::channelsOf(type);
                for (uint32_t i = 0; i < picture.width * picture.height * channels; ++i) {
                    // The unsigned product wraps modulo 2^32, and the remainder keeps the sample
                    // within 0 to top. At depth 8 the first samples are 0, 177 and 98, so
                    // neighbours differ while every run writes the same picture.
                    picture.samples.push_back(static_cast<uint16_t>((i * 2654435761u) % (top + 1)));
                }
                if (type == 3) {
                    // One entry for each index a sample can have, so no pixel points past the
                    // palette. The casts keep the low byte: red for entry 6 is 300, stored as 44.
                    for (uint32_t i = 0; i <= top; ++i) {
                        picture.palette.insert(picture.palette.end(),
                                               {static_cast<uint8_t>(i * 50),
                                                static_cast<uint8_t>(i * 90),
                                                static_cast<uint8_t>(255 - i)});
                    }
                    // One alpha byte per entry from index 0 on: the first is fully transparent,
                    // the second about half. Even the depth 1 palette has two entries, so both
                    // bytes fit.
                    picture.transparency = {0, 128};
                } else if (type == 2) {
                    // Three 16-bit values, high byte first: red 1, green 2, blue 3.
                    picture.transparency = {0, 1, 0, 2, 0, 3};
                }
                const std::string path = std::string(argv[1]) + "/seed-type" +
                                         std::to_string(type) + "-depth" + std::to_string(depth) +
                                         (interlaced == 1 ? "-interlaced" : "") + ".png";
                const png::Bytes bytes = png::encode(picture);
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
                // A failed open leaves the stream failed too, so this test also catches a folder
                // that does not exist.
                if (!out) {
                    std::fprintf(stderr, "kestrival_fuzz_seeds: cannot write %s\n", path.c_str());
                    return 1;
                }
                ++written;
            }
        }
    }
    std::printf("%d seed pictures in %s\n", written, argv[1]);
    return 0;
}
