#pragma once

// What the title and game-over screen tests share: events made by hand, the
// text boxes the screens draw into, and a scratch working folder for runs
// with missing assets.

#include "Canvas.h"
#include "Lines.h"
#include "ScratchDir.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.repeat = repeat;
    return event;
}

inline SDL_Event buttonEvent(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = 300;
    event.button.y = 300;
    return event;
}

inline SDL_Event motionEvent(Sint32 x, Sint32 y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = 3; // relative motion is not what the circle follows
    event.motion.yrel = -4;
    return event;
}

inline SDL_Rect textBox(TTF_Font* font, const std::string& text, int x, int y) {
    SDL_Rect box{x, y, 0, 0};
    TTF_SizeText(font, text.c_str(), &box.w, &box.h);
    return box;
}

inline bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// How many pixels of the text's box differ from the font library's own
// picture of the text in that colour over black; 0 when the text is there.
inline int textMismatches(const Canvas& canvas, TTF_Font* font, const std::string& text, int x0,
                          int y0, SDL_Color colour) {
    SDL_Surface* glyphs = TTF_RenderText_Solid(font, text.c_str(), colour);
    if (glyphs == nullptr) {
        return -1;
    }
    Uint32 background = 0;
    SDL_GetColorKey(glyphs, &background);
    int mismatches = 0;
    for (int y = 0; y < glyphs->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(glyphs->pixels) + y * glyphs->pitch;
        for (int x = 0; x < glyphs->w; ++x) {
            const bool ink = row[x] != background;
            const bool drawn = ink ? canvas.isColour(x0 + x, y0 + y, colour.r, colour.g, colour.b)
                                   : canvas.isColour(x0 + x, y0 + y, 0, 0, 0);
            mismatches += drawn ? 0 : 1;
        }
    }
    SDL_FreeSurface(glyphs);
    return mismatches;
}

// Runs the rest of a test in a fresh empty folder, optionally with the
// game's font in res/, and goes back to the build folder afterwards.
class ScratchWorkingDirectory {
public:
    explicit ScratchWorkingDirectory(bool withFont) : home(std::filesystem::current_path()) {
        if (withFont) {
            std::filesystem::create_directory(scratch.path() / "res");
            std::ifstream from(home / "res" / "font.ttf", std::ios::binary);
            std::ofstream to(scratch.path() / "res" / "font.ttf", std::ios::binary);
            to << from.rdbuf();
            EXPECT_TRUE(from.good() && to.good()) << "cannot copy the font";
        }
        std::error_code error;
        std::filesystem::current_path(scratch.path(), error);
        EXPECT_FALSE(error) << "cannot enter " << scratch.path();
    }
    ~ScratchWorkingDirectory() {
        std::error_code error;
        std::filesystem::current_path(home, error);
        EXPECT_FALSE(error) << "cannot go back to " << home;
    }
    ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
    ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

private:
    std::filesystem::path home;
    ScratchDir scratch; // removed once the destructor has left it
};
