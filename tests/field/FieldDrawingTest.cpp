/*
 * Renders the field through InGameState and compares the frame, pixel by pixel, with a reference
 * painted by hand on a second Canvas. A reference is a list of Layers, bottom first, which
 * operator+ joins, compose paints and differences checks. The score follows SDL's clock, so
 * differences skips its corner, and separate tests check the score box, using a frame only when
 * clock readings before and after it pin the score down. Several tests first prove that the
 * pictures they compare can differ. The last fixtures change the working directory, so that res/
 * paths find an altered set of pictures.
 */
#include "Canvas.h"
#include "FieldFixture.h"
#include "PictureTable.h"
#include "PngEncoder.h"
#include "Renderer.h"
#include "assets/Assets.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A picture or a black fill, to build by hand the frame the field should
// draw, straight from SDL and the generated pictures.
struct Layer {
    const char* path; // null for a black fill
    SDL_Rect where;
};

Layer picture(const char* path, int x, int y, int w, int h) {
    return {path, {x, y, w, h}};
}
// A picture of res/ at the size the game draws it.
Layer picture(const Picture& shown, int x, int y) {
    return picture(shown.path, x, y, shown.width, shown.height);
}

// The pick-ups' drawn size.
constexpr int item = pictures::heart.width;
Layer black(int x, int y, int w, int h) {
    return {nullptr, {x, y, w, h}};
}

// Paints the layers in list order, so a later one covers an earlier one. The clear colour is the
// dark grey the field itself shows where no background covers it. A failed ASSERT_NE leaves only
// this function, not the test that called it, so the reference then stays half painted.
void compose(Canvas& canvas, const std::vector<Layer>& layers) {
    canvas.clear(35, 39, 42);
    for (const Layer& layer : layers) {
        if (layer.path == nullptr) {
            SDL_SetRenderDrawColor(canvas.renderer(), 0, 0, 0, 255);
            SDL_RenderFillRect(canvas.renderer(), &layer.where);
            continue;
        }
        // Loaded anew on each call, so the reference uses whatever res/ holds in the current
        // directory at that moment.
        SDL_Texture* texture = IMG_LoadTexture(canvas.renderer(), layer.path);
        ASSERT_NE(texture, nullptr) << IMG_GetError();
        SDL_RenderCopy(canvas.renderer(), texture, nullptr, &layer.where);
        SDL_DestroyTexture(texture);
    }
}

// Takes the left list by value, so joining onto the shared background list leaves that list
// unchanged. Reading a sum from left to right gives the drawing order from bottom to top.
std::vector<Layer> operator+(std::vector<Layer> a, const std::vector<Layer>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Layer> background{picture(pictures::background, 0, 0)};

Layer playerAt(int x, int y) {
    return picture(pictures::player, x, y);
}
Layer opponentAt(int x, int y) {
    return picture(pictures::opponent, x, y);
}

// The health box with one heart per point of health (the score box is left
// out: its text changes with the clock).
std::vector<Layer> healthBox(unsigned health) {
    // Hearts stand 30 pixels apart starting at x 10, so a health of 3 puts them at x 10, 40 and
    // 70. A health of 0 leaves just the black box.
    std::vector<Layer> layers{black(0, 0, 105, 40)};
    for (unsigned i = 0; i < health; ++i) {
        layers.push_back(picture(pictures::heart, 30 * static_cast<int>(i) + 10, 10));
    }
    return layers;
}

// The top right corner holds the running score, which no reference can
// predict; comparisons leave it out, and the score box has its own test.
bool inScoreCorner(int x, int y) {
    // 570 is the leftmost start of the score box, reached at five digits, so this corner covers
    // the box at every score.
    return x >= 570 && y < 40;
}

// Counts pixels whose red, green or blue differ; alpha is not compared. A result of 0 says nothing
// about the score corner, even when the area includes it.
int differences(const Canvas& a, const Canvas& b, SDL_Rect area = {0, 0, 700, 500}) {
    int n = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (inScoreCorner(x, y)) continue;
            const SDL_Color p = a.pixel(x, y);
            const SDL_Color q = b.pixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) ++n;
        }
    }
    return n;
}

// True only on the one-pixel border that lies within the rectangle. The far edges are at x + w - 1
// and y + h - 1, so a rectangle 40 wide from x 220 has its right border at x 259.
bool onOutline(const SDL_Rect& r, int x, int y) {
    const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    const bool border = x == r.x || x == r.x + r.w - 1 || y == r.y || y == r.y + r.h - 1;
    return inside && border;
}

class FieldDrawing : public FieldTest {
protected:
    // Tests call this repeatedly on the same canvas, so whatever the last frame left there has to
    // be painted over by the next.
    void draw() { state.render(frame.renderer(), 16.0); }

    Canvas frame;
    Canvas expected;
};

TEST_F(FieldDrawing, AnEmptyFieldShowsBackgroundPlayerAndHud) {
    draw();
    compose(expected, background + std::vector<Layer>{playerAt(40, 40)} + healthBox(3));
    EXPECT_EQ(differences(frame, expected), 0);

    // The player really shows: without it the frame would differ.
    Canvas withoutPlayer;
    compose(withoutPlayer, background + healthBox(3));
    EXPECT_GT(differences(frame, withoutPlayer,
                          {40, 40, pictures::player.width, pictures::player.height}),
              0);
}

TEST_F(FieldDrawing, OneHeartInTheHealthBoxPerPointOfHealth) {
    Canvas blackBox;
    compose(blackBox, {black(0, 0, 105, 40)});
    // Going down from 3 on one canvas also shows that a lost heart disappears instead of staying
    // from the frame before.
    for (unsigned health : {3u, 2u, 1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "health " << health);
        probe.player().health = health;
        draw();
        for (int i = 0; i < 3; ++i) {
            const SDL_Rect slot{30 * i + 10, 10, item, item};
            // Any pixel that is not black counts as a heart. At health 2 the slots at x 10 and 40
            // must have one and the slot at x 70 must be plain black.
            const bool drawn = differences(frame, blackBox, slot) > 0;
            EXPECT_EQ(drawn, i < static_cast<int>(health)) << "heart slot at x " << slot.x;
        }
        // This reference has no background, so the comparison is limited to the box's own 105 by
        // 40 pixels.
        compose(expected, healthBox(health));
        EXPECT_EQ(differences(frame, expected, {0, 0, 105, 40}), 0);
    }
}

TEST(ScoreMargin, MovesLeftAsTheScoreGainsDigits) {
    struct Band {
        int32_t score;
        int32_t marginL;
    };
    // Both ends of each band are tested, up to the largest int32_t. The box starts at x 570 plus
    // the margin, so the margins 90, 70, 50, 20 and 0 put it at 660, 640, 620, 590 and 570.
    const Band bands[] = {{0, 90},   {9, 90},    {10, 70},   {99, 70},   {100, 50},
                          {999, 50}, {1000, 20}, {9999, 20}, {10000, 0}, {2147483647, 0}};
    for (const Band& b : bands) {
        SCOPED_TRACE(testing::Message() << "score " << b.score);
        EXPECT_EQ(scoreMargin(b.score), b.marginL);
    }
}

TEST_F(FieldDrawing, ScoreBoxStartsWhereTheScoresBandPutsIt) {
    // The running score counts from SDL's start; these are its first two
    // bands, 0 to 9 and 10 to 99, with boxes from x 660 and x 640.
    Canvas plain;
    compose(plain, background);
    struct Band {
        Uint32 fromTicks, toTicks; // SDL's clock while the score is in the band
        int left;
    };
    // Both bands can be skipped on a slow machine; the count keeps the test from passing without
    // having checked one.
    int bandsChecked = 0;
    for (const Band& band : {Band{0, 999, 660}, Band{1000, 9999, 640}}) {
        SCOPED_TRACE(testing::Message() << "box from x " << band.left);
        if (SDL_GetTicks() > band.toTicks) {
            continue; // a slow start has passed this band already
        }
        while (SDL_GetTicks() < band.fromTicks) {
            SDL_Delay(20);
        }
        // The score is read somewhere between the two clock readings. With the first at or after
        // the band's start and the second not past its end, the score must lie in the band,
        // whichever moment the draw used.
        const Uint32 before = SDL_GetTicks();
        draw();
        const Uint32 after = SDL_GetTicks();
        if (after > band.toTicks) {
            continue; // the band ended while drawing
        }
        ASSERT_GE(before, band.fromTicks);
        ++bandsChecked;

        int boxColumn = 0;
        int leftOfBox = 0;
        int backgroundNotBlack = 0;
        // Checks two neighbouring columns over the box's 40 rows: the first column of the box must
        // be black, and the one just left of it must still show the background. Together they fix
        // the left edge to the pixel.
        for (int y = 0; y < 40; ++y) {
            boxColumn += frame.isColour(band.left, y, 0, 0, 0) ? 1 : 0;
            const SDL_Color shown = frame.pixel(band.left - 1, y);
            const SDL_Color field = plain.pixel(band.left - 1, y);
            leftOfBox += shown.r == field.r && shown.g == field.g && shown.b == field.b ? 1 : 0;
            // If the background were black in that column, a box starting too far left would go
            // unnoticed.
            backgroundNotBlack += plain.isColour(band.left - 1, y, 0, 0, 0) ? 0 : 1;
        }
        ASSERT_GT(backgroundNotBlack, 0) << "the background must show where the box is not";
        EXPECT_EQ(boxColumn, 40);
        EXPECT_EQ(leftOfBox, 40);
        // The box reaches to the window's right edge and down to y 39 only.
        EXPECT_TRUE(frame.isColour(699, 0, 0, 0, 0));
        // The pixel just below the box's left edge must be black only if the bare background is
        // black there as well.
        EXPECT_EQ(frame.count({band.left, 40, 1, 1}, 0, 0, 0),
                  plain.count({band.left, 40, 1, 1}, 0, 0, 0));
    }
    EXPECT_GT(bandsChecked, 0) << "no band could be drawn within its time";
}

// The score box as a whole, text and all: black from x 570 plus the band's
// margin, the score in white 10 pixels in and 10 down, cut off at the
// window's right edge. Drawn again by hand with the text primitive.
TEST_F(FieldDrawing, ScoreTextStandsTenPixelsIntoItsBox) {
    // Indexed by the number of digits. The 0 at the front only fills the place for no digits,
    // which a printed number never has.
    const int boxLeftByDigits[] = {0, 660, 640, 620, 590, 570};
    for (int tries = 0; tries < 20; ++tries) {
        const Uint32 before = SDL_GetTicks();
        draw();
        const Uint32 after = SDL_GetTicks();
        // The score is the clock divided by 100. Readings of 1234 and 1290 both give 12, so the
        // frame must show 12; readings of 1299 and 1301 give 12 and 13, so the frame could show
        // either and is drawn again.
        if (before / 100 != after / 100) {
            continue; // the score changed while the frame was drawn
        }
        const std::string score = std::to_string(before / 100);
        // Keeps the index into the table above within its six entries.
        ASSERT_LE(score.size(), 5u);
        const int left = boxLeftByDigits[score.size()];
        compose(expected, background + std::vector<Layer>{black(left, 0, 120, 40)});
        const FontPtr font = openFont(fontPath);
        ASSERT_NE(font, nullptr);
        drawText(expected.renderer(), font.get(), score, left + 10, 10,
                 SDL_Color{255, 255, 255, 255});

        // Reaches one column left of the box and one row below it, so a box that is too large is
        // caught as well as one that is too small.
        const SDL_Rect corner{left - 1, 0, 700 - (left - 1), 41};
        ASSERT_GT(expected.count(corner, 255, 255, 255), 0) << "the score has ink";
        int wrong = 0;
        // The pixels are compared here directly because differences would skip this corner and
        // report 0.
        for (int y = corner.y; y < corner.y + corner.h; ++y) {
            for (int x = corner.x; x < corner.x + corner.w; ++x) {
                const SDL_Color got = frame.pixel(x, y);
                const SDL_Color want = expected.pixel(x, y);
                wrong += got.r == want.r && got.g == want.g && got.b == want.b ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << "score " << score << " in a box from x " << left;
        return;
    }
    GTEST_SKIP() << "the score changed while each of 20 frames was drawn";
}

TEST_F(FieldDrawing, HitboxOutlinesOnlyWithHAndExactlyOnTheHitboxes) {
    probe.player().x = 200;
    probe.player().y = 200;
    probe.opponents() = {opponentHeadingOff(500, 100)};
    probe.items() = {Item{400, 300, Type::HEALTH}};
    // The player's hitbox starts 20 pixels right of and below its corner and is smaller than its
    // picture, while those of the opponent and the item are as large as their pictures.
    const SDL_Rect outlines[] = {{220, 220, 40, 56},
                                 {500, 100, pictures::opponent.width, pictures::opponent.height},
                                 {400, 300, item, item}};

    draw();
    compose(expected, background +
                          std::vector<Layer>{picture(pictures::heart, 400, 300), playerAt(200, 200),
                                             opponentAt(500, 100)} +
                          healthBox(3));
    EXPECT_EQ(differences(frame, expected), 0) << "no outline while they are off";
    for (const SDL_Rect& r : outlines) {
        // The border of a w by h rectangle has 2w + 2h - 4 pixels, as each corner belongs to two
        // sides: 188 for the player's 40 by 56. With fewer red pixels than that in the whole
        // rectangle, the art cannot pass for a full outline.
        EXPECT_LT(frame.count(r, 255, 0, 0), 2 * r.w + 2 * r.h - 4)
            << "the art alone must not already outline (" << r.x << ", " << r.y << ")";
    }

    // Drawn on a second canvas so that the frame without outlines stays available for comparison.
    probe.showHitboxes() = true;
    Canvas outlined;
    state.render(outlined.renderer(), 16.0);
    int wrongOutline = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 700; ++x) {
            if (inScoreCorner(x, y)) continue;
            bool outline = false;
            for (const SDL_Rect& r : outlines) {
                outline = outline || onOutline(r, x, y);
            }
            if (outline) {
                wrongOutline += outlined.isColour(x, y, 255, 0, 0) ? 0 : 1;
            } else {
                // Away from the outlines the frame must equal the one drawn before, which also
                // rules out filled rectangles.
                const SDL_Color a = outlined.pixel(x, y);
                const SDL_Color b = frame.pixel(x, y);
                changedElsewhere += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(wrongOutline, 0) << "every pixel of each outline is red";
    EXPECT_EQ(changedElsewhere, 0) << "nothing but the outlines changes";
}

TEST_F(FieldDrawing, LaterLayersCoverEarlierOnes) {
    struct Case {
        const char* label;
        Player player;
        std::vector<Opponent> opponents;
        std::vector<Item> items;
        std::vector<Layer> rightOrder;
        std::vector<Layer> wrongOrder;
        SDL_Rect where; // where the order shows
    };
    auto opponent = opponentHeadingOff;
    auto player = [](int x, int y) {
        Player p;
        p.x = x;
        p.y = y;
        return p;
    };
    // Each case gives the layers in the right order and with the covering one moved below. The
    // last member is where the two overlap: an 80 by 96 player at (300, 200) reaches x 379 and y
    // 295, so from (330, 220) on the overlap is 50 by 76.
    const Case cases[] = {
        {"an opponent covers the player",
         player(300, 200),
         {opponent(330, 220)},
         {},
         background + std::vector<Layer>{playerAt(300, 200), opponentAt(330, 220)} + healthBox(3),
         background + std::vector<Layer>{opponentAt(330, 220), playerAt(300, 200)} + healthBox(3),
         {330, 220, 50, 76}},
        {"the player covers an item",
         player(300, 200),
         {},
         {Item{330, 250, Type::DAMAGE}},
         background + std::vector<Layer>{picture(pictures::damage, 330, 250), playerAt(300, 200)} +
             healthBox(3),
         background + std::vector<Layer>{playerAt(300, 200), picture(pictures::damage, 330, 250)} +
             healthBox(3),
         {330, 250, item, item}},
        {"the health box covers an opponent",
         player(300, 200),
         {opponent(0, 0)},
         {},
         background + std::vector<Layer>{playerAt(300, 200), opponentAt(0, 0)} + healthBox(3),
         background + healthBox(3) + std::vector<Layer>{playerAt(300, 200), opponentAt(0, 0)},
         {0, 0, 105, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new state for each case, so no opponents or items carry over from the one before.
        InGameState field;
        InGameStateProbe p(field);
        p.player() = c.player;
        p.opponents() = c.opponents;
        p.items() = c.items;
        field.render(frame.renderer(), 16.0);

        compose(expected, c.rightOrder);
        Canvas wrong;
        compose(wrong, c.wrongOrder);
        // Where the art is see-through both orders look alike, so the two references must first
        // differ in the overlap; otherwise a match would say nothing about order.
        ASSERT_GT(differences(expected, wrong, c.where), 0) << "the art must overlap there";
        EXPECT_EQ(differences(frame, expected), 0);
    }
}

TEST_F(FieldDrawing, EachItemKindHasItsOwnPicture) {
    struct Case {
        Type type;
        const char* path;
    };
    Canvas heart;
    Canvas damage;
    compose(heart, background + std::vector<Layer>{picture(pictures::heart, 300, 300)});
    compose(damage, background + std::vector<Layer>{picture(pictures::damage, 300, 300)});
    // Were the pictures alike, swapping the two kinds would go unnoticed below.
    ASSERT_GT(differences(heart, damage, {300, 300, item, item}), 0)
        << "the two pictures must differ";

    for (const Case& c :
         {Case{Type::HEALTH, pictures::heart.path}, Case{Type::DAMAGE, pictures::damage.path}}) {
        SCOPED_TRACE(c.path);
        probe.items() = {Item{300, 300, c.type}};
        draw();
        compose(expected,
                background +
                    std::vector<Layer>{picture(c.path, 300, 300, item, item), playerAt(40, 40)} +
                    healthBox(3));
        EXPECT_EQ(differences(frame, expected), 0);
    }
}

// Runs in a folder of its own whose res/ has every file but the background.
class FieldWithoutBackground : public FieldDrawing {
protected:
    void SetUp() override {
        FieldDrawing::SetUp();
        namespace fs = std::filesystem;
        // Kept so that TearDown can go back; the res/ files are copied from here too.
        original = fs::current_path();
        // A writable array, because mkdtemp replaces the X's in place with the name it made.
        char pattern[] = "/tmp/kestrival-nobg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directory(folder / "res");
        for (const fs::directory_entry& entry : fs::directory_iterator(original / "res")) {
            if (entry.path().filename() != "background.png") {
                fs::copy_file(entry.path(), folder / "res" / entry.path().filename());
            }
        }
        // Done before the test draws, so that relative res/ paths lead into the copy.
        fs::current_path(folder);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so the process does not stay in a directory that
        // is gone and later tests find res/ again.
        std::filesystem::current_path(original);
        std::filesystem::remove_all(folder);
        FieldDrawing::TearDown();
    }

    std::filesystem::path original;
    std::filesystem::path folder;
};

TEST_F(FieldWithoutBackground, FieldIsDarkGreyBehindTheSprites) {
    draw();
    // With no background layer, the reference shows the grey that compose clears to.
    compose(expected, std::vector<Layer>{playerAt(40, 40)} + healthBox(3));
    EXPECT_EQ(differences(frame, expected), 0);
    // These two areas avoid everything drawn on top. The first lies below the player, which ends
    // at y 135; the second starts right of it at x 120, below the two boxes, and stops at x 570.
    EXPECT_EQ(frame.count({0, 140, 700, 360}, 35, 39, 42), 700 * 360);
    EXPECT_EQ(frame.count({120, 40, 450, 100}, 35, 39, 42), 450 * 100);
}

// The same folder with a background of its own that lets the clear show
// through its left half: the clear under the background must stay.
class FieldWithSeeThroughBackground : public FieldWithoutBackground {
protected:
    void SetUp() override {
        FieldWithoutBackground::SetUp();
        png::Picture picture;
        picture.width = 70;
        picture.height = 50;
        // Colour type 6 in PNG is red, green, blue and alpha, hence four samples for each pixel.
        picture.colourType = 6;
        for (uint32_t y = 0; y < picture.height; ++y) {
            for (uint32_t x = 0; x < picture.width; ++x) {
                // The see-through half carries the same green as the solid half, so a draw that
                // ignored alpha would show green there instead of grey. Stretched from 70 to 700
                // pixels wide, the edge at column 35 falls on x 350.
                const uint16_t alpha = x < 35 ? 0 : 255;
                picture.samples.insert(picture.samples.end(), {90, 140, 60, alpha});
            }
        }
        const png::Bytes file = png::encode(picture);
        // The base SetUp has already moved into the temporary folder, so this does not touch the
        // real res/. The stream closes when SetUp returns, so the file is complete before the test
        // draws.
        std::ofstream out("res/background.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    }
};

TEST_F(FieldWithSeeThroughBackground, TheClearShowsWhereTheBackgroundLetsItThrough) {
    draw();
    compose(expected, std::vector<Layer>{picture(pictures::background, 0, 0), playerAt(40, 40)} +
                          healthBox(3));
    EXPECT_EQ(differences(frame, expected), 0);
    // The reference loads the same file, so these counts check the colours against fixed values as
    // well: grey left of x 350 and green from there on, both below the player.
    EXPECT_EQ(frame.count({0, 140, 350, 360}, 35, 39, 42), 350 * 360);
    EXPECT_EQ(frame.count({350, 140, 350, 360}, 90, 140, 60), 350 * 360);
}

} // namespace
