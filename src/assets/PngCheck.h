#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A picture that passed checkPng, as the texture path takes it: the header's
// fields, the palette and transparency, and for the kind of picture that goes
// straight into a texture its rows, already inflated and unfiltered, so
// nothing parses the chunks or undoes the filters a second time.
struct CheckedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    // A palette picture's entries, red, green and blue each; empty for any
    // other kind (a truecolour picture's suggested palette is of no use).
    std::vector<uint8_t> palette;
    // The tRNS chunk's data as it came; empty when there is none.
    std::vector<uint8_t> transparency;
    // Only for an 8-bit palette picture without interlacing whose image
    // data inflates to at most keptImageDataBytes: each row's palette
    // indices, width bytes, top to bottom. Every index names an entry of the
    // palette. Empty for any other picture.
    std::vector<uint8_t> rows;

    // Where the chunks a decoder draws from lie in the checked file: offset
    // and size, whole chunks; a size of 0 where there is none.
    struct Span {
        size_t at = 0;
        size_t size = 0;
    };
    Span headerChunk;
    Span paletteChunk;
    Span transparencyChunk;
    Span imageDataChunks; // every IDAT, in a row
};

// Larger pictures' rows are not kept, which keeps the check's memory small;
// they go to the decoder.
constexpr uint64_t keptImageDataBytes = 1 << 20;

// Why these bytes are not a whole PNG picture of a sane size, or an empty
// string when they are. Every chunk's checksum, the header's colour type and
// depth, the palette and transparency, and the compressed image data down to
// each row's filter byte and each palette index are checked, so a damaged
// file is refused here with one reason instead of reaching a decoder that
// would print complaints of its own, loop on it, or allocate for the size it
// only claims. Inflating stops at the size the header implies. `picture` is
// what was found when the bytes are good, and empty otherwise.
std::string checkPng(const std::vector<uint8_t>& bytes, CheckedPng& picture);
