// Every screen of the game with broken asset files: each of the seven files
// alone and all at once, in each way a file can be broken. The game has to
// leave out just what it cannot load, say so once per file, and go on.

#include "BadFiles.h"
#include "Canvas.h"
#include "EachScreen.h"
#include "FrameLoop.h"
#include "FrameWatchdog.h"
#include "InGameStateProbe.h"
#include "PictureTable.h"
#include "PngEncoder.h"

#include "assets/Assets.h"
#include "assets/BigEndian.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"
#include "states/ScreenRegistry.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#ifndef _WIN32
#include "ChangingFiles.h"

#include <unistd.h>
#endif

using namespace robust;

namespace {

// Where the build put the good files; the tests start in the build folder.
const fs::path goodRes = fs::absolute("res");

std::time_t stillClock() {
    return 1000;
}

// Runs the body with the working directory switched to dir.
template <typename Body> void inFolder(const fs::path& dir, Body body) {
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    body();
    fs::current_path(home);
}

// A region of the frame and whether two frames agree on it.
bool sameRegion(const Canvas& a, const Canvas& b, SDL_Rect area) {
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            const SDL_Color p = a.pixel(x, y);
            const SDL_Color q = b.pixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                return false;
            }
        }
    }
    return true;
}

// Whether two frames agree everywhere outside `hole`.
bool sameOutside(const Canvas& a, const Canvas& b, SDL_Rect hole) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const SDL_Point p{x, y};
            if (SDL_PointInRect(&p, &hole)) {
                continue;
            }
            const SDL_Color c = a.pixel(x, y);
            const SDL_Color d = b.pixel(x, y);
            if (c.r != d.r || c.g != d.g || c.b != d.b) {
                return false;
            }
        }
    }
    return true;
}

int area(SDL_Rect r) {
    return r.w * r.h;
}

// Frames of the three screens drawn in a fixed scene, so two runs that load
// the same pictures draw the same pixels.
struct Frames {
    Canvas title;
    Canvas field;
    Canvas ending;
};

// Where the scene puts things, apart from each other.
constexpr SDL_Rect logoRect{235, 100, pictures::logo.width, pictures::logo.height};
constexpr SDL_Rect promptRect{190, 320, 330, 45};
constexpr SDL_Rect circleRect{610, 430, 21, 21};
constexpr SDL_Rect playerRect{300, 200, pictures::player.width, pictures::player.height};
constexpr SDL_Rect heartItemRect{150, 300, pictures::heart.width, pictures::heart.height};
constexpr SDL_Rect damageItemRect{450, 300, pictures::damage.width, pictures::damage.height};
constexpr SDL_Rect opponentRect{520, 150, pictures::opponent.width, pictures::opponent.height};
constexpr SDL_Rect healthBox{0, 0, 105, 40};
constexpr SDL_Rect bareSpot{20, 420, 60, 60}; // nothing but the background
// The score box moves with the digits of the running time, and the text
// changes every tenth of a second: frames are compared around it.
constexpr SDL_Rect scoreArea{570, 0, 130, 40};

// Set while a test watches its frames; each frame is drawn under it.
FrameWatchdog* watchdog = nullptr;

template <typename Body> void watchedFrame(const char* what, Body body) {
    if (watchdog != nullptr) {
        watchdog->frame(what, body);
    } else {
        body();
    }
}

void drawScene(Frames& frames) {
    mouseX = circleRect.x + 10;
    mouseY = circleRect.y + 10;
    randomSkip = 1; // no colour change in this frame
    randomR = randomG = randomB = 255;
    MainMenuState title;
    watchedFrame("title", [&] { title.render(frames.title.renderer(), 100.0); });

    InGameState field;
    InGameStateProbe probe(field);
    probe.player().x = playerRect.x;
    probe.player().y = playerRect.y;
    probe.player().health = 3;
    probe.items() = {Item{heartItemRect.x, heartItemRect.y, Type::HEALTH},
                     Item{damageItemRect.x, damageItemRect.y, Type::DAMAGE}};
    Opponent opponent;
    opponent.x = opponentRect.x;
    opponent.y = opponentRect.y;
    probe.opponents() = {opponent};
    watchedFrame("field", [&] { field.render(frames.field.renderer(), 100.0); });

    score = 123;
    EndingState ending;
    watchedFrame("game over", [&] { ending.render(frames.ending.renderer(), 100.0); });
}

// Walks the road of a game with the loop the program runs: Escape ends it on
// the title screen, and closing the window on every screen; a click starts
// play, a last hit leads to the game-over screen, and Escape ends it there.
void playThrough(SDL_Renderer* renderer) {
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_Event quit{};
    quit.type = SDL_QUIT;

    StateRegistry states = makeScreens();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    {
        FrameLoop loop(states, screenName::title);
        watchedFrame("pass", [&] { loop.runPass(renderer); });
        push(escape);
        watchedFrame("pass", [&] { loop.runPass(renderer); });
        EXPECT_FALSE(loop.isRunning()) << "Escape on the title screen";
    }
    for (const std::string& screen : screenNames()) {
        FrameLoop loop(states, screen);
        watchedFrame("pass", [&] { loop.runPass(renderer); });
        push(quit);
        watchedFrame("pass", [&] { loop.runPass(renderer); });
        EXPECT_FALSE(loop.isRunning()) << "closing the window on " << screen;
    }

    FrameLoop loop(states, screenName::title);
    push(click);
    watchedFrame("pass", [&] { loop.runPass(renderer); });
    ASSERT_EQ(loop.current(), states[screenName::field]);
    watchedFrame("pass", [&] { loop.runPass(renderer); });

    InGameStateProbe probe(*std::static_pointer_cast<InGameState>(states[screenName::field]));
    probe.player().health = 1;
    probe.addOpponentOnPlayer();
    watchedFrame("pass", [&] { loop.runPass(renderer); });
    ASSERT_EQ(loop.current(), states[screenName::gameOver]);
    watchedFrame("pass", [&] { loop.runPass(renderer); });
    push(escape);
    watchedFrame("pass", [&] { loop.runPass(renderer); });
    EXPECT_FALSE(loop.isRunning()) << "Escape on the game-over screen";
}

// The frames of each screen drawn from the good files, and from the good
// files with chosen pictures swapped for invisible ones: what a frame that
// leaves those elements out must look like.
class BadAssets : public ::testing::TestWithParam<std::tuple<std::string, Fault>> {
protected:
    static void SetUpTestSuite() {
        savedClock = readWallClock;
        readWallClock = &stillClock;
    }
    static void TearDownTestSuite() { readWallClock = savedClock; }
#ifndef _WIN32
    void TearDown() override {
        stopChangingFiles();
    }
#endif

    static void copyGoodRes(const fs::path& dir) {
        fs::create_directories(dir / "res");
        for (const std::string& name : assetNames()) {
            fs::copy_file(goodRes / name, dir / "res" / name);
        }
    }

    // The scene drawn from the good files with the named pictures made
    // invisible; the font stays good.
    static std::unique_ptr<Frames> standIn(const std::set<std::string>& hidden) {
        ScratchDir dir;
        copyGoodRes(dir.path());
        for (const std::string& name : hidden) {
            if (!isFont(name)) {
                writeTransparentPng(dir.path() / "res" / name);
            }
        }
        auto frames = std::make_unique<Frames>();
        inFolder(dir.path(), [&] { drawScene(*frames); });
        resetAssetWarnings();
        return frames;
    }

    static inline std::time_t (*savedClock)() = nullptr;
};

TEST(BadFilesFixture, ChecksumIsTheStandardOne) {
    // The check value every CRC-32 implementation is held to.
    const std::string text = "123456789";
    EXPECT_EQ(png::crc(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0xcbf43926u);
}

TEST(BadFilesFixture, HugePictureIsWellFormedUpToItsData) {
    // The header alone is valid, so the decoder takes it at its word: a
    // check that only looked at checksums would pass this file.
    const Bytes png = pngClaiming(100000, 100000);
    SDL_RWops* memory = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    EXPECT_TRUE(IMG_isPNG(memory));
    SDL_RWclose(memory);
    const uint8_t* ihdr = &png[12];
    const uint32_t stored = bigendian::read32(&png[29]);
    EXPECT_EQ(png::crc(ihdr, 17), stored);
}

TEST_P(BadAssets, ScreensLeaveOutOnlyWhatTheyCannotLoad) {
    const auto& [which, fault] = GetParam();
#ifndef _WIN32
    if (fault == Fault::Unreadable && geteuid() == 0) {
        // CTest runs these cases as an unprivileged user (unreadable-files.sh).
        GTEST_SKIP() << "run as root, who may read a file without read permission";
    }
#endif
    std::set<std::string> broken;
    for (const std::string& name : assetNames()) {
        if ((which == "all" || which == name) && faultApplies(fault, name)) {
            broken.insert(name);
        }
    }
    const bool fontBroken = broken.count("font.ttf") != 0;

    const std::unique_ptr<Frames> good = standIn({});
    const std::unique_ptr<Frames> expected = standIn(broken);

    ScratchDir dir;
    copyGoodRes(dir.path());
    for (const std::string& name : broken) {
        breakFile(goodRes, dir.path() / "res", name, fault);
    }

    resetAssetWarnings();
    Frames frames;
    Canvas journey;
    // Started before the capture, so its message goes where the test's do.
    FrameWatchdog dog;
    watchdog = &dog;
    StderrCapture errors;
    inFolder(dir.path(), [&] {
        // Many frames: the complaint is not repeated.
        for (int frame = 0; frame < 10; ++frame) {
            drawScene(frames);
        }
        playThrough(journey.renderer());
    });
    const std::string written = errors.finish();
    watchdog = nullptr;

    // The stand-ins really hide their elements, or the comparisons below
    // would prove nothing.
    const std::map<std::string, std::vector<std::pair<const Canvas*, SDL_Rect>>> drawnAt = {
        {"background.png", {{&good->field, bareSpot}}},
        {"player.png", {{&good->field, playerRect}}},
        {"opponent.png", {{&good->field, opponentRect}}},
        {"heart.png", {{&good->field, heartItemRect}, {&good->field, healthBox}}},
        {"damage.png", {{&good->field, damageItemRect}}},
        {"logo.png", {{&good->title, logoRect}}},
    };
    for (const auto& [name, places] : drawnAt) {
        if (broken.count(name) == 0) {
            continue;
        }
        for (const auto& [canvas, rect] : places) {
            const Canvas& hidden = canvas == &good->field ? expected->field : expected->title;
            EXPECT_FALSE(sameRegion(*canvas, hidden, rect))
                << name << " is not drawn even when good";
        }
    }

    // Title: logo and circle as the stand-in has them; the prompt only
    // without a font, and then the black background in its place.
    if (fontBroken) {
        EXPECT_TRUE(sameOutside(frames.title, expected->title, promptRect));
        EXPECT_EQ(frames.title.count(promptRect, 0, 0, 0), area(promptRect)) << "prompt drawn";
        EXPECT_NE(good->title.count(promptRect, 0, 0, 0), area(promptRect)) << "no prompt at all";
    } else {
        EXPECT_TRUE(sameRegion(frames.title, expected->title, {0, 0, 700, 500}));
    }
    EXPECT_TRUE(frames.title.isColour(circleRect.x + 19, circleRect.y + 10, 255, 255, 255))
        << "the pointer circle is always drawn";

    // Field: everything but the running score as the stand-in has it; the
    // score box is black, with white digits only when the font loads.
    EXPECT_TRUE(sameOutside(frames.field, expected->field, scoreArea));
    EXPECT_GT(frames.field.count(scoreArea, 0, 0, 0), 0) << "score box";
    if (fontBroken) {
        EXPECT_EQ(frames.field.count(scoreArea, 255, 255, 255), 0) << "score drawn without a font";
    } else {
        EXPECT_GT(frames.field.count(scoreArea, 255, 255, 255), 0) << "score missing";
    }
    if (broken.count("background.png") != 0) {
        EXPECT_EQ(frames.field.count(bareSpot, 35, 39, 42), area(bareSpot))
            << "not the clear colour";
    }

    // Game over: the two lines need the font and nothing else.
    if (fontBroken) {
        EXPECT_EQ(frames.ending.count({0, 0, 700, 500}, 0, 0, 0), 700 * 500);
    } else {
        EXPECT_TRUE(sameRegion(frames.ending, good->ending, {0, 0, 700, 500}));
    }

    // One line for each file that failed, however many frames asked for it,
    // and nothing else: no decoder prints its own complaint.
    std::map<std::string, int> complaints;
    for (const std::string& line : lines(written)) {
        const std::string prefix = "Kestrival: cannot load ./res/";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << "unexpected line on stderr: " << line;
        const std::string rest = line.substr(prefix.size());
        const size_t colon = rest.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        EXPECT_FALSE(rest.substr(colon + 2).empty()) << "no reason given: " << line;
        ++complaints[rest.substr(0, colon)];

        // A picture refused for its claimed size must say so, which shows the
        // file got past the checksum test and was judged by its header.
        if (fault == Fault::HugeSize && !isFont(rest.substr(0, colon))) {
            EXPECT_NE(rest.find("too large"), std::string::npos) << line;
        }
        // The deeper faults are each refused for what they are.
        const std::map<Fault, std::string> reasons = {
            {Fault::OneChecksum, "bad chunk checksum"},
            {Fault::DamagedStream, "damaged PNG"},
            {Fault::CutStream, "too little image data"},
            {Fault::RowTooFew, "too little image data"},
            {Fault::BadFilter, "bad row filter"},
            {Fault::IndexPastPalette, "palette index past the palette"},
            {Fault::NoPalette, "without PLTE"},
            {Fault::InterlacedShort, "too little image data"},
            {Fault::SixteenBitShort, "too little image data"},
            {Fault::DamagedTable, "bad checksum of the glyf table"},
            {Fault::TinyEm, "glyphs too large"},
            {Fault::Folder, "not a regular file but a folder"},
            {Fault::NamedPipe, "not a regular file but a named pipe (FIFO)"},
            {Fault::Socket, "not a regular file but a socket"},
            {Fault::DeviceLink,
             "not a regular file but a character device (a symbolic link to /dev/zero)"},
            {Fault::DanglingLink, "a symbolic link to nothing-here, which leads to no file"},
            {Fault::LinkLoop, "symbolic links that go round in a loop"},
            {Fault::Unreadable, "no permission to read it"},
            {Fault::GrowsWhileRead, "it changed while it was read (its size was "},
            {Fault::ShrinksWhileRead, "it changed while it was read (its size was "},
        };
        if (reasons.count(fault) != 0) {
            EXPECT_NE(rest.find(reasons.at(fault)), std::string::npos) << line;
        }
        // The first read of a changing file finds it longer than its size,
        // or shorter by the hundred bytes added.
        const std::string file = rest.substr(0, colon);
        if (fault == Fault::GrowsWhileRead) {
            EXPECT_NE(rest.find(" bytes, reading gave more)"), std::string::npos) << line;
            EXPECT_NE(rest.find("its size was " + std::to_string(fs::file_size(goodRes / file)) +
                                " bytes"),
                      std::string::npos)
                << line;
        }
        if (fault == Fault::ShrinksWhileRead) {
            const uintmax_t good = fs::file_size(goodRes / file);
            EXPECT_NE(rest.find("its size was " + std::to_string(good + 100) +
                                " bytes, reading gave " + std::to_string(good) + ")"),
                      std::string::npos)
                << line;
        }
    }
    for (const std::string& name : broken) {
        EXPECT_EQ(complaints[name], 1) << name;
        complaints.erase(name);
    }
    EXPECT_TRUE(complaints.empty()) << "complaints about good files";
}

std::vector<std::string> whichFiles() {
    std::vector<std::string> names = assetNames();
    names.push_back("all");
    return names;
}

// The ways only a picture can be damaged, tried on an opaque picture drawn
// stretched, a small one with a transparent colour, and all six at once;
// the ways only the font can be.
std::vector<std::tuple<std::string, Fault>> deeperFaults() {
    std::vector<std::tuple<std::string, Fault>> cases;
    for (Fault fault : pictureFaults()) {
        for (const char* which : {"background.png", "player.png", "all"}) {
            cases.emplace_back(which, fault);
        }
    }
    for (Fault fault : fontFaults()) {
        cases.emplace_back("font.ttf", fault);
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<BadAssets::ParamType>& info) {
    std::string name = std::get<0>(info.param) + "_" + faultName(std::get<1>(info.param));
    for (char& c : name) {
        if (c == '.') {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachFileAndAll, BadAssets,
                         ::testing::Combine(::testing::ValuesIn(whichFiles()),
                                            ::testing::ValuesIn(allFaults())),
                         caseName);

INSTANTIATE_TEST_SUITE_P(DeeperFaults, BadAssets, ::testing::ValuesIn(deeperFaults()), caseName);

// Whatever else a path can be than a regular file that holds still, for a
// picture drawn stretched, one with a transparent colour, the font, and all.
std::vector<std::tuple<std::string, Fault>> otherPaths() {
    std::vector<std::tuple<std::string, Fault>> cases;
    for (Fault fault : pathKinds()) {
        for (const char* which : {"background.png", "logo.png", "font.ttf", "all"}) {
            cases.emplace_back(which, fault);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OtherPaths, BadAssets, ::testing::ValuesIn(otherPaths()), caseName);

// Draws every screen once from the folder `good` and `rounds` times from
// `other`, with the wall clock held still; gives what reached stderr.
std::string drawBoth(const fs::path& good, const fs::path& other, int rounds, Frames& expected,
                     Frames& frames) {
    std::time_t (*const savedClock)() = readWallClock;
    readWallClock = &stillClock;
    resetAssetWarnings();
    StderrCapture errors;
    inFolder(good, [&] { drawScene(expected); });
    inFolder(other, [&] {
        for (int round = 0; round < rounds; ++round) {
            drawScene(frames);
        }
    });
    const std::string written = errors.finish();
    readWallClock = savedClock;
    return written;
}

// The same pixels on every screen, but for the field's running score.
void expectSameScreens(const Frames& frames, const Frames& expected) {
    EXPECT_TRUE(sameRegion(frames.title, expected.title, {0, 0, 700, 500}));
    EXPECT_TRUE(sameOutside(frames.field, expected.field, scoreArea));
    EXPECT_TRUE(sameRegion(frames.ending, expected.ending, {0, 0, 700, 500}));
}

// The good pictures written in other ways PNG allows draw every screen just
// as the originals do, with nothing on stderr.
class OtherGoodForms : public ::testing::TestWithParam<GoodForm> {};

TEST_P(OtherGoodForms, DrawAsTheOriginals) {
    ScratchDir good;
    ScratchDir other;
    for (const fs::path& dir : {good.path(), other.path()}) {
        fs::create_directories(dir / "res");
        for (const std::string& name : assetNames()) {
            fs::copy_file(goodRes / name, dir / "res" / name);
        }
    }
    for (const std::string& name : assetNames()) {
        if (!isFont(name)) {
            rewriteFile(goodRes, other.path() / "res", name, GetParam());
            EXPECT_NE(readBytes(other.path() / "res" / name), readBytes(goodRes / name)) << name;
        }
    }
    Frames expected;
    Frames frames;
    EXPECT_EQ(drawBoth(good.path(), other.path(), 5, expected, frames), "");
    expectSameScreens(frames, expected);
}

#ifndef _WIN32
// A packager may link the files in from elsewhere (the font from a shared
// folder, say): links to good files, and links to links, draw every screen
// as the files themselves do, with nothing on stderr.
TEST(LinkedFiles, DrawAsTheOriginals) {
    ScratchDir good;
    ScratchDir linked;
    fs::create_directories(good.path() / "res");
    fs::create_directories(linked.path() / "res");
    fs::create_directories(linked.path() / "elsewhere");
    for (const std::string& name : assetNames()) {
        fs::copy_file(goodRes / name, good.path() / "res" / name);
        fs::copy_file(goodRes / name, linked.path() / "elsewhere" / name);
        const fs::path link = linked.path() / "res" / name;
        if (isFont(name)) {
            // Absolute, through a second link.
            fs::create_symlink(linked.path() / "elsewhere" / name, link.string() + ".real");
            fs::create_symlink(name + ".real", link);
        } else {
            fs::create_symlink(fs::path("..") / "elsewhere" / name, link);
        }
    }
    Frames expected;
    Frames frames;
    EXPECT_EQ(drawBoth(good.path(), linked.path(), 1, expected, frames), "");
    EXPECT_NE(expected.ending.count({0, 0, 700, 500}, 0, 0, 0), 700 * 500) << "nothing drawn";
    expectSameScreens(frames, expected);
}
#endif

INSTANTIATE_TEST_SUITE_P(EachForm, OtherGoodForms, ::testing::ValuesIn(allGoodForms()),
                         [](const ::testing::TestParamInfo<GoodForm>& info) {
                             return std::string(goodFormName(info.param));
                         });

} // namespace
