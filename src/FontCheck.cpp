#include "FontCheck.h"

#include <cstring>

namespace {

uint32_t readBigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

// The sum of the big-endian words of [offset, offset + length), the last
// one padded with zeros; the head table's checksum is taken with its
// whole-file adjustment as zero.
uint32_t tableSum(const std::vector<uint8_t>& bytes, size_t offset, size_t length, bool isHead) {
    uint32_t sum = 0;
    for (size_t at = 0; at < length; at += 4) {
        uint8_t word[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < 4 && at + i < length; ++i) {
            word[i] = bytes[offset + at + i];
        }
        if (!(isHead && at == 8)) {
            sum += readBigEndian32(word);
        }
    }
    return sum;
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
        for (unsigned k = 0; k < sizeof needed / sizeof needed[0]; ++k) {
            if (std::memcmp(record, needed[k], 4) == 0) {
                found |= 1u << k;
            }
        }
    }
    if (found != (1u << (sizeof needed / sizeof needed[0])) - 1u) {
        return "damaged font (a table is missing)";
    }
    return "";
}
