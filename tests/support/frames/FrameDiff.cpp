/*
 * Finds where a screenshot and a drawn reference frame differ, and explains differing areas of the
 * field by the figures that could have made them. A loaded picture is turned into one pixel
 * format, and compare walks both frames pixel by pixel, leaving out the masks, to give a count,
 * bounds and first difference. findFigures groups the differing pixels into patches, tries a
 * figure at each place that would fit a patch, and keeps the first whose drawing matches the shot
 * there. The figures go into the caller's state, so the caller can draw the full reference from it
 * and compare once more.
 */
#include "FrameDiff.h"

#include "PictureTable.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

Frame::~Frame() {
    SDL_FreeSurface(surface_);
}

bool Frame::load(const char* path, std::string& why) {
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == nullptr) {
        why = std::string("cannot read ") + path + ": " + IMG_GetError();
        return false;
    }
    // One fixed format, four bytes a pixel, is what lets pixel() read each one as a whole Uint32,
    // whatever the file held.
    surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (surface_ == nullptr) {
        why = SDL_GetError();
        return false;
    }
    return true;
}

// The caller keeps x and y inside a loaded picture; nothing is checked here. The pitch counts
// bytes, so the row is found through a byte pointer before it is read as pixels. Alpha stays 255.
SDL_Color Frame::pixel(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    SDL_Color colour{0, 0, 0, 255};
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &colour.r, &colour.g,
               &colour.b);
    return colour;
}

std::string describe(const SDL_Color& colour) {
    return "(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " +
           std::to_string(colour.b) + ")";
}

std::string Difference::text() const {
    if (count == 0) return "no pixel differs";
    return std::to_string(count) + " pixels differ from the reference within (" +
           std::to_string(bounds.x) + ", " + std::to_string(bounds.y) + ", " +
           std::to_string(bounds.w) + " x " + std::to_string(bounds.h) + "), the first at (" +
           std::to_string(first.x) + ", " + std::to_string(first.y) + "): " + describe(shot) +
           " where the reference has " + describe(reference);
}

namespace {

bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

bool masked(const std::vector<MaskRect>& masks, int x, int y) {
    return std::any_of(masks.begin(), masks.end(),
                       [&](const MaskRect& m) { return inside(m.area, x, y); });
}

bool same(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

// The region is cut to the window, so it may reach over an edge, but the shot must be at least as
// large as the window. The bounds mean something only when the count is not 0, which text() tests
// first.
Difference compare(const Frame& shot, const Canvas& reference, const std::vector<MaskRect>& masks,
                   SDL_Rect region) {
    Difference diff;
    int right = 0;
    int bottom = 0;
    for (int y = std::max(region.y, 0); y < std::min(region.y + region.h, windowH); ++y) {
        for (int x = std::max(region.x, 0); x < std::min(region.x + region.w, windowW); ++x) {
            if (masked(masks, x, y)) continue;
            const SDL_Color s = shot.pixel(x, y);
            const SDL_Color r = reference.pixel(x, y);
            if (same(s, r)) continue;
            if (diff.count == 0) {
                diff.first = SDL_Point{x, y};
                diff.shot = s;
                diff.reference = r;
                diff.bounds = SDL_Rect{x, y, 1, 1};
                right = x;
                bottom = y;
            }
            // Only the left edge needs lowering: rows are read downwards, so the first differing
            // pixel already has the top one, while a later row can start further left.
            diff.bounds.x = std::min(diff.bounds.x, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            ++diff.count;
        }
    }
    diff.bounds.w = right - diff.bounds.x + 1;
    diff.bounds.h = bottom - diff.bounds.y + 1;
    return diff;
}

// Unlike compare, this does not cut the area to the window: it must lie wholly within the picture.
// Any channel above 0 makes a pixel lit, even (0, 0, 1).
int countLit(const Frame& shot, const SDL_Rect& area) {
    int lit = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            const SDL_Color c = shot.pixel(x, y);
            lit += (c.r | c.g | c.b) != 0 ? 1 : 0;
        }
    }
    return lit;
}

namespace {

// The patches of differing pixels, each the bounds of pixels that touch.
std::vector<SDL_Rect> patches(const Frame& shot, const Canvas& reference,
                              const std::vector<MaskRect>& masks) {
    std::vector<char> differs(windowW * windowH, 0);
    for (int y = 0; y < windowH; ++y) {
        for (int x = 0; x < windowW; ++x) {
            differs[y * windowW + x] =
                !masked(masks, x, y) && !same(shot.pixel(x, y), reference.pixel(x, y));
        }
    }
    std::vector<SDL_Rect> found;
    std::vector<int> todo;
    for (int start = 0; start < windowW * windowH; ++start) {
        if (!differs[start]) continue;
        // A mark is cleared as its pixel goes on the list, not when it comes off, so no pixel is
        // listed twice and each belongs to one patch.
        differs[start] = 0;
        todo.assign(1, start);
        int x0 = windowW, y0 = windowH, x1 = 0, y1 = 0;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            const int x = at % windowW;
            const int y = at / windowW;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
            // Two pixels apart still touch: a sprite's own gaps keep it one patch.
            for (int dy = -2; dy <= 2; ++dy) {
                // Differing pixels at x = 10 and x = 12 of one row join; at 10 and 13, with
                // nothing between, they start separate patches.
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= windowW || ny >= windowH) continue;
                    if (differs[ny * windowW + nx]) {
                        differs[ny * windowW + nx] = 0;
                        todo.push_back(ny * windowW + nx);
                    }
                }
            }
        }
        found.push_back(SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
    return found;
}

// The part of a picture that is not transparent, at the size it is drawn (a
// palette picture is drawn whole times its own size).
SDL_Rect drawnPart(const char* path, int w, int h) {
    SDL_Surface* loaded = IMG_Load(path);
    SDL_Surface* picture =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    // A picture that cannot be read counts as drawn over its whole rectangle, as does one with no
    // visible pixel below.
    if (picture == nullptr) return SDL_Rect{0, 0, w, h};
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    // Whole-number scales: a picture 16 wide drawn at 48 has scale 3, so visible columns 2 to 13
    // become x = 6, width 36.
    const int scaleX = w / picture->w;
    const int scaleY = h / picture->h;
    for (int y = 0; y < picture->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) {
            // The top byte of an ARGB8888 pixel is its alpha; a partly transparent pixel still
            // counts as drawn.
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    SDL_FreeSurface(picture);
    if (x1 < 0) return SDL_Rect{0, 0, w, h};
    return SDL_Rect{x0 * scaleX, y0 * scaleY, (x1 - x0 + 1) * scaleX, (y1 - y0 + 1) * scaleY};
}

// Where a figure of w x h whose drawn part is `part` would stand for its
// pixels to span the patch: the drawn part's left or right end on the
// patch's, its top or bottom on the patch's, whichever side the window did
// not cut; or the whole rectangle's, for a figure outlined in red.
std::vector<SDL_Point> placesFor(const SDL_Rect& patch, int w, int h, const SDL_Rect& part) {
    // With a drawn part at 6, 36 wide, in a figure 48 wide, a patch at x = 0, 30 wide, gives -6
    // from its left end and -12 from its right. If the window's left edge cut the figure, -12 is
    // the one that fits.
    const int xs[] = {patch.x - part.x, patch.x + patch.w - part.x - part.w, patch.x,
                      patch.x + patch.w - w};
    const int ys[] = {patch.y - part.y, patch.y + patch.h - part.y - part.h, patch.y,
                      patch.y + patch.h - h};
    std::vector<SDL_Point> places;
    for (const int x : xs) {
        for (const int y : ys) {
            const bool seen = std::any_of(places.begin(), places.end(),
                                          [&](const SDL_Point& p) { return p.x == x && p.y == y; });
            // For an uncut figure both ends give the same place; dropping repeats saves drawing
            // the whole field again for each.
            if (!seen) places.push_back(SDL_Point{x, y});
        }
    }
    return places;
}

} // namespace

// The patches are taken once, from the state as it came in, while each figure found stays in the
// state for the later tries. One patch is explained by one figure or not at all. The text returned
// is empty when all are explained; otherwise each part starts with "; " so it can follow the
// caller's own message.
std::string findFigures(const Frame& shot, FieldState& state, const std::vector<MaskRect>& masks) {
    Canvas reference;
    drawField(reference, state);
    std::string unexplained;
    for (const SDL_Rect& patch : patches(shot, reference, masks)) {
        bool explained = false;
        for (const bool opponent : {true, false}) {
            const Picture& picture = opponent ? pictures::opponent : pictures::heart;
            const SDL_Rect part = drawnPart(picture.path, picture.width, picture.height);
            for (const SDL_Point& at : placesFor(patch, picture.width, picture.height, part)) {
                FieldState tried = state;
                if (opponent) {
                    Opponent o;
                    o.x = at.x;
                    o.y = at.y;
                    tried.opponents.push_back(o);
                } else {
                    tried.items.push_back(Item{at.x, at.y, Type::HEALTH});
                }
                Canvas withFigure;
                drawField(withFigure, tried);
                // Held to this patch alone, since patches not yet explained would still differ
                // elsewhere.
                if (compare(shot, withFigure, masks, patch).count == 0) {
                    state = tried;
                    explained = true;
                    break;
                }
            }
            if (explained) break;
        }
        if (!explained) {
            unexplained += "; nothing drawn explains the patch at (" + std::to_string(patch.x) +
                           ", " + std::to_string(patch.y) + ", " + std::to_string(patch.w) + " x " +
                           std::to_string(patch.h) + ")";
        }
    }
    return unexplained;
}
