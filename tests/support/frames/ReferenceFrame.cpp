/*
 * Draws one frame of a screen by building a new screen object, setting the given state in globals
 * or in the object, then rendering it once.
 */
#include "ReferenceFrame.h"

#include "InGameStateProbe.h"
#include "states/EndingState.h"
#include "states/MainMenuState.h"

void drawTitle(Canvas& canvas, const TitleState& state) {
    mouseX = state.mouse.x;
    mouseY = state.mouse.y;
    randomR = state.prompt.r;
    randomG = state.prompt.g;
    randomB = state.prompt.b;
    // Short of the colour change, so the prompt keeps the colour given.
    randomSkip = 0;
    MainMenuState screen;
    screen.render(canvas.renderer(), 16.0);
}

void drawField(Canvas& canvas, const FieldState& state) {
    InGameState screen;
    InGameStateProbe probe(screen);
    probe.player().x = state.playerX;
    probe.player().y = state.playerY;
    probe.player().health = state.health;
    probe.showHitboxes() = state.hitboxes;
    // Both lists are replaced whole, so an empty one in the state clears whatever the new screen
    // held.
    probe.opponents() = state.opponents;
    probe.items() = state.items;
    screen.render(canvas.renderer(), 16.0);
}

void drawEnding(Canvas& canvas, int32_t finalScore) {
    // The score is passed through a global, which keeps this value after the call.
    score = finalScore;
    EndingState screen;
    screen.render(canvas.renderer(), 16.0);
}
