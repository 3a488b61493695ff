// Pictures of every colour type and bit depth PNG allows load and draw the
// pixels they hold, the same as a second decoder reads them, with nothing on
// stderr, whatever else lies in the file; pictures damaged in any one way are
// refused by the decode with a reason, or drawn where the flaw is one libspng
// passes over.

#include "BadFiles.h"
#include "Canvas.h"
#include "PngEncoder.h"
#include "ReferenceDecode.h"

#include "Renderer.h"
#include "assets/Assets.h"
#include "assets/PngDecode.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace robust;

namespace {

// Builds PNG files in memory and sends them through checkPng, pngForDecoder and loadTexture.
// Functions that return lists of named cases feed three parameterised fixtures: GoodPicture draws
// a picture over this colour and compares pixels with expectedColour, BadPicture wants a reason
// and a single line on stderr, and HandOver compares the fields of CheckedPng with the picture
// they came from. Most cases start from patterned and change one thing, or rebuild the file
// through withChunk, so that the checksums still hold and the check meets the intended fault
// first. Two plain tests at the side cover the file size limit and the chunks that are left out.
constexpr SDL_Color backdrop{40, 80, 120, 255};

// A picture of the given kind whose samples change from pixel to pixel and
// channel to channel; alpha is only ever wholly on or off, so the drawn
// colour is exact.
png::Picture patterned(uint8_t colourType, uint8_t depth, uint32_t width, uint32_t height) {
    // The formulas use no random numbers, so a case gives the same picture in each run and a
    // failing pixel can be worked out by hand. Transparency stays empty and interlacing is left
    // for the caller to set.
    png::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = colourType;
    picture.depth = depth;
    const int channels = png::channelsOf(colourType);
    // The highest sample the depth can hold: 1 for one bit, 15 for four, 65535 for sixteen.
    const uint32_t top = depth == 16 ? 0xffffu : (1u << depth) - 1u;
    // A palette has six entries at most, and fewer where the depth cannot index six: 2 at depth 1,
    // 4 at depth 2, 6 at depths 4 and 8. Cases below rely on index 6 being the first one past the
    // end of an 8-bit picture's palette.
    const uint32_t entries = colourType == 3 ? std::min<uint32_t>(top + 1, 6) : 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const bool isAlpha = (colourType == 4 || colourType == 6) && c == channels - 1;
                uint32_t value = (x * 37 + y * 101 + static_cast<uint32_t>(c) * 59) * 997u;
                if (isAlpha) {
                    // The pixel at (0, 0) has x + y = 0 and is therefore transparent, while (1, 0)
                    // is opaque. Values in between would need blending, which expectedColour does
                    // not work out.
                    value = (x + y) % 3 == 0 ? 0 : top;
                } else if (colourType == 3) {
                    // Indices stay below the number of entries, so the picture is good until a
                    // case changes it. With two entries the row term 2 * y drops out and the index
                    // is simply x % 2.
                    value = (x + 2 * y) % entries;
                } else {
                    value %= top + 1;
                }
                picture.samples.push_back(static_cast<uint16_t>(value));
            }
        }
    }
    for (uint32_t i = 0; i < entries; ++i) {
        // Entry 0 is (10, 200, 0) and entry 5 is (210, 50, 175). For the six entries used here no
        // channel leaves the range of a byte, and no two entries share a colour, so a pixel drawn
        // from the wrong entry shows.
        picture.palette.insert(picture.palette.end(), {static_cast<uint8_t>(40 * i + 10),
                                                       static_cast<uint8_t>(200 - 30 * i),
                                                       static_cast<uint8_t>(i * i * 7)});
    }
    return picture;
}

// What the picture's pixel should look like drawn over the backdrop.
SDL_Color expectedColour(const png::Picture& picture, uint32_t x, uint32_t y) {
    const int channels = png::channelsOf(picture.colourType);
    // Samples lie row by row with a pixel's channels side by side, so s[0] to s[channels - 1] are
    // this pixel's. The size_t makes the multiplication by the width run in the wider type.
    const uint16_t* s = &picture.samples[(size_t{y} * picture.width + x) * channels];
    const uint32_t top = picture.depth == 16 ? 0xffffu : (1u << picture.depth) - 1u;
    // Scales to eight bits, rounding down: 7 at depth 4 gives 7 * 255 / 15 = 119. The caller
    // allows a difference of one for a decoder that rounds otherwise.
    auto to8 = [&](uint16_t v) { return static_cast<uint8_t>(v * 255u / top); };
    const Bytes& t = picture.transparency;
    // A transparent colour holds two bytes a channel, high byte first, whatever the depth: {0,
    // 199} means 199. The callers test that t is not empty before they read a key, since this does
    // no check of its own.
    auto key = [&](int i) { return static_cast<uint16_t>((t[2 * i] << 8) | t[2 * i + 1]); };
    switch (picture.colourType) {
    case 0:
        if (!t.empty() && s[0] == key(0)) {
            return backdrop;
        }
        return {to8(s[0]), to8(s[0]), to8(s[0]), 255};
    case 2:
        if (!t.empty() && s[0] == key(0) && s[1] == key(1) && s[2] == key(2)) {
            return backdrop;
        }
        return {to8(s[0]), to8(s[1]), to8(s[2]), 255};
    case 3:
        // tRNS may be shorter than the palette, and entries past its end are opaque, hence the
        // test of the size before the read. An entry here counts as fully transparent at 0 and as
        // opaque otherwise, so pictures with a value such as 128 must not be drawn against this
        // function.
        if (s[0] < t.size() && t[s[0]] == 0) {
            return backdrop;
        }
        return {picture.palette[3 * s[0]], picture.palette[3 * s[0] + 1],
                picture.palette[3 * s[0] + 2], 255};
    case 4: return s[1] == 0 ? backdrop : SDL_Color{to8(s[0]), to8(s[0]), to8(s[0]), 255};
    default: return s[3] == 0 ? backdrop : SDL_Color{to8(s[0]), to8(s[1]), to8(s[2]), 255};
    }
}

struct GoodCase {
    std::string name;
    png::Picture picture;
    // The file the picture is stored in; png::encode's when not given.
    std::function<Bytes(const png::Picture&)> fileOf = nullptr;
};

// The transparency chunk that makes the colour `value` transparent in a grey
// or colour picture: a 16-bit sample for each channel.
Bytes colourKey(uint8_t colourType, const uint16_t* value) {
    Bytes key;
    for (int c = 0; c < png::channelsOf(colourType); ++c) {
        key.push_back(static_cast<uint8_t>(value[c] >> 8));
        key.push_back(static_cast<uint8_t>(value[c]));
    }
    return key;
}

// A grey or colour value no pixel of the picture has, if there is one.
bool absentColour(const png::Picture& picture, std::vector<uint16_t>& value) {
    const int channels = png::channelsOf(picture.colourType);
    const uint32_t top = picture.depth == 16 ? 0xffffu : (1u << picture.depth) - 1u;
    for (uint32_t v = 0; v <= top; ++v) {
        value.assign(static_cast<size_t>(channels), static_cast<uint16_t>(v));
        bool found = false;
        for (size_t i = 0; i < picture.samples.size() && !found; i += channels) {
            found = std::equal(value.begin(), value.end(), picture.samples.begin() + i);
        }
        if (!found) {
            return true;
        }
    }
    return false;
}

// Every combination PNG allows: each colour type and depth, plain and
// interlaced, and where the type allows a tRNS, with one whose colour the
// picture has, one whose colour it lacks, and for palettes one as long as
// the palette. Then the low depths at odd widths, so rows end inside a byte
// at every place, and 1x1 interlaced pictures, whose passes but the first
// are empty.
std::vector<GoodCase> goodCases() {
    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> allowed = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    enum Transparency { none, present, absent, asLongAsThePalette };
    std::vector<GoodCase> cases;
    auto add = [&](uint8_t type, uint8_t depth, uint32_t w, uint32_t h, bool interlaced,
                   Transparency t) {
        png::Picture picture = patterned(type, depth, w, h);
        picture.interlaced = interlaced;
        std::string name = "type" + std::to_string(type) + "_depth" + std::to_string(depth) + "_" +
                           std::to_string(w) + "x" + std::to_string(h);
        name += interlaced ? "_interlaced" : "";
        const bool keyed = type == 0 || type == 2;
        std::vector<uint16_t> missing;
        switch (t) {
        case none: break;
        case present:
            if (type == 3) {
                picture.transparency = {0};
            } else if (keyed) {
                picture.transparency = colourKey(type, picture.samples.data());
            } else {
                return;
            }
            name += "_tRNS_present";
            break;
        case absent:
            if (!keyed || !absentColour(picture, missing)) {
                return;
            }
            picture.transparency = colourKey(type, missing.data());
            name += "_tRNS_absent";
            break;
        case asLongAsThePalette:
            if (type != 3) {
                return;
            }
            for (size_t i = 0; i < picture.palette.size() / 3; ++i) {
                picture.transparency.push_back(i % 2 == 0 ? 0 : 255);
            }
            name += "_tRNS_as_long_as_the_palette";
            break;
        }
        cases.push_back({name, picture});
    };
    for (const auto& [type, depths] : allowed) {
        for (uint8_t depth : depths) {
            for (bool interlaced : {false, true}) {
                for (Transparency t : {none, present, absent, asLongAsThePalette}) {
                    // An odd size: rows end inside a byte, and some interlace
                    // passes are one column wide.
                    add(type, depth, 13, 11, interlaced, t);
                }
                add(type, depth, 1, 1, interlaced, none);
                add(type, depth, 1, 1, interlaced, present);
            }
            for (uint32_t width = 1; depth < 8 && width < 8; width += 2) {
                add(type, depth, width, 3, false, none);
                add(type, depth, width, 3, true, present);
            }
        }
    }
    // The smallest RGBA pictures: most interlace passes are empty.
    for (uint32_t side : {2u, 3u}) {
        add(6, 8, side, 1, true, none);
    }
    return cases;
}

class GoodPicture : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodPicture, LoadsQuietlyAndDrawsItsPixels) {
    const png::Picture& picture = GetParam().picture;
    const Bytes bytes = GetParam().fileOf ? GetParam().fileOf(picture) : png::encode(picture);
    ScratchDir dir;
    const fs::path path = dir.path() / "picture.png";
    writeBytes(path, bytes);

    Canvas canvas(32, 32);
    resetAssetWarnings();
    StderrCapture errors;
    for (int frame = 0; frame < 3; ++frame) {
        canvas.clear(backdrop.r, backdrop.g, backdrop.b);
        TexturePtr texture = loadTexture(canvas.renderer(), path.string().c_str());
        ASSERT_TRUE(texture != nullptr);
        drawTexture(canvas.renderer(), texture.get(), 0, 0, static_cast<int>(picture.width),
                    static_cast<int>(picture.height));
        texture.reset();
        SDL_RenderFlush(canvas.renderer());
    }
    EXPECT_EQ(errors.finish(), "");

    // The picture as a decoder other than libspng reads the same file, over
    // the backdrop.
    ReferencePicture reference;
    ASSERT_TRUE(referenceDecode(bytes, reference));
    ASSERT_EQ(reference.width, static_cast<int>(picture.width));
    ASSERT_EQ(reference.height, static_cast<int>(picture.height));
    auto referenceColour = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &reference.rgba[(size_t{y} * picture.width + x) * 4];
        auto over = [&](uint8_t c, uint8_t b) {
            return static_cast<uint8_t>((c * p[3] + b * (255 - p[3]) + 127) / 255);
        };
        return SDL_Color{over(p[0], backdrop.r), over(p[1], backdrop.g), over(p[2], backdrop.b),
                         255};
    };
    int wrong = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const SDL_Color got = canvas.pixel(static_cast<int>(x), static_cast<int>(y));
            // The reference decoder's pixel exactly; the samples written
            // within one step of rounding from 16 or fewer bits.
            for (const auto& [from, want, slack] :
                 {std::tuple{"stb_image", referenceColour(x, y), 0},
                  std::tuple{"the samples", expectedColour(picture, x, y), 1}}) {
                if (std::abs(want.r - got.r) > slack || std::abs(want.g - got.g) > slack ||
                    std::abs(want.b - got.b) > slack) {
                    if (++wrong <= 3) {
                        ADD_FAILURE()
                            << "pixel (" << x << ", " << y << "): " << from << " " << int{want.r}
                            << "," << int{want.g} << "," << int{want.b} << ", drawn " << int{got.r}
                            << "," << int{got.g} << "," << int{got.b};
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryColourTypeAndDepth, GoodPicture, ::testing::ValuesIn(goodCases()),
                         [](const ::testing::TestParamInfo<GoodCase>& info) {
                             // The case's name becomes part of the test's name. Googletest needs
                             // it to be unique within the list and made of letters, digits and
                             // underscores, so a new case with a space or a dash in its name would
                             // be rejected.
                             return info.param.name;
                         });

// The pieces the cases below are made of.
png::Picture palettePicture() {
    png::Picture picture = patterned(3, 8, 13, 11);
    // One entry for a palette of six: entry 0 is transparent and the other five are opaque by
    // default. Several cases below depend on this tRNS chunk being there for them to replace or
    // lengthen.
    picture.transparency = {0};
    return picture;
}

// The picture with its compressed image data cut into IDAT chunks of seven
// bytes: good PNG.
Bytes inSmallChunks(const png::Picture& picture) {
    std::vector<Bytes> chunks = png::chunksOf(png::encode(picture));
    // Relies on png::encode writing one IDAT chunk directly before IEND, which makes it the last
    // but one. If it wrote several, this would recut the last of them and leave the others as they
    // were.
    const Bytes stream = png::dataOf(chunks[chunks.size() - 2]);
    chunks.erase(chunks.end() - 2);
    for (size_t at = 0; at < stream.size(); at += 7) {
        const size_t end = std::min(at + 7, stream.size());
        // Inserting before the last chunk keeps IEND at the end and the pieces in order. The final
        // piece may be shorter: a stream of 20 bytes gives pieces of 7, 7 and 6.
        chunks.insert(chunks.end() - 1,
                      png::chunk("IDAT", Bytes(stream.begin() + static_cast<long>(at),
                                               stream.begin() + static_cast<long>(end))));
    }
    return png::file(chunks);
}

// The change is given the whole chunk, with its length, type, data and checksum, and must return a
// whole chunk. Flipping bits in it directly leaves the checksum stale, while building the result
// with png::chunk makes a fresh one. If no chunk has the type, the picture comes back unchanged,
// and a case meant to be bad would be good.
Bytes withChunk(const Bytes& file, const std::string& type,
                const std::function<Bytes(const Bytes&)>& change) {
    std::vector<Bytes> chunks;
    for (const Bytes& c : png::chunksOf(file)) {
        chunks.push_back(png::typeOf(c) == type ? change(c) : c);
    }
    return png::file(chunks);
}

// The same file with the image data compressed from other bytes.
Bytes withImageData(const png::Picture& picture, const Bytes& raw) {
    return withChunk(png::encode(picture), "IDAT",
                     [&](const Bytes&) { return png::chunk("IDAT", png::compress(raw)); });
}

// The same file with its compressed stream changed, the CRC made right.
Bytes withStream(const png::Picture& picture, const std::function<void(Bytes&)>& change) {
    return withChunk(png::encode(picture), "IDAT", [&](const Bytes& c) {
        Bytes stream = png::dataOf(c);
        change(stream);
        return png::chunk("IDAT", stream);
    });
}

// A picture of the given header whose stream would inflate to `total` bytes
// of zeros, made in pieces so the test never holds them all.
Bytes inflatingTo(const png::Picture& header, uint64_t total) {
    // Level 1 is zlib's fastest and is enough here, since zeros shrink to very little at any
    // level. The zeros also make good rows: filter 0 followed by samples of 0.
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 1), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes out(1 << 16);
    Bytes compressed;
    for (uint64_t left = total;;) {
        // Input goes in by pieces of at most 1 MiB from the same block of zeros, so next_in is set
        // back to its start each time. Only the last piece, which brings left to 0, is passed with
        // Z_FINISH.
        const uInt now = static_cast<uInt>(std::min<uint64_t>(left, zeros.size()));
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = now;
        left -= now;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // deflate may have more to give whenever it fills the output completely, so it is called
        // again until some room is left over. Stopping earlier would lose compressed bytes, or the
        // end of the stream with its checksum.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, flush);
            compressed.insert(compressed.end(), out.begin(), out.end() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (status == Z_STREAM_END || left == 0) {
            break;
        }
    }
    deflateEnd(&stream);
    return png::file({png::chunk("IHDR", png::headerData(header)), png::chunk("IDAT", compressed),
                      png::chunk("IEND", {})});
}

struct BadCase {
    std::string name;
    std::function<Bytes()> make;
    // A part of the decoder's reason; empty for a flaw libspng passes over
    // and draws the picture regardless, as libpng would with a warning.
    std::string reason;
};

std::vector<BadCase> badCases() {
    const png::Picture indexed = palettePicture();
    const png::Picture rgba = patterned(6, 8, 13, 11);
    const Bytes indexedRaw = png::imageData(indexed);
    const size_t rowLength = 1 + 13; // filter byte and 13 one-byte indices

    auto interlaced = [](png::Picture p) {
        p.interlaced = true;
        return p;
    };
    auto depth16 = [](png::Picture p) {
        p.depth = 16;
        for (uint16_t& s : p.samples) {
            s = static_cast<uint16_t>(s * 257);
        }
        return p;
    };
    auto header = [](uint32_t w, uint32_t h, uint8_t type, uint8_t depth) {
        png::Picture p;
        p.width = w;
        p.height = h;
        p.colourType = type;
        p.depth = depth;
        return p;
    };
    // The header with a few bytes of image data: refused for the header.
    auto headerOnly = [](const png::Picture& p) {
        return png::file({png::chunk("IHDR", png::headerData(p)),
                          png::chunk("IDAT", png::compress({0, 0, 0, 0})), png::chunk("IEND", {})});
    };

    std::vector<BadCase> cases = {
        {"one_chunk_checksum",
         [=] {
             return withChunk(png::encode(indexed), "IDAT", [](Bytes c) {
                 c.back() ^= 1;
                 return c;
             });
         },
         "checksum"},
        {"header_checksum",
         [=] {
             return withChunk(png::encode(indexed), "IHDR", [](Bytes c) {
                 c.back() ^= 0x80;
                 return c;
             });
         },
         "checksum"},
        {"damaged_stream",
         [=] {
             return withStream(indexed, [](Bytes& s) {
                 for (size_t i = 2; i < s.size() - 4; i += 3) {
                     s[i] ^= 0xa5;
                 }
             });
         },
         "damaged PNG"},
        {"wrong_adler32", [=] { return withStream(indexed, [](Bytes& s) { s.back() ^= 1; }); },
         "bad compressed image data"},
        {"cut_stream",
         [=] { return withStream(indexed, [](Bytes& s) { s.resize(s.size() / 2); }); },
         "too little image data"},
        {"data_after_the_stream",
         [=] { return withStream(indexed, [](Bytes& s) { s.insert(s.end(), 8, 0); }); }, ""},
        {"stray_image_data_chunk_after_the_stream",
         [=] {
             std::vector<Bytes> chunks;
             for (const Bytes& c : png::chunksOf(png::encode(indexed))) {
                 if (png::typeOf(c) == "IEND") {
                     chunks.push_back(png::chunk("IDAT", {0, 1, 2, 3}));
                 }
                 chunks.push_back(c);
             }
             return png::file(chunks);
         },
         ""},
        {"hundreds_of_MiB_past_the_rows_then_a_wrong_adler32",
         [=] {
             // Inflating stops a buffer past the rows, long before the
             // checksum: a check that inflated the whole stream would spend
             // a second on it and report the checksum instead.
             const Bytes file = inflatingTo(header(13, 11, 0, 8), 11 * 14 + (256ull << 20));
             return withChunk(file, "IDAT", [](const Bytes& c) {
                 Bytes stream = png::dataOf(c);
                 stream.back() ^= 1;
                 return png::chunk("IDAT", stream);
             });
         },
         ""},
        {"one_row_too_few",
         [=] {
             return withImageData(indexed, Bytes(indexedRaw.begin(), indexedRaw.end() - rowLength));
         },
         "too little"},
        {"one_row_too_many",
         [=] {
             Bytes raw = indexedRaw;
             raw.insert(raw.end(), rowLength, 0);
             return withImageData(indexed, raw);
         },
         ""},
        {"one_byte_too_many",
         [=] {
             Bytes raw = indexedRaw;
             raw.push_back(0);
             return withImageData(indexed, raw);
         },
         ""},
        {"bad_filter_byte",
         [=] {
             Bytes raw = indexedRaw;
             raw[5 * rowLength] = 5;
             return withImageData(indexed, raw);
         },
         "filter"},
        {"index_past_the_palette",
         [=] {
             png::Picture p = indexed;
             p.samples[7 * 13 + 12] = 6; // six entries; the filters hide it
             return png::encode(p);
         },
         "past the palette"},
        {"one_bit_index_past_the_palette",
         [=] {
             png::Picture p = patterned(3, 1, 13, 11);
             p.palette.resize(3); // one entry, and every other index is 1
             return png::encode(p);
         },
         "past the palette"},
        {"interlaced_index_past_the_palette",
         [=] {
             png::Picture p = interlaced(indexed);
             p.samples[10 * 13 + 3] = 200;
             return png::encode(p);
         },
         "past the palette"},
        {"no_palette",
         [=] {
             png::Picture p = indexed;
             p.palette.clear();
             p.transparency.clear();
             return png::encode(p);
         },
         "without PLTE"},
        {"tRNS_longer_than_the_palette",
         [=] {
             png::Picture p = indexed;
             p.transparency.assign(7, 255);
             return png::encode(p);
         },
         ""},
        {"empty_tRNS",
         [=] {
             return withChunk(png::encode(indexed), "tRNS",
                              [](const Bytes&) { return png::chunk("tRNS", {}); });
         },
         ""},
        {"tRNS_with_alpha",
         [=] {
             png::Picture p = rgba;
             p.transparency = {0, 1, 0, 2, 0, 3};
             return png::encode(p);
         },
         ""},
        {"grey_tRNS_too_long",
         [=] {
             png::Picture p = patterned(0, 8, 13, 11);
             p.transparency = {0, 1, 0, 2, 0, 3};
             return png::encode(p);
         },
         ""},
        {"grey_tRNS_beyond_the_depth",
         [=] {
             png::Picture p = patterned(0, 4, 13, 11);
             p.transparency = {0, 16};
             return png::encode(p);
         },
         ""},
        {"palette_too_long_for_the_depth",
         [=] {
             png::Picture p = patterned(3, 1, 13, 11);
             p.palette.insert(p.palette.end(), {1, 2, 3});
             return png::encode(p);
         },
         "wrong size"},
        {"palette_in_a_grey_picture",
         [=] {
             png::Picture p = patterned(0, 8, 13, 11);
             p.palette = {1, 2, 3};
             return png::encode(p);
         },
         ""},
        {"interlaced_one_row_short",
         [=] {
             const png::Picture p = interlaced(indexed);
             const Bytes raw = png::imageData(p);
             return withImageData(p, Bytes(raw.begin(), raw.end() - rowLength));
         },
         "too little"},
        {"sixteen_bit_one_byte_short",
         [=] {
             const png::Picture p = depth16(rgba);
             const Bytes raw = png::imageData(p);
             return withImageData(p, Bytes(raw.begin(), raw.end() - 1));
         },
         "too little"},
        {"past_the_pixel_limit",
         [=] { return inflatingTo(header(4096, 4096, 0, 8), 4097ull * 4096 + (64u << 20)); }, ""},
        {"text_inflating_past_what_the_game_keeps",
         [=] {
             // A comment of a few kilobytes that inflates to 17 MiB: libspng
             // would keep it whole.
             Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
             const Bytes inflated = png::compress(Bytes(17u << 20, 'a'));
             text.insert(text.end(), inflated.begin(), inflated.end());
             std::vector<Bytes> chunks = png::chunksOf(png::encode(indexed));
             chunks.insert(chunks.begin() + 1, png::chunk("zTXt", text));
             return png::file(chunks);
         },
         "a chunk larger than the game reads"},
        {"header_past_the_pixel_limit", [=] { return headerOnly(header(4097, 4096, 0, 8)); },
         "too large"},
        {"header_past_the_side_limit", [=] { return headerOnly(header(8193, 1, 0, 8)); },
         "too large"},
        {"image_data_split_by_a_chunk",
         [=] {
             std::vector<Bytes> chunks;
             const Bytes stream = png::compress(indexedRaw);
             const size_t half = stream.size() / 2;
             for (const Bytes& c : png::chunksOf(png::encode(indexed))) {
                 if (png::typeOf(c) != "IDAT") {
                     chunks.push_back(c);
                     continue;
                 }
                 chunks.push_back(png::chunk("IDAT", Bytes(stream.begin(), stream.begin() + half)));
                 chunks.push_back(png::chunk("tEXt", {'a', 0, 'b'}));
                 chunks.push_back(png::chunk("IDAT", Bytes(stream.begin() + half, stream.end())));
             }
             return png::file(chunks);
         },
         "too little image data"},
        {"unknown_critical_chunk",
         [=] {
             Bytes file = png::encode(indexed);
             const Bytes extra = png::chunk("QUUX", {1, 2, 3});
             file.insert(file.begin() + 8 + 25, extra.begin(), extra.end());
             return file;
         },
         "critical"},
        {"no_image_data",
         [=] {
             return png::file({png::chunk("IHDR", png::headerData(indexed)),
                               png::chunk("PLTE", indexed.palette), png::chunk("IEND", {})});
         },
         "out of place"},
        {"no_end",
         [=] {
             Bytes file = png::encode(indexed);
             file.resize(file.size() - 12);
             return file;
         },
         "truncated PNG (cut short)"},
    };
    // Colour types and depths PNG does not allow.
    for (auto [type, depth] : std::vector<std::pair<uint8_t, uint8_t>>{
             {2, 4}, {3, 16}, {4, 2}, {6, 1}, {0, 3}, {1, 8}, {5, 8}, {7, 8}}) {
        cases.push_back({"type" + std::to_string(type) + "_depth" + std::to_string(depth),
                         [=] { return headerOnly(header(4, 4, type, depth)); }, "colour type"});
    }
    return cases;
}

// Faults of the header's fields and of the chunks' frame: the signature,
// lengths, types and order.
std::vector<BadCase> headerAndChunkCases() {
    // A good picture whose every header field is one PNG allows, so that each
    // row's one change is all that is wrong with it.
    const png::Picture rgba = patterned(6, 8, 4, 4);
    const Bytes good = png::encode(rgba);
    auto put32 = [](Bytes& h, size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) {
            h[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    };
    auto without = [](Bytes file, size_t bytes) {
        file.resize(file.size() - bytes);
        return file;
    };

    struct HeaderChange {
        std::string name;
        std::function<void(Bytes&)> change; // of the header's 13 bytes
        std::string reason;
    };
    const std::vector<HeaderChange> headerChanges = {
        {"header_one_byte_long", [](Bytes& h) { h.push_back(0); }, "bad header"},
        {"header_one_byte_short", [](Bytes& h) { h.pop_back(); }, "bad header"},
        {"zero_width", [=](Bytes& h) { put32(h, 0, 0); }, "bad header"},
        {"zero_height", [=](Bytes& h) { put32(h, 4, 0); }, "bad header"},
        {"height_past_the_side_limit", [=](Bytes& h) { put32(h, 4, 8193); },
         "picture too large (4x8193)"},
        {"compression_method_1", [](Bytes& h) { h[10] = 1; }, "bad header"},
        {"filter_method_1", [](Bytes& h) { h[11] = 1; }, "bad header"},
        {"interlace_method_2", [](Bytes& h) { h[12] = 2; }, "bad header"},
    };
    std::vector<BadCase> cases;
    for (const HeaderChange& row : headerChanges) {
        cases.push_back({row.name,
                         [=] {
                             return withChunk(good, "IHDR", [&](const Bytes& c) {
                                 Bytes h = png::dataOf(c);
                                 row.change(h);
                                 return png::chunk("IHDR", h);
                             });
                         },
                         row.reason});
    }
    // Depths above 8 that PNG does not have, for the types that only have 8
    // and 16.
    for (auto [type, depth] : std::vector<std::pair<uint8_t, uint8_t>>{{2, 24}, {4, 12}, {6, 32}}) {
        const std::string kind =
            "colour type " + std::to_string(type) + " with bit depth " + std::to_string(depth);
        cases.push_back({"type" + std::to_string(type) + "_depth" + std::to_string(depth),
                         [=] {
                             return withChunk(good, "IHDR", [&](const Bytes& c) {
                                 Bytes h = png::dataOf(c);
                                 h[8] = depth;
                                 h[9] = type;
                                 return png::chunk("IHDR", h);
                             });
                         },
                         kind});
    }

    std::vector<BadCase> chunkCases = {
        {"seven_bytes_of_a_signature", [=] { return Bytes(good.begin(), good.begin() + 7); },
         "truncated PNG (cut inside its signature)"},
        {"seven_bytes_of_text", [] { return Bytes{'p', 'i', 'c', 't', 'u', 'r', 'e'}; },
         "not a PNG picture"},
        {"signature_last_byte_wrong",
         [=] {
             Bytes file = good;
             file[7] = '\r';
             return file;
         },
         "not a PNG picture"},
        {"one_byte_short", [=] { return without(good, 1); }, ""},
        {"image_data_one_byte_past_the_end",
         // The end chunk gone and the last byte of the image data's checksum.
         [=] { return without(good, 12 + 1); }, "truncated PNG (cut short)"},
        {"chunk_length_damaged",
         [=] {
             Bytes file = good;
             put32(file, 8 + 25, 0xffffffffu); // the first chunk after the header
             return file;
         },
         "a chunk length past what PNG allows"},
        {"first_chunk_not_the_header",
         [=] {
             std::vector<Bytes> chunks = png::chunksOf(good);
             chunks.insert(chunks.begin(), png::chunk("tEXt", {'a', 0, 'b'}));
             return png::file(chunks);
         },
         "bad header"},
        {"second_header",
         [=] {
             std::vector<Bytes> chunks = png::chunksOf(good);
             chunks.insert(chunks.begin() + 1, chunks.front());
             return png::file(chunks);
         },
         "out of place"},
    };
    cases.insert(cases.end(), chunkCases.begin(), chunkCases.end());
    // The bytes next to the letters, in an ancillary chunk: libspng skips
    // it unread.
    for (char c : {'@', '[', '`', '{'}) {
        const char type[5] = {'p', 'r', c, 't', 0};
        cases.push_back({"chunk_type_with_byte_" + std::to_string(int{c}),
                         [=] {
                             std::vector<Bytes> chunks = png::chunksOf(good);
                             chunks.insert(chunks.begin() + 1, png::chunk(type, {1, 2, 3}));
                             return png::file(chunks);
                         },
                         ""});
    }
    return cases;
}

// The bytes as a picture file loaded `frames` times, as that many frames
// would: how many loads gave a texture, and what reached stderr.
struct Loads {
    std::string path;
    int textures = 0;
    std::string errors;
};

Loads loadAsFrames(const Bytes& bytes, int frames) {
    ScratchDir dir;
    Loads loads;
    loads.path = (dir.path() / "picture.png").string();
    writeBytes(loads.path, bytes);
    Canvas canvas(32, 32);
    resetAssetWarnings();
    StderrCapture errors;
    for (int frame = 0; frame < frames; ++frame) {
        loads.textures += loadTexture(canvas.renderer(), loads.path.c_str()) != nullptr ? 1 : 0;
    }
    loads.errors = errors.finish();
    return loads;
}

class BadPicture : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPicture, IsRefusedWithItsReasonAndOneLine) {
    const Bytes bytes = GetParam().make();
    if (GetParam().reason.empty()) {
        // A flaw the decoder passes over: drawn every frame, without a word.
        const Loads loads = loadAsFrames(bytes, 3);
        EXPECT_EQ(loads.textures, 3);
        EXPECT_EQ(loads.errors, "");
        return;
    }
    DecodedPng decoded;
    const std::string reason = decodePng(bytes, decoded);
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << "reason: " << reason;
    EXPECT_EQ(decoded.width, 0u);
    EXPECT_TRUE(decoded.pixels.empty());

    const Loads loads = loadAsFrames(bytes, 10);
    EXPECT_EQ(loads.textures, 0);
    EXPECT_EQ(lines(loads.errors),
              std::vector<std::string>{"Kestrival: cannot load " + loads.path + ": " + reason});
}

INSTANTIATE_TEST_SUITE_P(EachFault, BadPicture, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(HeaderAndChunks, BadPicture, ::testing::ValuesIn(headerAndChunkCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return info.param.name;
                         });

// The loader reads a file of up to 16 MiB whole and refuses a larger one
// unread, whatever it holds: here a good picture padded with a chunk the
// game has no use for.
TEST(PictureFileSize, SixteenMiBLoadsAndOneByteMoreIsRefused) {
    constexpr size_t limit = size_t{16} << 20;
    const Bytes good = png::encode(palettePicture());
    for (const auto& [size, loads] : {std::pair<size_t, bool>{limit, true}, {limit + 1, false}}) {
        SCOPED_TRACE("a file of " + std::to_string(size) + " bytes");
        std::vector<Bytes> chunks = png::chunksOf(good);
        // The added chunk brings 12 bytes besides its data, so these are taken off to make the
        // file come out at exactly the size wanted; the ASSERT below confirms the sum. With a
        // limit of 16777216 bytes, the second file has 16777217.
        const size_t padding = size - good.size() - 12; // the chunk's own 12 bytes
        chunks.insert(chunks.begin() + 1, png::chunk("prVt", Bytes(padding, 0x55)));
        const Bytes file = png::file(chunks);
        ASSERT_EQ(file.size(), size);

        ScratchDir dir;
        const std::string path = (dir.path() / "padded.png").string();
        writeBytes(path, file);
        Canvas canvas(32, 32);
        resetAssetWarnings();
        StderrCapture errors;
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(loadTexture(canvas.renderer(), path.c_str()) != nullptr, loads);
        }
        // At the limit nothing may be printed. One byte above it, the three loads together give
        // one line, which names the size found and not the limit.
        const std::vector<std::string> expected =
            loads
                ? std::vector<std::string>{}
                : std::vector<std::string>{"Kestrival: cannot load " + path + ": file too large (" +
                                           std::to_string(size) + " bytes)"};
        EXPECT_EQ(lines(errors.finish()), expected);
    }
}

// Chunks the game has no use for, each of which libpng warns about when it
// sees it: the decoder never does, so the picture loads without a word.
TEST(PictureExtras, ChunksTheDecoderWouldWarnAboutAreLeftOut) {
    const png::Picture picture = palettePicture();
    const Bytes stream = png::compress(png::imageData(picture));
    std::vector<Bytes> chunks = {
        png::chunk("IHDR", png::headerData(picture)),
        png::chunk("iCCP", {'x', 0, 0, 1, 2, 3, 4, 5}), // not a zlib stream
        png::chunk("sRGB", {9, 9}),                     // wrong length
        png::chunk("gAMA", {0, 0, 0, 0}),
        png::chunk("cHRM", {1, 2, 3}),
        png::chunk("sBIT", {0, 0, 0, 0, 0, 0}),
        png::chunk("PLTE", picture.palette),
        png::chunk("tRNS", picture.transparency),
        png::chunk("bKGD", {200}), // index past the palette
        png::chunk("pHYs", {1}),
        png::chunk("tEXt", {'n', 'o', ' ', 'n', 'u', 'l'}),
        png::chunk("zTXt", {'k', 0, 0, 0xff, 0xff}),
        png::chunk("prVt", {1, 2, 3}),
    };
    // The stream in many small chunks, one of them empty: good PNG.
    for (size_t at = 0; at < stream.size(); at += 5) {
        chunks.push_back(png::chunk(
            "IDAT", Bytes(stream.begin() + static_cast<long>(at),
                          stream.begin() + static_cast<long>(std::min(at + 5, stream.size())))));
        if (at == 10) {
            chunks.push_back(png::chunk("IDAT", {}));
        }
    }
    chunks.push_back(png::chunk("tIME", {1}));
    chunks.push_back(png::chunk("IEND", {}));
    const Bytes file = png::file(chunks);

    ScratchDir dir;
    const fs::path path = dir.path() / "extras.png";
    writeBytes(path, file);
    Canvas canvas(32, 32);
    resetAssetWarnings();
    StderrCapture errors;
    canvas.clear(backdrop.r, backdrop.g, backdrop.b);
    for (int frame = 0; frame < 3; ++frame) {
        TexturePtr texture = loadTexture(canvas.renderer(), path.string().c_str());
        ASSERT_TRUE(texture != nullptr);
        drawTexture(canvas.renderer(), texture.get(), 0, 0, 13, 11);
    }
    SDL_RenderFlush(canvas.renderer());
    EXPECT_EQ(errors.finish(), "");
    for (uint32_t y = 0; y < 11; ++y) {
        for (uint32_t x = 0; x < 13; ++x) {
            const SDL_Color want = expectedColour(picture, x, y);
            EXPECT_TRUE(
                canvas.isColour(static_cast<int>(x), static_cast<int>(y), want.r, want.g, want.b))
                << x << ", " << y;
        }
    }
}

// A zlib stream of the bytes that needs a preset dictionary to inflate.
Bytes compressWithDictionary(const Bytes& raw) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    const Bytes dictionary = {0, 1, 2, 3, 4, 5, 6, 7};
    // The dictionary has to be set after deflateInit and before the first call of deflate. It
    // marks the stream's header as needing a dictionary, and inflating stops there to ask for it.
    // A PNG file has no means of supplying one, so the check must refuse the picture whatever the
    // dictionary holds.
    EXPECT_EQ(
        deflateSetDictionary(&stream, dictionary.data(), static_cast<uInt>(dictionary.size())),
        Z_OK);
    // deflateBound gives room enough for the whole stream, so a single call with Z_FINISH must
    // reach its end; the buffer is then cut to the bytes written.
    Bytes out(deflateBound(&stream, static_cast<uLong>(raw.size())));
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Palette and transparency chunks out of place or out of shape, and image
// data the check must read bit for bit.
std::vector<BadCase> paletteAndDataCases() {
    const png::Picture indexed = palettePicture();
    png::Picture rgb = patterned(2, 8, 13, 11);
    rgb.transparency = {0, 1, 0, 2, 0, 3};
    const Bytes ihdr = png::chunk("IHDR", png::headerData(indexed));
    const Bytes plte = png::chunk("PLTE", indexed.palette);
    const Bytes trns = png::chunk("tRNS", indexed.transparency);
    const Bytes idat = png::chunk("IDAT", png::compress(png::imageData(indexed)));
    const Bytes iend = png::chunk("IEND", {});

    std::vector<BadCase> cases = {
        {"second_palette",
         [=] {
             return png::file({ihdr, plte, plte, trns, idat, iend});
         },
         ""},
        {"palette_after_the_image_data_of_a_colour_picture",
         [=] {
             return png::file({png::chunk("IHDR", png::headerData(rgb)),
                               png::chunk("IDAT", png::compress(png::imageData(rgb))), plte, iend});
         },
         ""},
        {"palette_after_the_tRNS_of_a_colour_picture",
         [=] {
             return png::file({png::chunk("IHDR", png::headerData(rgb)),
                               png::chunk("tRNS", rgb.transparency), plte,
                               png::chunk("IDAT", png::compress(png::imageData(rgb))), iend});
         },
         "out of place"},
        {"palette_in_a_grey_picture_with_alpha",
         [=] {
             png::Picture p = patterned(4, 8, 13, 11);
             p.palette = {1, 2, 3};
             return png::encode(p);
         },
         ""},
        {"empty_palette",
         [=] {
             return png::file({ihdr, png::chunk("PLTE", {}), idat, iend});
         },
         "wrong size"},
        {"second_tRNS",
         [=] {
             return png::file({ihdr, plte, trns, trns, idat, iend});
         },
         ""},
        {"tRNS_after_the_image_data",
         [=] {
             return png::file({ihdr, plte, idat, trns, iend});
         },
         ""},
        {"tRNS_before_the_palette",
         [=] {
             return png::file({ihdr, trns, plte, idat, iend});
         },
         ""},
        {"stream_that_needs_a_dictionary",
         [=] {
             return withChunk(png::encode(indexed), "IDAT", [&](const Bytes&) {
                 return png::chunk("IDAT", compressWithDictionary(png::imageData(indexed)));
             });
         },
         "bad compressed image data"},
    };
    // A palette with a part of an entry left over at its end.
    for (size_t extra : {1u, 2u}) {
        cases.push_back({"palette_of_" + std::to_string(indexed.palette.size() + extra) + "_bytes",
                         [=] {
                             png::Picture p = indexed;
                             p.palette.insert(p.palette.end(), extra, 7);
                             return png::encode(p);
                         },
                         "wrong size"});
    }
    // A colour picture's transparent colour out of shape: six bytes, each
    // sample within the depth (here 255). libspng leaves it out and draws
    // the picture opaque.
    const std::vector<std::pair<std::string, Bytes>> colourKeys = {
        {"too_short", {0, 1, 0, 2}},
        {"too_long", {0, 1, 0, 2, 0, 3, 0, 4}},
        {"red_past_the_depth", {1, 0, 0, 2, 0, 3}},
        {"green_past_the_depth", {0, 1, 1, 0, 0, 3}},
        {"blue_past_the_depth", {0, 1, 0, 2, 1, 0}},
    };
    for (const auto& [name, key] : colourKeys) {
        cases.push_back({"colour_tRNS_" + name,
                         [=, key = key] {
                             png::Picture p = rgb;
                             p.transparency = key;
                             return png::encode(p);
                         },
                         ""});
    }
    // Indices packed several to a byte, the one past the palette last in
    // its byte: read from the wrong bits, it would hide behind its
    // neighbour's.
    for (uint8_t depth : {1, 2, 4}) {
        cases.push_back(
            {"packed_index_past_the_palette_last_in_its_byte_depth" + std::to_string(depth),
             [=] {
                 png::Picture p = patterned(3, depth, 13, 11);
                 const uint16_t top = static_cast<uint16_t>((1u << depth) - 1u);
                 const size_t entries = std::min<size_t>(top, 6);
                 p.palette.resize(3 * entries);
                 for (uint16_t& s : p.samples) {
                     s = static_cast<uint16_t>(s % entries);
                 }
                 const uint32_t perByte = 8u / depth;
                 p.samples[7 * 13 + perByte - 1] = top;
                 return png::encode(p);
             },
             "past the palette"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(PaletteAndData, BadPicture, ::testing::ValuesIn(paletteAndDataCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return info.param.name;
                         });

// A palette picture of twelve entries whose fifth row, filtered with Paeth,
// has at (1, 4) the last entry with the given neighbours left, above and
// above-left: a prediction two too high names an entry past the palette.
png::Picture paethNeighbours(uint16_t left, uint16_t up, uint16_t upLeft) {
    png::Picture p = patterned(3, 8, 13, 11);
    p.palette.clear();
    for (uint8_t i = 0; i < 12; ++i) {
        p.palette.insert(p.palette.end(),
                         {static_cast<uint8_t>(20 * i + 10), static_cast<uint8_t>(200 - 15 * i),
                          static_cast<uint8_t>(i * i)});
    }
    p.samples[3 * 13 + 0] = upLeft;
    p.samples[3 * 13 + 1] = up;
    p.samples[4 * 13 + 0] = left;
    p.samples[4 * 13 + 1] = 11;
    return p;
}

// Good pictures the check must neither mistake for damage nor pass on with
// chunks the decoder has no use for.
std::vector<GoodCase> layoutAndDataCases() {
    std::vector<GoodCase> cases = {
        {"empty_image_data_chunk_after_the_stream", palettePicture(),
         [](const png::Picture& p) {
             std::vector<Bytes> chunks = png::chunksOf(png::encode(p));
             // The chunk adds no bytes, so nothing follows the compressed stream, unlike the stray
             // chunk in badCases, which holds four.
             chunks.insert(chunks.end() - 1, png::chunk("IDAT", {}));
             return png::file(chunks);
         }},
        // Paeth predicts from the left when the left and the above-left are
        // as near as the best, and from above when above and above-left tie.
        // The decoder gets the image data as it came, here in many chunks.
        {"rgba_stream_in_many_small_chunks", patterned(6, 8, 13, 11), inSmallChunks},
        {"paeth_tie_of_left_and_above_left", paethNeighbours(8, 11, 10)},
        {"paeth_tie_of_above_and_above_left", paethNeighbours(11, 8, 10)},
    };
    // Colour pictures with a suggested palette, which the decoder never sees.
    for (auto [type, depth] :
         std::vector<std::pair<uint8_t, uint8_t>>{{2, 8}, {2, 16}, {6, 8}, {6, 16}}) {
        png::Picture p = patterned(type, depth, 13, 11);
        // Only the six-entry palette of this one-pixel picture is used. The colour type stays 2 or
        // 6, so the test wants no PLTE among the decoder's chunks.
        p.palette = patterned(3, 8, 1, 1).palette;
        cases.push_back({"type" + std::to_string(type) + "_depth" + std::to_string(depth) +
                             "_suggested_palette",
                         p});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LayoutAndData, GoodPicture, ::testing::ValuesIn(layoutAndDataCases()),
                         [](const ::testing::TestParamInfo<GoodCase>& info) {
                             return info.param.name;
                         });

} // namespace
