// The font check, table by table: the directory's bounds, each table's
// checksum, the tables text needs, and the metrics the font library lays
// text out with. Each damaged font is refused with its reason and one line;
// fonts that are merely unusual, at the edge of every limit, pass.

#include "BadFiles.h"
#include "Canvas.h"
#include "FontBuilder.h"

#include "Renderer.h"
#include "assets/Assets.h"
#include "assets/FontCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace robust;
using font::Metrics;
using font::Table;

namespace {

// The tables of the tiny font after `change`.
Bytes fontWith(const std::function<void(std::vector<Table>&)>& change,
               const Metrics& metrics = Metrics{}) {
    std::vector<Table> tables = font::tablesOf(metrics);
    change(tables);
    return font::file(tables);
}

Bytes fontOf(const Metrics& metrics) {
    return font::file(font::tablesOf(metrics));
}

Table& tableNamed(std::vector<Table>& tables, const std::string& tag) {
    return *std::find_if(tables.begin(), tables.end(),
                         [&](const Table& t) { return t.tag == tag; });
}

// The tiny font with one record's offset and length set; the checksum
// stays that of the table it named.
Bytes withRecord(const std::string& tag, const std::function<uint32_t(const Bytes&)>& offset,
                 const std::function<uint32_t(const Bytes&)>& length) {
    Bytes file = fontOf(Metrics{});
    const size_t record = font::recordOf(file, tag);
    const uint32_t newOffset = offset(file);
    const uint32_t newLength = length(file);
    font::write32(file, record + 8, newOffset);
    font::write32(file, record + 12, newLength);
    return file;
}

// The tiny font with the named table moved to the end of the file, empty.
Bytes fontWithEmptyLast(const std::string& tag) {
    return fontWith([&](std::vector<Table>& t) {
        t.erase(std::find_if(t.begin(), t.end(), [&](const Table& x) { return x.tag == tag; }));
        t.push_back({tag, {}});
    });
}

// Metrics that fit an em of the given size: everything within a few ems.
Metrics smallEm(uint16_t unitsPerEm) {
    Metrics m;
    const int16_t u = static_cast<int16_t>(std::min<int>(unitsPerEm, 4096));
    m.unitsPerEm = unitsPerEm;
    m.xMin = static_cast<int16_t>(-u);
    m.yMin = static_cast<int16_t>(-u);
    m.xMax = u;
    m.yMax = u;
    m.ascender = u;
    m.descender = static_cast<int16_t>(-u / 2);
    m.lineGap = 0;
    m.advanceWidthMax = static_cast<uint16_t>(u);
    m.advances = {static_cast<uint16_t>(u / 2), static_cast<uint16_t>(u)};
    return m;
}

const char* const requiredTags[] = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"};

struct FontCase {
    std::string name;
    std::function<Bytes()> make;
    std::string reason; // a part of the check's reason; empty when the font passes
};

std::vector<FontCase> fontCases() {
    // Eight ems of the tiny font's 1000 units is the most any metric may be.
    constexpr int16_t most = 8000;
    std::vector<FontCase> cases = {
        {"tiny_font", [] { return fontOf(Metrics{}); }, ""},

        // The header: a version the font library reads, and room for it.
        {"tagged_true",
         [] {
             Bytes file = fontOf(Metrics{});
             font::write32(file, 0, 0x74727565u); // "true", as older Mac fonts have it
             return file;
         },
         ""},
        {"tagged_otto",
         [] {
             Bytes file = fontOf(Metrics{});
             font::write32(file, 0, 0x4f54544fu); // "OTTO": outlines of another kind
             return file;
         },
         "not a TrueType font"},
        {"too_short_for_the_header",
         [] {
             Bytes file = fontOf(Metrics{});
             file.resize(11); // version and table count whole, the rest of the header cut
             return file;
         },
         "not a TrueType font"},

        // The directory and where it puts the tables.
        {"empty_table_at_the_end_of_the_file",
         [] { return fontWith([](std::vector<Table>& t) {
                  t.push_back({"post", {}});
              }); }, ""},
        // An empty hhea or hmtx there is a table too short to use.
        {"empty_hhea_at_the_end_of_the_file", [] { return fontWithEmptyLast("hhea"); },
         "bad hhea table"},
        {"empty_hmtx_at_the_end_of_the_file", [] { return fontWithEmptyLast("hmtx"); },
         "bad hmtx table"},
        {"empty_table_between_others",
         [] {
             return fontWith([](std::vector<Table>& t) {
                 t.insert(t.begin() + 2, Table{"fpgm", {}});
             });
         },
         ""},
        {"table_ending_exactly_at_the_end",
         [] {
             return fontWith([](std::vector<Table>& t) { t.push_back({"post", {1, 2, 3, 4}}); });
         },
         ""},
        {"no_tables",
         [] {
             Bytes file = fontOf(Metrics{});
             font::write16(file, 4, 0);
             return file;
         },
         "bad table directory"},
        {"directory_longer_than_the_file",
         [] {
             Bytes file = fontOf(Metrics{});
             file.resize(12 + 16 * 7 - 1);
             return file;
         },
         "bad table directory"},
        {"empty_table_one_past_the_end",
         [] {
             return withRecord(
                 "maxp", [](const Bytes& f) { return static_cast<uint32_t>(f.size() + 1); },
                 [](const Bytes&) { return 0u; });
         },
         "beyond the end of the file"},
        {"table_one_byte_longer_than_the_file",
         [] {
             return withRecord(
                 "maxp",
                 [](const Bytes& f) { return font::read32(f, font::recordOf(f, "maxp") + 8); },
                 [](const Bytes& f) {
                     return static_cast<uint32_t>(f.size() + 1 -
                                                  font::read32(f, font::recordOf(f, "maxp") + 8));
                 });
         },
         "beyond the end of the file"},
        {"table_whose_end_wraps_around",
         [] {
             return withRecord(
                 "maxp", [](const Bytes&) { return 0x100u; },
                 [](const Bytes&) { return 0xffffff80u; });
         },
         "beyond the end of the file"},

        // Tags are named in reasons, which must stay one line.
        {"tag_with_a_line_break",
         [] {
             return fontWith([](std::vector<Table>& t) { t.push_back({"a\r\nb", {1, 2, 3, 4}}); });
         },
         "bad table tag"},
        {"tag_with_the_delete_character",
         [] {
             return fontWith([](std::vector<Table>& t) { t.push_back({"ab\x7f ", {1, 2, 3, 4}}); });
         },
         "bad table tag"},
        {"tag_with_a_tilde",
         [] { return fontWith([](std::vector<Table>& t) {
                  t.push_back({"ab~ ", {}});
              }); }, ""},
        {"tag_with_spaces",
         [] { return fontWith([](std::vector<Table>& t) {
                  t.push_back({"cv  ", {}});
              }); }, ""},

        // Checksums: of every table, head's without its whole-file adjustment.
        {"damaged_head",
         [] {
             Bytes file = fontOf(Metrics{});
             file[font::read32(file, font::recordOf(file, "head") + 8) + 16] ^= 0x04; // flags
             return file;
         },
         "bad checksum of the head table"},
        {"damaged_hmtx",
         [] {
             Bytes file = fontOf(Metrics{});
             file[font::read32(file, font::recordOf(file, "hmtx") + 8) + 3] ^= 0x01;
             return file;
         },
         "bad checksum of the hmtx table"},
        {"head_with_another_whole_file_adjustment",
         [] {
             Bytes file = fontOf(Metrics{});
             file[font::read32(file, font::recordOf(file, "head") + 8) + 9] ^= 0x5a;
             return file;
         },
         ""},

        // The fixed parts of head and hhea.
        {"head_shorter_than_its_fixed_part",
         [] {
             return fontWith([](std::vector<Table>& t) { tableNamed(t, "head").data.resize(53); });
         },
         "bad head table"},
        {"hhea_shorter_than_its_fixed_part",
         [] {
             return fontWith([](std::vector<Table>& t) { tableNamed(t, "hhea").data.resize(35); });
         },
         "bad hhea table"},

        // hmtx against the number of entries hhea gives it.
        {"hmtx_with_no_entries",
         [] {
             return fontWith(
                 [](std::vector<Table>& t) { font::write16(tableNamed(t, "hhea").data, 34, 0); });
         },
         "bad hmtx table"},
        {"hmtx_one_byte_short_of_its_entries",
         [] {
             Metrics m;
             m.glyphs = 3; // no side bearings after the three entries
             return fontWith([](std::vector<Table>& t) { tableNamed(t, "hmtx").data.pop_back(); },
                             m);
         },
         "bad hmtx table"},
        {"more_entries_than_the_last_table_hmtx_holds",
         [] {
             Metrics m;
             m.glyphs = 3;
             return fontWith(
                 [](std::vector<Table>& t) {
                     // hhea claims four entries of 4 bytes; hmtx, last in
                     // the file, holds three.
                     font::write16(tableNamed(t, "hhea").data, 34, 4);
                     const Table hmtx = tableNamed(t, "hmtx");
                     t.erase(std::find_if(t.begin(), t.end(),
                                          [](const Table& x) { return x.tag == "hmtx"; }));
                     t.push_back(hmtx);
                 },
                 m);
         },
         "bad hmtx table"},
        {"hmtx_exactly_as_long_as_its_entries",
         [] {
             Metrics m;
             m.glyphs = 3;
             return fontOf(m);
         },
         ""},

        // Units per em and the metrics, in ems.
        {"units_per_em_0", [] { return fontOf(smallEm(0)); }, "bad units per em"},
        {"units_per_em_15", [] { return fontOf(smallEm(15)); }, "bad units per em"},
        {"units_per_em_16", [] { return fontOf(smallEm(16)); }, ""},
        {"units_per_em_16384", [] { return fontOf(smallEm(16384)); }, ""},
        {"units_per_em_16385", [] { return fontOf(smallEm(16385)); }, "bad units per em"},
        {"every_metric_at_eight_ems",
         [=] {
             Metrics m;
             m.xMin = m.yMin = m.descender = -most;
             m.xMax = m.yMax = m.ascender = m.lineGap = most;
             m.advanceWidthMax = most;
             m.advances = {10, most, most};
             return fontOf(m);
         },
         ""},
    };

    // Each required table left out; and, but for the first, left out with
    // two more records of the tag before it in its place, so that records
    // counted by adding their bits instead of or-ing them would seem whole.
    constexpr size_t required = sizeof requiredTags / sizeof requiredTags[0];
    for (size_t k = 0; k < required; ++k) {
        const std::string tag = requiredTags[k];
        auto without = [tag](std::vector<Table>& t) {
            t.erase(std::find_if(t.begin(), t.end(), [&](const Table& x) { return x.tag == tag; }));
        };
        cases.push_back({"no_" + tag, [=] { return fontWith(without); }, "a table is missing"});
        if (k == 0) {
            continue;
        }
        const std::string before = requiredTags[k - 1];
        cases.push_back({"two_more_" + before + "_in_place_of_" + tag,
                         [=] {
                             return fontWith([&](std::vector<Table>& t) {
                                 const Table copy = tableNamed(t, before);
                                 without(t);
                                 t.push_back(copy);
                                 t.push_back(copy);
                             });
                         },
                         "a table is missing"});
    }

    // A whole colour-bitmap font: its glyphs are pictures in CBDT (indexed
    // by CBLC) or sbix, with no outlines. Without outlines and without
    // bitmaps it is damaged.
    for (const std::vector<std::string>& bitmaps :
         std::vector<std::vector<std::string>>{{"CBDT", "CBLC"}, {"sbix"}, {}}) {
        const std::string name = bitmaps.empty() ? "nothing" : bitmaps.front();
        cases.push_back(
            {name + "_in_place_of_outlines",
             [=] {
                 return fontWith([&](std::vector<Table>& t) {
                     for (const char* outline : {"glyf", "loca"}) {
                         t.erase(std::find_if(t.begin(), t.end(),
                                              [&](const Table& x) { return x.tag == outline; }));
                     }
                     for (const std::string& tag : bitmaps) {
                         t.push_back({tag, {0, 3, 0, 0, 0, 0, 0, 1}});
                     }
                 });
             },
             bitmaps.empty() ? "a table is missing" : "colour-bitmap font without outlines"});
    }

    // Each metric one unit past eight ems.
    const std::vector<std::pair<std::string, std::function<void(Metrics&)>>> pastLimits = {
        {"xMin", [=](Metrics& m) { m.xMin = -most - 1; }},
        {"yMin", [=](Metrics& m) { m.yMin = -most - 1; }},
        {"xMax", [=](Metrics& m) { m.xMax = most + 1; }},
        {"yMax", [=](Metrics& m) { m.yMax = most + 1; }},
        {"ascender", [=](Metrics& m) { m.ascender = most + 1; }},
        {"descender", [=](Metrics& m) { m.descender = -most - 1; }},
        {"line_gap", [=](Metrics& m) { m.lineGap = most + 1; }},
        {"widest_advance", [=](Metrics& m) { m.advanceWidthMax = most + 1; }},
        {"first_advance", [=](Metrics& m) { m.advances.front() = most + 1; }},
        {"last_advance", [=](Metrics& m) { m.advances.back() = most + 1; }},
    };
    for (const auto& [name, change] : pastLimits) {
        cases.push_back({name + "_past_eight_ems",
                         [change = change] {
                             Metrics m;
                             change(m);
                             return fontOf(m);
                         },
                         "glyphs too large"});
    }
    return cases;
}

class FontCheck : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontCheck, RefusesADamagedFontWithItsReasonAndOneLine) {
    const Bytes bytes = GetParam().make();
    const std::string reason = checkFont(bytes);
    if (GetParam().reason.empty()) {
        EXPECT_EQ(reason, "");
        return;
    }
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << "reason: " << reason;

    ScratchDir dir;
    const std::string path = (dir.path() / "bad.ttf").string();
    writeBytes(path, bytes);
    resetAssetWarnings();
    StderrCapture errors;
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(openFont(path.c_str()), nullptr);
    }
    EXPECT_EQ(lines(errors.finish()),
              std::vector<std::string>{"Kestrival: cannot load " + path + ": " + reason});
}

INSTANTIATE_TEST_SUITE_P(EachTableRule, FontCheck, ::testing::ValuesIn(fontCases()),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                             return info.param.name;
                         });

// The game's own font with an empty table added at the very end of the file
// (a legal zero-length table, whose checksum is 0): it loads without a word
// and draws the screens' text as the font does.
TEST(FontCheckOnTheGameFont, AnEmptyLastTableLoadsAndDrawsAsTheFont) {
    const fs::path good = fs::absolute("res") / "font.ttf";
    std::vector<Table> tables = font::tablesIn(readBytes(good));
    tables.push_back({"zzzz", {}});
    const Bytes extended = font::file(tables);
    ASSERT_EQ(font::read32(extended, font::recordOf(extended, "zzzz") + 8), extended.size());

    ScratchDir dir;
    const fs::path path = dir.path() / "font.ttf";
    writeBytes(path, extended);
    Canvas expected;
    Canvas drawn;
    resetAssetWarnings();
    StderrCapture errors;
    for (const auto& [file, canvas] : {std::pair<fs::path, Canvas*>{good, &expected},
                                       std::pair<fs::path, Canvas*>{path, &drawn}}) {
        canvas->clear(0, 0, 0);
        FontPtr font = openFont(file.string().c_str());
        ASSERT_NE(font, nullptr) << file;
        drawText(canvas->renderer(), font.get(), "Score: 1234", 20, 20,
                 SDL_Color{255, 255, 255, 255});
        SDL_RenderFlush(canvas->renderer());
    }
    EXPECT_EQ(errors.finish(), "");
    const SDL_Rect all{0, 0, expected.width(), expected.height()};
    EXPECT_GT(expected.count(all, 255, 255, 255), 0) << "no text drawn";
    int differ = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const SDL_Color a = expected.pixel(x, y);
            const SDL_Color b = drawn.pixel(x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    EXPECT_EQ(differ, 0);
}

} // namespace
