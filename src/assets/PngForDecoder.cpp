/*
 * Copies the spans checkPng found, checksums included, between a fresh signature and a fixed end
 * chunk.
 */
#include "assets/PngForDecoder.h"

#include "assets/PngFormat.h"

namespace {
// IEND carries no data, so its length and checksum are constant.
constexpr uint8_t endChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
} // namespace

std::vector<uint8_t> pngForDecoder(const std::vector<uint8_t>& bytes, const CheckedPng& picture) {
    std::vector<uint8_t> out(pngformat::signature,
                             pngformat::signature + sizeof pngformat::signature);
    // PNG requires this order; an absent chunk's span has size 0 and adds nothing.
    const CheckedPng::Span spans[] = {picture.headerChunk, picture.paletteChunk,
                                      picture.transparencyChunk, picture.imageDataChunks};
    size_t size = out.size() + sizeof endChunk;
    for (const CheckedPng::Span& span : spans) {
        size += span.size;
    }
    out.reserve(size);
    for (const CheckedPng::Span& span : spans) {
        const uint8_t* from = bytes.data() + span.at;
        out.insert(out.end(), from, from + span.size);
    }
    out.insert(out.end(), endChunk, endChunk + sizeof endChunk);
    return out;
}
