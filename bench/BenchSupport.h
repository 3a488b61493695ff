#pragma once

// What the frame benchmark and the memory check share: a real window on the
// dummy video driver with the game's own kind of renderer, the generated
// assets, and fields full of opponents parked where the rules leave them.

#include "entities/Opponent.h"
#include "states/GameState.h"
#include "timing/FrameRate.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The deltaTime of a pass at the game's pace; the field and the game-over
// screen draw the same for any.
constexpr double pacedPassMs = 1000.0 / gameFrameRate;

// Selects the dummy video and audio drivers and moves into the folder that
// holds res/, so the screens load the same files the game does. Call before
// anything touches SDL.
void prepareProcess();

// SDL, the font library and the game's window with a software renderer, made
// the way the game makes them. Exits with a message when any of it fails,
// since no figure would mean anything then.
class GameWindow {
public:
    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// count opponents at the places where a crossing ends without landing on its
// target, spread over the four edges: they stay in the game's array for good,
// out of view, and are moved, tested and drawn in every pass. Exits if one of
// them would move, be removed or be visible, so a change of the movement
// rules cannot silently turn the benchmark into something else.
std::vector<Opponent> parkedOpponents(int count);

// A fresh screen of the game's registry by its name, or null, in the scene
// the figures are of: the pointer over the title's prompt and a four-digit
// score for the game-over screen.
std::shared_ptr<GameState> screenToDraw(const std::string& name);

// The registry's screen names, for a usage line: "ending|game|main_menu".
std::string screenChoices();

// Resident memory of this process, from /proc/self/status, in KiB.
long residentKiB();

// Bytes the C library's allocator holds for live allocations.
std::size_t heapInUse();

} // namespace bench
