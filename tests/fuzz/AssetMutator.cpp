#include "AssetMutator.h"

#include "PngEncoder.h"
#include "assets/BigEndian.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The mutated data before compression is kept small: the game's pictures
// inflate to a few kilobytes, and a bigger one only slows the fuzzer down.
constexpr size_t maxRawBytes = 1 << 20;

using bigendian::read32;
using bigendian::write32;

bool isPng(const uint8_t* data, size_t size) {
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

struct Chunk {
    char type[5];
    Bytes data;
};

// The whole chunks of a PNG, in order; stops at the first that is cut off.
std::vector<Chunk> splitChunks(const uint8_t* data, size_t size) {
    std::vector<Chunk> chunks;
    for (const Bytes& whole : png::chunksOf(Bytes(data, data + size))) {
        Chunk chunk;
        std::memcpy(chunk.type, png::typeOf(whole).c_str(), 5);
        chunk.data = png::dataOf(whole);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// The file again, the image data as one IDAT where the first one was.
Bytes joinChunks(const std::vector<Chunk>& chunks, const Bytes& idat) {
    std::vector<Bytes> out;
    bool idatWritten = false;
    for (const Chunk& chunk : chunks) {
        if (std::strcmp(chunk.type, "IDAT") == 0) {
            if (!idatWritten) {
                out.push_back(png::chunk("IDAT", idat));
                idatWritten = true;
            }
            continue;
        }
        out.push_back(png::chunk(chunk.type, chunk.data));
    }
    return png::file(out);
}

Bytes inflated(const std::vector<Chunk>& chunks) {
    Bytes compressed;
    for (const Chunk& chunk : chunks) {
        if (std::strcmp(chunk.type, "IDAT") == 0) {
            compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
        }
    }
    Bytes raw(maxRawBytes);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = raw.data();
    stream.avail_out = static_cast<uInt>(raw.size());
    inflate(&stream, Z_FINISH); // whatever comes out of a damaged stream is kept
    raw.resize(raw.size() - stream.avail_out);
    inflateEnd(&stream);
    return raw;
}

// Where each row of the header's picture starts in the image data, and the
// size of it all at the end; empty when the header makes no sense.
std::vector<size_t> rowStarts(const Bytes& header) {
    if (header.size() != 13) {
        return {};
    }
    const uint64_t width = read32(header.data());
    const uint64_t height = read32(header.data() + 4);
    const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint8_t colour = header[9];
    if (colour > 6 || channels[colour] == 0 || width * height > maxRawBytes / 8) {
        return {};
    }
    const uint64_t bits = uint64_t{header[8]} * static_cast<uint64_t>(channels[colour]);
    const bool interlaced = header[12] == 1;
    const uint64_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    const uint64_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::vector<size_t> starts;
    size_t at = 0;
    for (int i = 0; i < (interlaced ? 7 : 1); ++i) {
        const uint64_t first = interlaced ? x0[i] : 0, step = interlaced ? dx[i] : 1;
        const uint64_t top = interlaced ? y0[i] : 0, down = interlaced ? dy[i] : 1;
        const uint64_t w = width > first ? (width - first + step - 1) / step : 0;
        const uint64_t h = height > top ? (height - top + down - 1) / down : 0;
        for (uint64_t y = 0; w > 0 && y < h; ++y) {
            starts.push_back(at);
            at += static_cast<size_t>(1 + (w * bits + 7) / 8);
        }
    }
    starts.push_back(at);
    return starts;
}

// A transparency chunk of the length the colour type takes, or none.
void fitTransparency(std::vector<Chunk>& chunks, unsigned seed) {
    const uint8_t colour = chunks[0].data[9];
    const size_t length = colour == 0 ? 2 : colour == 2 ? 6 : colour == 3 ? 1 + seed % 4 : 0;
    for (auto it = chunks.begin(); it != chunks.end(); ++it) {
        if (std::strcmp(it->type, "tRNS") == 0) {
            chunks.erase(it);
            break;
        }
    }
    if (length == 0 || (seed & 0x100) != 0) {
        return;
    }
    Chunk trns;
    std::memcpy(trns.type, "tRNS", 5);
    for (size_t i = 0; i < length; ++i) {
        trns.data.push_back(static_cast<uint8_t>(i % 2 == 0 ? 0 : (seed >> (8 + i)) & 0x0f));
    }
    // After the header and any palette, before the image data.
    auto before = std::find_if(chunks.begin(), chunks.end(),
                               [](const Chunk& c) { return std::strcmp(c.type, "IDAT") == 0; });
    chunks.insert(before, trns);
}

// Sets one header field to a value PNG knows, or near one.
void mutateHeader(Bytes& header, unsigned seed) {
    static const uint8_t depths[] = {1, 2, 4, 8, 16};
    static const uint8_t colours[] = {0, 2, 3, 4, 6};
    const unsigned pick = (seed >> 4) % 5;
    const unsigned value = seed >> 8;
    switch (pick) {
    case 0: header[8] = depths[value % 5]; break;
    case 1: header[9] = colours[value % 5]; break;
    case 2: header[12] ^= 1; break;
    case 3: write32(&header[0], 1 + value % 300); break;
    default: write32(&header[4], 1 + value % 300); break;
    }
}

bool isFont(const uint8_t* data, size_t size) {
    if (size < 12) {
        return false;
    }
    const uint32_t version = read32(data);
    return version == 0x00010000u || version == 0x74727565u; // "true"
}

// Moves one record of a font's table directory, or its table count, to a
// value the check's bounds and bookkeeping turn on: a table at or past the
// end, an empty one, two records over one table, a repeated tag, one record
// more or fewer. The records' checksums are re-summed afterwards, so the
// check judges the move and not a stale sum.
void moveFontRecord(uint8_t* data, size_t size, unsigned seed) {
    static const char* tags[] = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post"};
    const size_t tables = (size_t{data[4]} << 8) | data[5];
    const size_t inFile = std::min(tables, (size - 12) / 16);
    const unsigned pick = (seed >> 2) % 9;
    const unsigned value = seed >> 6;
    if (pick == 8 || inFile == 0) {
        // The count: one fewer, one more, or none.
        const size_t count = value % 3 == 0 ? 0 : value % 3 == 1 ? tables - 1 : tables + 1;
        data[4] = static_cast<uint8_t>(count >> 8);
        data[5] = static_cast<uint8_t>(count);
        return;
    }
    uint8_t* record = data + 12 + 16 * (value % inFile);
    const uint8_t* other = data + 12 + 16 * ((value >> 8) % inFile);
    const uint32_t offset = read32(record + 8);
    const uint32_t length = read32(record + 12);
    const uint32_t end = static_cast<uint32_t>(size);
    const uint32_t nudge = (value >> 16) % 9; // 0 to 8
    switch (pick) {
    case 0: // an empty table right at the end of the file
        write32(record + 8, end);
        write32(record + 12, 0);
        break;
    case 1: // the table moved to end exactly at the end, or a little past it
        write32(record + 8, end - std::min(length, end) + nudge % 2);
        break;
    case 2: write32(record + 12, nudge == 0 ? 0 : length - std::min(length, nudge)); break;
    case 3: write32(record + 12, length + nudge); break;
    case 4: write32(record + 8, offset + nudge - 4); break;
    case 5: // two records over one table
        std::memcpy(record + 8, other + 8, 8);
        break;
    case 6: // another record's tag, so one repeats and one is missing
        std::memcpy(record, other, 4);
        break;
    default: std::memcpy(record, tags[nudge % 8], 4); break;
    }
}

size_t store(const Bytes& file, uint8_t* data, size_t maxSize) {
    if (file.empty() || file.size() > maxSize) {
        return 0;
    }
    std::copy(file.begin(), file.end(), data);
    return file.size();
}

} // namespace

void repairChunkChecksums(uint8_t* data, size_t size) {
    png::repairChecksums(data, size);
}

void repairFontChecksums(uint8_t* data, size_t size) {
    if (size < 12 || isPng(data, size)) {
        return;
    }
    const size_t tables = (size_t{data[4]} << 8) | data[5];
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= size; ++i) {
        uint8_t* record = data + 12 + 16 * i;
        const uint32_t offset = read32(record + 8);
        const uint32_t length = read32(record + 12);
        if (offset > size || length > size - offset) {
            continue;
        }
        const bool isHead = std::memcmp(record, "head", 4) == 0;
        uint32_t sum = 0;
        for (size_t at = 0; at < length; at += 4) {
            uint8_t word[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < 4 && at + k < length; ++k) {
                word[k] = data[offset + at + k];
            }
            if (!(isHead && at == 8)) {
                sum += read32(word);
            }
        }
        write32(record + 4, sum);
    }
}

size_t mutateAsset(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                   ByteMutator mutateBytes) {
    const unsigned mode = seed % 4;
    if (isPng(data, size) && mode >= 2) {
        std::vector<Chunk> chunks = splitChunks(data, size);
        Bytes raw = inflated(chunks);
        if (mode == 2 && !raw.empty()) {
            // The image data itself: filter bytes, indices, sample values.
            raw.resize(std::min(maxRawBytes, raw.size() + 16));
            raw.resize(mutateBytes(raw.data(), raw.size() - 16, raw.size()));
        } else if (mode == 3 && !chunks.empty() && std::strcmp(chunks[0].type, "IHDR") == 0 &&
                   chunks[0].data.size() == 13) {
            // Another shape of picture over the same data, sized to fit.
            mutateHeader(chunks[0].data, seed);
            const std::vector<size_t> starts = rowStarts(chunks[0].data);
            if (!starts.empty()) {
                raw.resize(starts.back(), 0);
                for (size_t i = 0; i + 1 < starts.size(); ++i) {
                    raw[starts[i]] %= 5; // valid filter bytes, so the rows are read
                }
            }
            if ((seed & 0x200) != 0) {
                fitTransparency(chunks, seed);
            }
        }
        const size_t written = store(
            joinChunks(chunks, png::compress(raw, static_cast<int>(seed % 10))), data, maxSize);
        if (written > 0) {
            return written;
        }
    }
    if (isFont(data, size) && mode >= 2) {
        moveFontRecord(data, size, seed);
        repairFontChecksums(data, size);
        return size;
    }
    const size_t mutated = mutateBytes(data, size, maxSize);
    repairChunkChecksums(data, mutated);
    // Now and then a font is left with its damage showing, as a player's
    // edited file would be.
    if (mode != 0) {
        repairFontChecksums(data, mutated);
    }
    return mutated;
}

} // namespace fuzz
