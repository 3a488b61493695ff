#pragma once

// Mutations of PNG and font files that get past the checksums, so the
// fuzzer's changes reach the checks' deeper rules and the decoders.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The fuzzer's own byte mutation; libFuzzer provides it.
using ByteMutator = size_t (*)(uint8_t* data, size_t size, size_t maxSize);

// Writes the right CRC into every whole chunk of a PNG; other bytes are left.
void repairChunkChecksums(uint8_t* data, size_t size);

// Writes the right checksum of every table that lies in a TrueType font.
void repairFontChecksums(uint8_t* data, size_t size);

// Mutates a file in place and returns its new size (at most maxSize). A PNG
// is changed in one of several ways picked by the seed: its bytes, its image
// data before compression (recompressed after), or a header field with the
// image data resized to fit; the checksums are repaired afterwards. A font
// has its bytes changed, or one table record's offset, length or tag, or
// the table count; its table checksums are re-summed afterwards.
size_t mutateAsset(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                   ByteMutator mutateBytes);

} // namespace fuzz
