/*
 * Shows a still end screen: the score is taken from the running clock once on entry, and render
 * redraws the same two lines until Escape requests the exit.
 */
#include "EndingState.h"

#include "CurrentScore.h"
#include "Renderer.h"
#include "assets/Assets.h"
#include "states/ScreenRegistry.h"
#include "timing/FramePacer.h"
#include "timing/FrameRate.h"

int32_t score = 0;

namespace {
// A still picture needs no more than the field's rate.
FramePacer pacer(gameFrameRate);
} // namespace

void EndingState::init() {
    SDL_ShowCursor(SDL_ENABLE);
    // SDL's clock keeps running, so reading it in render would make the shown score climb; entry
    // at 12345 ms holds 123.
    score = currentScore();
}

void EndingState::handleEvents(SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        changeRoom(screenName::exit);
    }
}

void EndingState::update() {}

void EndingState::render(SDL_Renderer* renderer, double /*deltaTime*/) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    FontPtr font = openFont(fontPath);
    drawText(renderer, font.get(), "GAME OVER", 250, 200, SDL_Color{255, 0, 0, 255});
    drawText(renderer, font.get(), scoreLine(score), 230, 250, SDL_Color{255, 255, 255, 255});
    font.reset();

    SDL_RenderPresent(renderer);
    pacer.waitForNextFrame();
}

// Prints the tenths as a whole number, without a decimal point: 12.3 seconds reads "Score: 123".
std::string scoreLine(int32_t finalScore) {
    return "Score: " + std::to_string(finalScore);
}
