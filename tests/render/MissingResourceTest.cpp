#include "Canvas.h"
#include "Renderer.h"
#include "assets/Assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the screens draw when a picture or the font could not be loaded, or
// a text gives nothing to render: the element is left out, the frame keeps
// what was there, and the game goes on.
TEST(MissingResource, LeavesItsElementOutOfTheFrame) {
    FontPtr font = openFont(fontPath);
    ASSERT_NE(font, nullptr) << "the generated font";
    struct Case {
        const char* label;
        void (*draw)(SDL_Renderer*, TTF_Font*);
    };
    const std::vector<Case> cases = {
        {"drawTexture, no picture",
         [](SDL_Renderer* r, TTF_Font*) { drawTexture(r, nullptr, 0, 0, 700, 500); }},
        {"drawText, no font",
         [](SDL_Renderer* r, TTF_Font*) {
             drawText(r, nullptr, "Click to Start", 190, 320, SDL_Color{255, 255, 255, 255});
         }},
        {"drawText, empty text",
         [](SDL_Renderer* r, TTF_Font* f) {
             drawText(r, f, "", 190, 320, SDL_Color{255, 255, 255, 255});
         }},
    };
    Canvas canvas;
    const SDL_Rect all{0, 0, canvas.width(), canvas.height()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        canvas.clear(0, 0, 0);
        c.draw(canvas.renderer(), font.get());
        EXPECT_EQ(canvas.count(all, 0, 0, 0), canvas.width() * canvas.height());
    }
}

} // namespace
