#include "FontCheck.h"

#include <cstring>

namespace {

uint32_t readBigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

// The sum of the big-endian words of [offset, offset + length), the last
// one padded with zeros; the head table's checksum is taken with its
// whole-file adjustment as zero. The font is opened every frame, so whole
// words are summed without a test each.
uint32_t tableSum(const std::vector<uint8_t>& bytes, size_t offset, size_t length, bool isHead) {
    const uint8_t* table = bytes.data() + offset;
    const size_t whole = length / 4;
    uint32_t sum = 0;
    for (size_t i = 0; i < whole; ++i) {
        sum += readBigEndian32(table + 4 * i);
    }
    if (length % 4 != 0) {
        uint8_t last[4] = {0, 0, 0, 0};
        std::memcpy(last, table + 4 * whole, length % 4);
        sum += readBigEndian32(last);
    }
    if (isHead && length >= 12) {
        sum -= readBigEndian32(table + 8);
    }
    return sum;
}

int16_t readSigned16(const uint8_t* bytes) {
    return static_cast<int16_t>((bytes[0] << 8) | bytes[1]);
}

uint32_t readBigEndian16(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 8) | uint32_t{bytes[1]};
}

// Far beyond any real glyph, yet at the game's 24 pt a line of text stays a
// few thousand pixels wide at most: a font damaged into a tiny em or huge
// metrics made every frame's text allocate gigabytes.
constexpr long maxEms = 8;

bool withinEms(long value, long unitsPerEm) {
    return value >= -maxEms * unitsPerEm && value <= maxEms * unitsPerEm;
}

// The em and the metrics text is laid out with: head's units and bounding
// box, hhea's line and widest advance, and every advance in hmtx.
std::string checkMetrics(const uint8_t* head, const uint8_t* hhea, uint32_t hheaLength,
                         const uint8_t* hmtx, uint32_t hmtxLength) {
    const long unitsPerEm = static_cast<long>(readBigEndian16(head + 18));
    if (unitsPerEm < 16 || unitsPerEm > 16384) {
        return "damaged font (bad units per em)";
    }
    for (int i = 0; i < 4; ++i) {
        if (!withinEms(readSigned16(head + 36 + 2 * i), unitsPerEm)) {
            return "damaged font (glyphs too large)";
        }
    }
    if (hheaLength < 36) {
        return "damaged font (bad hhea table)";
    }
    const uint32_t metrics = readBigEndian16(hhea + 34);
    if (metrics == 0 || hmtxLength / 4 < metrics) {
        return "damaged font (bad hmtx table)";
    }
    bool sane = withinEms(readSigned16(hhea + 4), unitsPerEm) &&
                withinEms(readSigned16(hhea + 6), unitsPerEm) &&
                withinEms(readSigned16(hhea + 8), unitsPerEm) &&
                withinEms(static_cast<long>(readBigEndian16(hhea + 10)), unitsPerEm);
    for (uint32_t i = 0; i < metrics && sane; ++i) {
        sane = withinEms(static_cast<long>(readBigEndian16(hmtx + 4 * i)), unitsPerEm);
    }
    return sane ? "" : "damaged font (glyphs too large)";
}

} // namespace

std::string checkFont(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return "empty file";
    }
    if (bytes.size() < 12) {
        return "not a TrueType font";
    }
    const uint32_t version = readBigEndian32(bytes.data());
    if (version != 0x00010000u && version != 0x74727565u /* "true" */) {
        return "not a TrueType font";
    }
    const size_t tables = (size_t{bytes[4]} << 8) | bytes[5];
    if (tables == 0 || bytes.size() < 12 + 16 * tables) {
        return "damaged font (bad table directory)";
    }
    const char* needed[] = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"};
    unsigned found = 0;
    const uint8_t* head = nullptr;
    const uint8_t* hhea = nullptr;
    const uint8_t* hmtx = nullptr;
    uint32_t hheaLength = 0;
    uint32_t hmtxLength = 0;
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* record = &bytes[12 + 16 * i];
        const uint32_t offset = readBigEndian32(record + 8);
        const uint32_t length = readBigEndian32(record + 12);
        if (offset > bytes.size() || length > bytes.size() - offset) {
            return "damaged font (table beyond the end of the file)";
        }
        const bool isHead = std::memcmp(record, "head", 4) == 0;
        if (isHead && length < 54) {
            return "damaged font (bad head table)";
        }
        if (tableSum(bytes, offset, length, isHead) != readBigEndian32(record + 4)) {
            return "damaged font (bad checksum of the " +
                   std::string(reinterpret_cast<const char*>(record), 4) + " table)";
        }
        if (isHead) {
            head = &bytes[offset];
        } else if (std::memcmp(record, "hhea", 4) == 0) {
            hhea = &bytes[offset];
            hheaLength = length;
        } else if (std::memcmp(record, "hmtx", 4) == 0) {
            hmtx = &bytes[offset];
            hmtxLength = length;
        }
        for (unsigned k = 0; k < sizeof needed / sizeof needed[0]; ++k) {
            if (std::memcmp(record, needed[k], 4) == 0) {
                found |= 1u << k;
            }
        }
    }
    if (found != (1u << (sizeof needed / sizeof needed[0])) - 1u) {
        return "damaged font (a table is missing)";
    }
    return checkMetrics(head, hhea, hheaLength, hmtx, hmtxLength);
}
