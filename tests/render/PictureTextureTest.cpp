// A picture made into its texture at the size it is drawn at must draw
// exactly as its texture at its own size does, copied scaled; the texture's
// format and blending follow the picture's alpha.
#include "assets/PictureTexture.h"
#include "Canvas.h"
#include "PictureTable.h"
#include "PngEncoder.h"
#include "assets/PngDecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Six colours, none of them the canvas's.
const png::Bytes sixColours = {200, 10,  10, 10, 200, 10,  10, 10, 200,
                               250, 250, 0,  0,  250, 250, 90, 60, 30};

// A palette picture whose indices change from pixel to pixel and row to row,
// so every one of the filters (they go round from row to row) changes bytes.
png::Picture palettePicture(uint32_t w, uint32_t h, png::Bytes transparency = {}) {
    png::Picture picture;
    picture.width = w;
    picture.height = h;
    picture.colourType = 3;
    picture.depth = 8;
    picture.palette = sixColours;
    picture.transparency = std::move(transparency);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            picture.samples.push_back(static_cast<uint16_t>((x * 3 + y * 5 + x * y) % 6));
        }
    }
    return picture;
}

// Every pixel of a canvas after the texture is drawn on a grey ground, once
// at w x h and once stretched to twice that, as the screens draw pictures.
std::vector<uint32_t> drawn(Canvas& canvas, SDL_Texture* texture, int w, int h) {
    canvas.clear(120, 120, 120);
    const SDL_Rect once{1, 1, w, h};
    const SDL_Rect twice{w + 3, 2, 2 * w, 2 * h};
    SDL_RenderCopy(canvas.renderer(), texture, nullptr, &once);
    SDL_RenderCopy(canvas.renderer(), texture, nullptr, &twice);
    SDL_RenderFlush(canvas.renderer());
    std::vector<uint32_t> pixels;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const SDL_Color c = canvas.pixel(x, y);
            pixels.push_back((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
        }
    }
    return pixels;
}

SDL_BlendMode blendOf(SDL_Texture* texture) {
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    SDL_GetTextureBlendMode(texture, &blend);
    return blend;
}

// The picture decoded, then made into a texture at its own size and at the
// size it is drawn at.
struct Both {
    TexturePtr direct;
    TexturePtr decoded;
};

Both loadBothWays(Canvas& canvas, const png::Bytes& file, int drawW = 0, int drawH = 0) {
    DecodedPng picture;
    const std::string problem = decodePng(file, picture);
    EXPECT_EQ(problem, "");
    Both both;
    both.direct = pictureTexture(canvas.renderer(), picture, drawW, drawH);
    both.decoded = pictureTexture(canvas.renderer(), picture);
    EXPECT_NE(both.decoded, nullptr) << SDL_GetError();
    return both;
}

// Both textures drawn at w x h (the picture's own size when 0) give the
// same pixels; the direct one is made at madeW x madeH.
void expectSameDrawing(Canvas& canvas, const Both& both, bool keyed, int w = 0, int h = 0,
                       int madeW = 0, int madeH = 0) {
    ASSERT_NE(both.direct, nullptr);
    ASSERT_NE(both.decoded, nullptr);
    int pictureW = 0;
    int pictureH = 0;
    SDL_QueryTexture(both.decoded.get(), nullptr, nullptr, &pictureW, &pictureH);
    w = w > 0 ? w : pictureW;
    h = h > 0 ? h : pictureH;
    Uint32 format = 0;
    int directW = 0;
    int directH = 0;
    SDL_QueryTexture(both.direct.get(), &format, nullptr, &directW, &directH);
    EXPECT_EQ(format, keyed ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
    EXPECT_EQ(directW, madeW > 0 ? madeW : pictureW);
    EXPECT_EQ(directH, madeH > 0 ? madeH : pictureH);
    EXPECT_EQ(blendOf(both.direct.get()), keyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const std::vector<uint32_t> direct = drawn(canvas, both.direct.get(), w, h);
    const std::vector<uint32_t> decoded = drawn(canvas, both.decoded.get(), w, h);
    ASSERT_EQ(direct.size(), decoded.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        ASSERT_EQ(direct[i], decoded[i])
            << "first difference at x " << i % canvas.width() << ", y " << i / canvas.width();
    }
}

struct DirectCase {
    const char* label;
    png::Picture picture;
    bool keyed;
};

TEST(PictureTextureTest, OpaqueOnlyWhenEveryPixelIs) {
    png::Picture rgba;
    rgba.width = 2;
    rgba.height = 1;
    rgba.colourType = 6;
    rgba.samples = {1, 2, 3, 255, 4, 5, 6, 254};
    const std::vector<DirectCase> cases = {
        {"opaque, no tRNS", palettePicture(9, 7), false},
        {"tRNS with every entry opaque", palettePicture(9, 7, {255, 255, 255}), false},
        {"the first entry transparent", palettePicture(9, 7, {0}), true},
        {"a partly transparent entry", palettePicture(9, 7, {255, 128}), true},
        {"one pixel of alpha 254", rgba, true},
    };
    for (const DirectCase& c : cases) {
        SCOPED_TRACE(c.label);
        Canvas canvas(40, 20);
        const Both both = loadBothWays(canvas, png::encode(c.picture));
        expectSameDrawing(canvas, both, c.keyed);
    }
}

struct DrawSizeCase {
    const char* label;
    png::Picture picture;
    bool keyed;
    int drawW, drawH; // where the screen draws it
    int madeW, madeH; // the texture's size
};

TEST(PictureTextureTest, MadeAtTheDrawnSizeOnlyForWholePowersOfTwo) {
    const std::vector<DrawSizeCase> cases = {
        {"twice, opaque", palettePicture(6, 5), false, 12, 10, 12, 10},
        {"four times, keyed", palettePicture(5, 6, {255, 0}), true, 20, 24, 20, 24},
        {"twice across, four times down", palettePicture(5, 3, {0}), true, 10, 12, 10, 12},
        {"twice across only", palettePicture(5, 3, {0}), true, 10, 3, 10, 3},
        {"three times: left to the copy", palettePicture(5, 4, {0}), true, 15, 12, 5, 4},
        {"not a whole multiple", palettePicture(5, 4), false, 11, 8, 5, 8},
        {"smaller than the picture", palettePicture(8, 8), false, 4, 4, 8, 8},
        {"past the size kept for blocks", palettePicture(130, 130, {0}), true, 260, 260, 130, 130},
    };
    for (const DrawSizeCase& c : cases) {
        SCOPED_TRACE(c.label);
        Canvas canvas(3 * c.drawW + 6, 2 * c.drawH + 4);
        const Both both = loadBothWays(canvas, png::encode(c.picture), c.drawW, c.drawH);
        expectSameDrawing(canvas, both, c.keyed, c.drawW, c.drawH, c.madeW, c.madeH);
    }
}

TEST(PictureTextureTest, MakesNothingOfPixelsThatDoNotFitTheSize) {
    DecodedPng whole;
    ASSERT_EQ(decodePng(png::encode(palettePicture(9, 7)), whole), "");
    Canvas canvas(40, 20);
    ASSERT_NE(pictureTexture(canvas.renderer(), whole), nullptr);
    DecodedPng pixelShort = whole;
    pixelShort.pixels.pop_back();
    DecodedPng taller = whole;
    ++taller.height;
    DecodedPng none = whole;
    none.pixels.clear();
    const std::vector<std::pair<const char*, DecodedPng>> cases = {
        {"a pixel short", pixelShort},
        {"a row taller", taller},
        {"no pixels", none},
    };
    for (const auto& [label, picture] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(pictureTexture(canvas.renderer(), picture), nullptr);
    }
}

struct GamePicture {
    const Picture& shown; // where it lies, the size the screens draw it at
    int madeW, madeH;     // the texture's size
};

TEST(PictureTextureTest, EveryPictureOfTheGameDrawsTheSameMadeAtItsDrawnSize) {
    const std::vector<GamePicture> games = {
        {pictures::background, 70, 50}, // past the size kept for blocks
        {pictures::player, 80, 96},     {pictures::opponent, 80, 96}, {pictures::heart, 24, 24},
        {pictures::damage, 24, 24},     {pictures::logo, 230, 62}, // twice across, 125 of 62 down
                                                                   // is left to the copy
    };
    for (const GamePicture& p : games) {
        SCOPED_TRACE(p.shown.path);
        std::ifstream in(p.shown.path, std::ios::binary);
        ASSERT_TRUE(in) << "no " << p.shown.path << " here";
        const png::Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const int drawW = p.shown.width;
        const int drawH = p.shown.height;
        Canvas canvas(3 * drawW + 6, 2 * drawH + 4);
        const Both both = loadBothWays(canvas, file, drawW, drawH);
        expectSameDrawing(canvas, both, &p.shown != &pictures::background, drawW, drawH, p.madeW,
                          p.madeH);
    }
}

} // namespace
