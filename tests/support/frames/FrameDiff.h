#pragma once

#include "Canvas.h"
#include "ReferenceFrame.h"

#include <SDL.h>

#include <string>
#include <vector>

// A screenshot, read with SDL_image, its pixels as RGB.
class Frame {
public:
    Frame() = default;
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    bool load(const char* path, std::string& why);
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    SDL_Color pixel(int x, int y) const;

private:
    SDL_Surface* surface_ = nullptr;
};

// A rectangle whose pixels differ by design, and why.
struct MaskRect {
    SDL_Rect area;
    const char* reason;
};

struct Difference {
    int count = 0;
    SDL_Point first{0, 0};
    SDL_Color shot{0, 0, 0, 255};
    SDL_Color reference{0, 0, 0, 255};
    SDL_Rect bounds{0, 0, 0, 0};
    std::string text() const;
};

std::string describe(const SDL_Color& colour);

// The pixels of the shot that differ from the reference, outside the masks
// and inside the region (the whole window by default).
Difference compare(const Frame& shot, const Canvas& reference, const std::vector<MaskRect>& masks,
                   SDL_Rect region = SDL_Rect{0, 0, windowW, windowH});

int countLit(const Frame& shot, const SDL_Rect& area);

// The opponents and hearts cross the field at random: each patch of the shot
// that differs from the field drawn without them is taken for one of them
// where drawing it there makes the patch match, and added to the state. Says
// which patches nothing explained ("" when all were).
std::string findFigures(const Frame& shot, FieldState& state, const std::vector<MaskRect>& masks);
