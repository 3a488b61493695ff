#include "MainMenuState.h"

#include "PictureTable.h"
#include "Renderer.h"
#include "assets/Assets.h"
#include "states/ScreenRegistry.h"
#include "timing/FramePacer.h"

#include <cstdlib>

int32_t mouseX = 0;
int32_t mouseY = 0;
int32_t randomR = 255;
int32_t randomG = 255;
int32_t randomB = 255;
int32_t randomSkip = 0;

namespace {

constexpr int32_t framesPerColour = 30;
// The title screen waits out the rest of this many milliseconds per frame.
constexpr Uint32 titleFrameMs = 16;

// Random prompt colours stay between 55 and 254, never too dark to read.
int32_t randomComponent() {
    return std::rand() % 200 + 55;
}

} // namespace

void MainMenuState::init() {
    SDL_ShowCursor(SDL_DISABLE);
}

void MainMenuState::handleEvents(SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        changeRoom(screenName::exit);
    }
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        changeRoom(screenName::field);
    }
    if (event.type == SDL_MOUSEMOTION) {
        mouseX = event.motion.x;
        mouseY = event.motion.y;
    }
}

void MainMenuState::update() {}

void MainMenuState::render(SDL_Renderer* renderer, double deltaTime) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    TexturePtr title = loadTexture(renderer, pictures::logo.path);
    drawTexture(renderer, title.get(), 235, 100, pictures::logo.width, pictures::logo.height);

    // The circle stands in for the hidden system pointer.
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    drawCircle(renderer, mouseX, mouseY, 10);

    FontPtr font = openFont(fontPath);
    if (randomSkip == framesPerColour) {
        randomR = randomComponent();
        randomG = randomComponent();
        randomB = randomComponent();
        randomSkip = 0;
    }
    const SDL_Color promptColour{static_cast<Uint8>(randomR), static_cast<Uint8>(randomG),
                                 static_cast<Uint8>(randomB), 255};
    drawText(renderer, font.get(), "Click to Start", 190, 320, promptColour);
    ++randomSkip;

    title.reset();
    font.reset();
    SDL_RenderPresent(renderer);
    if (FramePacer::isEnabled()) {
        SDL_Delay(titleFrameWait(deltaTime));
    }
}

Uint32 titleFrameWait(double deltaTime) {
    if (!(deltaTime < titleFrameMs)) {
        return 0;
    }
    // A frame never waits more than its own length; this also keeps a
    // nonsense negative delta from overflowing the conversion.
    if (deltaTime <= 0.0) {
        return titleFrameMs;
    }
    return static_cast<Uint32>(titleFrameMs - deltaTime);
}
