#include "FrameLoop.h"

FrameLoop::FrameLoop(const StateRegistry& states, const std::string& firstState)
    : states(states), currentState(states.at(firstState)) {
    NOW = SDL_GetPerformanceCounter();
    LAST = 0;
    deltaTime = 0;
    currentState->init();
    running = true;
}

void FrameLoop::runPass(SDL_Renderer* renderer) {
    LAST = NOW;
    NOW = SDL_GetPerformanceCounter();
    // Integer product first so no precision is lost before the division.
    deltaTime = static_cast<double>((NOW - LAST) * 1000) /
                static_cast<double>(SDL_GetPerformanceFrequency());

    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            running = false;
        }
        // The screen sees the close event too, and everything queued behind it.
        currentState->handleEvents(event);
    }

    currentState->update();
    currentState->render(renderer, deltaTime);
    transition();
}

void FrameLoop::run(SDL_Renderer* renderer) {
    while (running) {
        runPass(renderer);
    }
}

void FrameLoop::transition() {
    const std::string nextStateName = currentState->getNextState();
    if (nextStateName.empty()) {
        return;
    }
    if (nextStateName == screenName::exit) {
        running = false;
    } else if (auto entry = states.find(nextStateName); entry != states.end()) {
        currentState = entry->second;
        currentState->init();
    }
    // Clears the screen that is current now, so a request the new screen made
    // in its own init is dropped unseen.
    currentState->clearNextState();
}
