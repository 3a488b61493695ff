// Names from outside the game (a file's path, a symbolic link's target) may
// hold any byte. Whatever they hold, each complaint stays one line of ours
// with no control byte in it, and still says what the name was.
#include "BadFiles.h"
#include "ErrorLine.h"
#include "Lines.h"
#include "assets/Assets.h"

#include "Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct Hostile {
    const char* label;
    std::string name;
    std::string shown; // how the line shows it
};

const std::vector<Hostile>& hostileNames() {
    static const std::vector<Hostile> names = {
        {"colour escape and a forged line",
         "nowhere\x1b[31mRED\x1b[0m\nKestrival: cannot load ./res/other.png: forged",
         "nowhere\\x1b[31mRED\\x1b[0m\\nKestrival: cannot load ./res/other.png: forged"},
        {"carriage return over the line", "a\rKestrival: all is well",
         "a\\rKestrival: all is well"},
        {"bell and tab", "ring\a\tbell", "ring\\x07\\tbell"},
        {"delete character", "del\x7f", "del\\x7f"},
        {"only control bytes", "\x01\x02\x1b\x1f", "\\x01\\x02\\x1b\\x1f"},
        {"invalid UTF-8 lead and stray continuation", "bad\xff\x80name", "bad\\xff\\x80name"},
        {"a sequence cut short", "cut\xe2\x82", "cut\\xe2\\x82"},
        {"a lead byte where a continuation belongs", "two\xc3\xc3", "two\\xc3\\xc3"},
        {"an overlong slash", "over\xc0\xaflong", "over\\xc0\\xaflong"},
        {"a surrogate half", "half\xed\xa0\x80", "half\\xed\\xa0\\x80"},
        {"past the last code point", "far\xf4\x90\x80\x80", "far\\xf4\\x90\\x80\\x80"},
        {"a C1 control sequence introducer",
         "c1\xc2\x9b"
         "31m",
         "c1\\xc2\\x9b31m"},
        {"valid UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa6",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa6"},
        // Each bound of what is kept, with the code point on either side.
        {"space and tilde, the printable ends, kept", "a ~z", "a ~z"},
        {"a two-byte overlong with the other lead", "two\xc1\xbf", "two\\xc1\\xbf"},
        {"a three-byte overlong slash", "three\xe0\x80\xaf", "three\\xe0\\x80\\xaf"},
        {"the highest three-byte overlong, U+07FF", "top\xe0\x9f\xbf", "top\\xe0\\x9f\\xbf"},
        {"the lowest three-byte form, U+0800, kept", "low\xe0\xa0\x80", "low\xe0\xa0\x80"},
        {"a four-byte overlong slash", "four\xf0\x80\x80\xaf", "four\\xf0\\x80\\x80\\xaf"},
        {"the highest four-byte overlong, U+FFFF", "top\xf0\x8f\xbf\xbf",
         "top\\xf0\\x8f\\xbf\\xbf"},
        {"the lowest four-byte form, U+10000, kept", "low\xf0\x90\x80\x80", "low\xf0\x90\x80\x80"},
        {"the first C1 control, U+0080", "c1\xc2\x80", "c1\\xc2\\x80"},
        {"the last C1 control, U+009F", "c1\xc2\x9f", "c1\\xc2\\x9f"},
        {"the first after C1, U+00A0, kept", "nb\xc2\xa0sp", "nb\xc2\xa0sp"},
        {"the last before the surrogates, U+D7FF, kept", "ok\xed\x9f\xbf", "ok\xed\x9f\xbf"},
        {"the last surrogate half, U+DFFF", "half\xed\xbf\xbf", "half\\xed\\xbf\\xbf"},
        {"the first after the surrogates, U+E000, kept", "ok\xee\x80\x80", "ok\xee\x80\x80"},
        {"the last code point, U+10FFFF, kept", "end\xf4\x8f\xbf\xbf", "end\xf4\x8f\xbf\xbf"},
        {"a lead byte past the last code point's", "far\xf5\x80\x80\x80",
         "far\\xf5\\x80\\x80\\x80"},
        {"a two-byte lead at the end", "cut\xc3", "cut\\xc3"},
        {"a four-byte sequence cut short", "cut\xf0\x9f\x90", "cut\\xf0\\x9f\\x90"},
        {"a sequence broken by a printable byte", "cut\xe2\x82!", "cut\\xe2\\x82!"},
    };
    return names;
}

bool holdsControlByte(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

TEST(PrintableText, EscapesWhatATerminalWouldObeyAndKeepsValidText) {
    for (const Hostile& row : hostileNames()) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(printableText(row.name), row.shown);
    }
    // A sequence cut short by the end of the text is not read past it, even
    // where the bytes after would complete it.
    const std::string longer = "cut\xe2\x82\x82";
    EXPECT_EQ(printableText(std::string_view(longer).substr(0, 5)), "cut\\xe2\\x82");
    // A NUL in the middle does not cut the text short.
    EXPECT_EQ(printableText(std::string("a\0b", 3)), "a\\x00b");
    EXPECT_EQ(printableText(""), "");
}

// The one line that a load of the path wrote, after checking it is one.
std::string onlyLineOfLoading(Canvas& canvas, const std::string& path) {
    testing::internal::CaptureStderr();
    const bool loaded = loadTexture(canvas.renderer(), path.c_str()) != nullptr;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), '\n');
    const std::vector<std::string> lines = linesOf(errors);
    EXPECT_EQ(lines.size(), 1u) << errors;
    EXPECT_FALSE(holdsControlByte(errors.substr(0, errors.size() - 1))) << errors;
    return lines.empty() ? "" : lines.front();
}

TEST(HostileNames, AMissingFileOfAnyNameGivesOneLine) {
    ScratchDir folder;
    Canvas canvas;
    for (const Hostile& row : hostileNames()) {
        SCOPED_TRACE(row.label);
        const std::string path = (folder.path() / row.name).string() + ".png";
        const std::string line = onlyLineOfLoading(canvas, path);
        // Windows refuses some of these names outright, for another reason.
        const std::string start = "Kestrival: cannot load " + printableText(path) + ": ";
        EXPECT_EQ(line.substr(0, start.size()), start);
        EXPECT_GT(line.size(), start.size()) << "no reason given";
    }
}

#ifndef _WIN32
TEST(HostileNames, ALinkToAnyNameGivesOneLine) {
    ScratchDir folder;
    Canvas canvas;
    int n = 0;
    for (const Hostile& row : hostileNames()) {
        SCOPED_TRACE(row.label);
        // Each its own link, since the loader names a path only once.
        const robust::fs::path link = folder.path() / ("logo-" + std::to_string(n++) + ".png");
        robust::fs::create_symlink(row.name, link);
        const std::string line = onlyLineOfLoading(canvas, link.string());
        EXPECT_EQ(line, "Kestrival: cannot load " + link.string() + ": a symbolic link to " +
                            row.shown + ", which leads to no file");
    }
}
#endif

} // namespace
