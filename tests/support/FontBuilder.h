#pragma once

// A small TrueType writer for the tests: the tables of a tiny font from a
// few numbers, and a whole file from any list of tables, with the table
// directory and every checksum right, so a test can break exactly one
// thing. The tables are what the font check reads; no glyph has an outline.

#include <cstdint>
#include <string>
#include <vector>

namespace font {

using Bytes = std::vector<uint8_t>;

struct Table {
    std::string tag; // four characters
    Bytes data;
};

// The numbers the metrics check reads, in font units.
struct Metrics {
    uint16_t unitsPerEm = 1000;
    int16_t xMin = -50;
    int16_t yMin = -200;
    int16_t xMax = 900;
    int16_t yMax = 800;
    int16_t ascender = 800;
    int16_t descender = -200;
    int16_t lineGap = 90;
    uint16_t advanceWidthMax = 700;
    // One entry of hmtx for each; glyphs past them take the last advance.
    std::vector<uint16_t> advances = {500, 600, 700};
    uint16_t glyphs = 4;
};

// cmap, glyf, head, hhea, hmtx, loca and maxp of a font with these metrics,
// in that order, each with its fixed part whole.
std::vector<Table> tablesOf(const Metrics& metrics);

// The tables of a font file, in the order of its directory.
std::vector<Table> tablesIn(const Bytes& file);

// The checksum a table's record holds; head's is taken with its whole-file
// adjustment as zero.
uint32_t checksumOf(const Table& table);

// The file: the header and one record per table, then the tables in the
// same order, each starting at a multiple of 4 bytes, so an empty last
// table starts exactly at the end of the file. head's whole-file adjustment
// is made right.
Bytes file(const std::vector<Table>& tables);

// Where the record of the n-th table with this tag starts in a file.
size_t recordOf(const Bytes& file, const std::string& tag, int n = 0);
uint32_t read32(const Bytes& bytes, size_t at);
void write16(Bytes& bytes, size_t at, uint16_t value);
void write32(Bytes& bytes, size_t at, uint32_t value);

} // namespace font
