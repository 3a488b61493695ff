/*
 * Builds small TrueType fonts in memory and takes font files apart again. tablesOf() turns metrics
 * into seven tables, and file() lays out a list of tables behind a directory with checksums and
 * padding. tablesIn() goes the other way, so a test can split a font, change a table and join it
 * again. For damage to a finished file, recordOf() finds a directory entry and the write functions
 * overwrite bytes in place, leaving the stored checksums as they were.
 */
#include "FontBuilder.h"

#include "assets/BigEndian.h"

#include <stdexcept>

namespace font {

namespace {

using bigendian::put16;
using bigendian::put32;

// Where a field of length bytes at `at` starts; a field past the end is the
// test's own mistake, so it throws.
template <typename Buffer> auto fieldAt(Buffer& bytes, size_t at, size_t length) {
    if (!bigendian::within(bytes.size(), at, length)) {
        throw std::out_of_range("a field past the end of the font");
    }
    // A const buffer gives a const pointer and any other a writable one, so reading and writing
    // share one check.
    return bytes.data() + at;
}

// Adds big-endian 32-bit words, wrapping on overflow, with a short last word filled up by zeros:
// 00 00 00 01 02 gives 1 + 0x02000000. The range must lie inside the bytes.
uint32_t sumOf(const Bytes& bytes, size_t from, size_t length) {
    uint32_t sum = 0;
    for (size_t at = 0; at < length; at += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) {
            word = (word << 8) | (at + k < length ? bytes[from + at + k] : 0u);
        }
        sum += word;
    }
    return sum;
}

Bytes head(const Metrics& m) {
    Bytes out;
    put32(out, 0x00010000); // version
    put32(out, 0x00010000); // revision
    // Must stay at offset 8, where checksumOf() and file() look for it.
    put32(out, 0);          // whole-file adjustment, made right by file()
    put32(out, 0x5f0f3cf5); // magic number
    put16(out, 0x000b);     // flags
    put16(out, m.unitsPerEm);
    out.resize(out.size() + 16, 0); // created, modified
    for (int16_t v : {m.xMin, m.yMin, m.xMax, m.yMax}) {
        // The cast keeps the two's complement bits: -200 is stored as 0xff38.
        put16(out, static_cast<uint16_t>(v));
    }
    put16(out, 0); // style
    put16(out, 8); // smallest readable size
    put16(out, 2); // direction hint
    put16(out, 0); // short loca offsets
    put16(out, 0); // glyph data format
    return out;
}

Bytes hhea(const Metrics& m) {
    Bytes out;
    put32(out, 0x00010000);
    for (int16_t v : {m.ascender, m.descender, m.lineGap}) {
        put16(out, static_cast<uint16_t>(v));
    }
    put16(out, m.advanceWidthMax);
    for (int16_t v : {m.xMin, static_cast<int16_t>(0), m.xMax}) {
        put16(out, static_cast<uint16_t>(v)); // side bearings, widest extent
    }
    put16(out, 1); // upright caret
    put16(out, 0);
    put16(out, 0);
    out.resize(out.size() + 8, 0); // reserved
    put16(out, 0);                 // metric data format
    // Tells a reader how many full pairs hmtx() wrote, so both must use the same list.
    put16(out, static_cast<uint16_t>(m.advances.size()));
    return out;
}

Bytes hmtx(const Metrics& m) {
    Bytes out;
    for (uint16_t advance : m.advances) {
        put16(out, advance);
        put16(out, 10); // left side bearing
    }
    // Glyphs beyond the list store only a bearing and share the last advance. Three advances for
    // five glyphs take 3 x 4 + 2 x 2 = 16 bytes.
    for (size_t g = m.advances.size(); g < m.glyphs; ++g) {
        put16(out, 10);
    }
    return out;
}

Bytes maxp(const Metrics& m) {
    Bytes out;
    put32(out, 0x00010000);
    put16(out, m.glyphs);
    // Version 1.0 of this table is 32 bytes long; the limits after the glyph count stay zero.
    out.resize(32, 0);
    return out;
}

// Format 4 with only the closing segment: no character has a glyph.
Bytes cmap() {
    Bytes out;
    put16(out, 0); // version
    put16(out, 1); // one subtable
    put16(out, 3); // Windows
    put16(out, 1); // Unicode BMP
    // The subtable starts after the 4-byte header and this one 8-byte record.
    put32(out, 12);
    put16(out, 4);      // format
    put16(out, 24);     // length
    put16(out, 0);      // language
    put16(out, 2);      // two times the segments
    put16(out, 2);      // search range
    put16(out, 0);      // entry selector
    put16(out, 0);      // range shift
    put16(out, 0xffff); // end code
    put16(out, 0);      // reserved
    put16(out, 0xffff); // start code
    // 0xffff + 1 wraps to 0, the missing glyph.
    put16(out, 1);      // delta
    put16(out, 0);      // range offset
    return out;
}

} // namespace

std::vector<Table> tablesOf(const Metrics& metrics) {
    // Every glyph is empty: the glyph table holds one header with no
    // contours that no glyph points at.
    Bytes glyf;
    // Ten zero bytes: the contour count and four bounds.
    for (int i = 0; i < 5; ++i) {
        put16(glyf, 0);
    }
    // One offset more than there are glyphs, two bytes each to match the short format in head(). A
    // glyph's size is the gap to the next offset, so equal offsets make it empty.
    const Bytes loca(2 * (size_t{metrics.glyphs} + 1), 0);
    // Sorted by tag, as the directory of a font should be; file() keeps the order it is given.
    return {{"cmap", cmap()},        {"glyf", glyf},          {"head", head(metrics)},
            {"hhea", hhea(metrics)}, {"hmtx", hmtx(metrics)}, {"loca", loca},
            {"maxp", maxp(metrics)}};
}

std::vector<Table> tablesIn(const Bytes& file) {
    const size_t count = bigendian::read16(fieldAt(file, 4, 2));
    std::vector<Table> tables;
    for (size_t i = 0; i < count; ++i) {
        // Records of 16 bytes follow the 12-byte header: tag, checksum, offset, length. The
        // checksum is not compared here.
        const size_t record = 12 + 16 * i;
        const size_t offset = read32(file, record + 8);
        const size_t length = read32(file, record + 12);
        if (offset + length > file.size()) {
            throw std::runtime_error("table past the end of the font");
        }
        // Reading the length at the record's end has already shown that the tag lies inside the
        // file.
        tables.push_back({std::string(file.begin() + static_cast<long>(record),
                                      file.begin() + static_cast<long>(record + 4)),
                          Bytes(file.begin() + static_cast<long>(offset),
                                file.begin() + static_cast<long>(offset + length))});
    }
    return tables;
}

uint32_t checksumOf(const Table& table) {
    uint32_t sum = sumOf(table.data, 0, table.data.size());
    // The adjustment counts as zero in the table's own sum, so the result is the same before and
    // after file() fills it in.
    if (table.tag == "head" && table.data.size() >= 12) {
        sum -= sumOf(table.data, 8, 4);
    }
    return sum;
}

Bytes file(const std::vector<Table>& tables) {
    Bytes out;
    put32(out, 0x00010000);
    const uint16_t count = static_cast<uint16_t>(tables.size());
    put16(out, count);
    // The largest power of two not above the count. Seven tables give 4 and log2 2, hence the
    // fields 64, 2 and 48.
    uint16_t power = 1;
    uint16_t log2 = 0;
    while (power * 2 <= count) {
        power = static_cast<uint16_t>(power * 2);
        ++log2;
    }
    put16(out, static_cast<uint16_t>(16 * power));
    put16(out, log2);
    put16(out, static_cast<uint16_t>(16 * count - 16 * power));
    // Table data begins right after the directory, at 12 + 16 x 7 = 124 for seven tables.
    size_t at = out.size() + 16 * tables.size();
    for (const Table& table : tables) {
        if (table.tag.size() != 4) {
            throw std::logic_error("a tag has four characters: " + table.tag);
        }
        out.insert(out.end(), table.tag.begin(), table.tag.end());
        put32(out, checksumOf(table));
        put32(out, static_cast<uint32_t>(at));
        put32(out, static_cast<uint32_t>(table.data.size()));
        // The directory keeps the true length, while the next offset is rounded up to four: 54
        // bytes take 56. The padding in the second loop must match.
        at += (table.data.size() + 3) / 4 * 4;
    }
    size_t headAt = 0;
    for (const Table& table : tables) {
        // Zero can stand for "not found", as the header always comes before the data.
        if (table.tag == "head" && headAt == 0) {
            headAt = out.size();
        }
        out.insert(out.end(), table.data.begin(), table.data.end());
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    if (headAt != 0 && out.size() >= headAt + 12) {
        // The field must be zero while the file is summed; the value then brings the whole sum to
        // 0xb1b0afba.
        write32(out, headAt + 8, 0);
        write32(out, headAt + 8, 0xb1b0afbau - sumOf(out, 0, out.size()));
    }
    return out;
}

size_t recordOf(const Bytes& file, const std::string& tag, int n) {
    const size_t count = bigendian::read16(fieldAt(file, 4, 2));
    for (size_t i = 0; i < count; ++i) {
        const size_t record = 12 + 16 * i;
        // n counts from 0 among records with the same tag and drops only on a match, so n = 1
        // finds the second.
        if (std::string(file.begin() + static_cast<long>(record),
                        file.begin() + static_cast<long>(record + 4)) == tag &&
            n-- == 0) {
            return record;
        }
    }
    throw std::logic_error("no table " + tag + " in the font");
}

uint32_t read32(const Bytes& bytes, size_t at) {
    return bigendian::read32(fieldAt(bytes, at, 4));
}

void write16(Bytes& bytes, size_t at, uint16_t value) {
    bigendian::write16(fieldAt(bytes, at, 2), value);
}

void write32(Bytes& bytes, size_t at, uint32_t value) {
    bigendian::write32(fieldAt(bytes, at, 4), value);
}

} // namespace font
