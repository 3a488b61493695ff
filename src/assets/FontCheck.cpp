#include "assets/FontCheck.h"

#include "assets/BigEndian.h"

#include <algorithm>
#include <cstring>

namespace {

using bigendian::ByteRange;
using bigendian::read16;
using bigendian::read32;
using bigendian::readSigned16;

// The sum of the table's big-endian words, the last one padded with zeros;
// the head table's checksum is taken with its whole-file adjustment as
// zero. The font is opened every frame, so whole words are summed without a
// test each.
uint32_t tableSum(ByteRange table, bool isHead) {
    const uint8_t* bytes = table.data();
    const size_t length = table.size();
    const size_t whole = length / 4;
    uint32_t sum = 0;
    for (size_t i = 0; i < whole; ++i) {
        sum += read32(bytes + 4 * i);
    }
    if (length % 4 != 0) {
        uint8_t last[4] = {0, 0, 0, 0};
        std::memcpy(last, bytes + 4 * whole, length % 4);
        sum += read32(last);
    }
    if (isHead && length >= 12) {
        sum -= read32(bytes + 8);
    }
    return sum;
}

// Far beyond any real glyph, yet at the game's 24 pt a line of text stays a
// few thousand pixels wide at most: a font damaged into a tiny em or huge
// metrics made every frame's text allocate gigabytes.
constexpr long maxEms = 8;

bool withinEms(long value, long unitsPerEm) {
    return value >= -maxEms * unitsPerEm && value <= maxEms * unitsPerEm;
}

// The fixed parts of the two tables the metrics come from.
constexpr size_t headLength = 54;
constexpr size_t hheaLength = 36;

// The em and the metrics text is laid out with: head's units and bounding
// box, hhea's line and widest advance, and every advance in hmtx. A table
// that is missing is empty here and refused as too short.
std::string checkMetrics(ByteRange head, ByteRange hhea, ByteRange hmtx) {
    if (head.size() < headLength) {
        return "damaged font (bad head table)";
    }
    const long unitsPerEm = static_cast<long>(read16(head.data() + 18));
    if (unitsPerEm < 16 || unitsPerEm > 16384) {
        return "damaged font (bad units per em)";
    }
    for (int i = 0; i < 4; ++i) {
        if (!withinEms(readSigned16(head.data() + 36 + 2 * static_cast<size_t>(i)), unitsPerEm)) {
            return "damaged font (glyphs too large)";
        }
    }
    if (hhea.size() < hheaLength) {
        return "damaged font (bad hhea table)";
    }
    // Each of hmtx's entries is an advance and a side bearing, 4 bytes.
    const size_t metrics = read16(hhea.data() + 34);
    if (metrics == 0 || hmtx.size() / 4 < metrics) {
        return "damaged font (bad hmtx table)";
    }
    bool sane = withinEms(readSigned16(hhea.data() + 4), unitsPerEm) &&
                withinEms(readSigned16(hhea.data() + 6), unitsPerEm) &&
                withinEms(readSigned16(hhea.data() + 8), unitsPerEm) &&
                withinEms(static_cast<long>(read16(hhea.data() + 10)), unitsPerEm);
    for (size_t i = 0; i < metrics && sane; ++i) {
        sane = withinEms(static_cast<long>(read16(hmtx.data() + 4 * i)), unitsPerEm);
    }
    return sane ? "" : "damaged font (glyphs too large)";
}

} // namespace

std::string checkFont(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return "empty file";
    }
    const ByteRange file(bytes);
    if (!file.holds(0, 12)) {
        return "not a TrueType font";
    }
    const uint32_t version = read32(file.data());
    if (version != 0x00010000u && version != 0x74727565u /* "true" */) {
        return "not a TrueType font";
    }
    const size_t tables = read16(file.data() + 4);
    if (tables == 0 || !file.holds(12, 16 * tables)) {
        return "damaged font (bad table directory)";
    }
    const char* needed[] = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"};
    constexpr unsigned outlines = 1u << 1 | 1u << 5; // glyf and loca
    unsigned found = 0;
    bool colourBitmaps = false;
    ByteRange head;
    ByteRange hhea;
    ByteRange hmtx;
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* record = file.data() + 12 + 16 * i;
        // A tag is four printable characters; the reasons below name it.
        if (!std::all_of(record, record + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7e; })) {
            return "damaged font (bad table tag)";
        }
        // A table may be empty, and an empty one may start right at the end.
        const std::optional<ByteRange> table = file.part(read32(record + 8), read32(record + 12));
        if (!table) {
            return "damaged font (table beyond the end of the file)";
        }
        const bool isHead = std::memcmp(record, "head", 4) == 0;
        if (tableSum(*table, isHead) != read32(record + 4)) {
            return "damaged font (bad checksum of the " +
                   std::string(reinterpret_cast<const char*>(record), 4) + " table)";
        }
        if (isHead) {
            head = *table;
        } else if (std::memcmp(record, "hhea", 4) == 0) {
            hhea = *table;
        } else if (std::memcmp(record, "hmtx", 4) == 0) {
            hmtx = *table;
        }
        for (unsigned k = 0; k < sizeof needed / sizeof needed[0]; ++k) {
            if (std::memcmp(record, needed[k], 4) == 0) {
                found |= 1u << k;
            }
        }
        colourBitmaps |= std::memcmp(record, "CBDT", 4) == 0 || std::memcmp(record, "sbix", 4) == 0;
    }
    const unsigned all = (1u << (sizeof needed / sizeof needed[0])) - 1u;
    // Such a font is whole, but its glyphs are pictures of a few fixed
    // sizes: the font library cannot draw them at the game's.
    if ((found & outlines) != outlines && (found | outlines) == all && colourBitmaps) {
        return "a colour-bitmap font without outlines, which has nothing to draw text with";
    }
    if (found != all) {
        return "damaged font (a table is missing)";
    }
    return checkMetrics(head, hhea, hmtx);
}
