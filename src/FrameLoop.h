#pragma once

#include "states/ScreenRegistry.h"

#include <SDL.h>

#include <memory>
#include <string>

// The frame loop: drives the current screen one pass at a time and carries
// out the switches the screens request. Each platform's main loop calls the
// passes; run, which passes until the end, is for the tests.
class FrameLoop {
public:
    // The registry must hold firstState. Takes the first counter reading and
    // calls the first screen's init.
    FrameLoop(const StateRegistry& states, const std::string& firstState);

    // One pass: delta time, events, update, render, transition step.
    void runPass(SDL_Renderer* renderer);
    void run(SDL_Renderer* renderer);

    bool isRunning() const { return running; }
    const std::shared_ptr<GameState>& current() const { return currentState; }
    double lastDeltaTime() const { return deltaTime; }

private:
    void transition();

    const StateRegistry& states;
    std::shared_ptr<GameState> currentState;
    Uint64 NOW = 0;
    Uint64 LAST = 0;
    double deltaTime = 0;
    bool running = false;
};
