#pragma once

#include <SDL.h>

#include <string>

// A screen of the game. The frame loop drives the current screen through the
// four virtual operations; a screen never switches by itself but records the
// name of the screen it wants with changeRoom, and the loop carries that out
// after render.
class GameState {
public:
    virtual ~GameState() = default;
    virtual void init() = 0;
    virtual void handleEvents(SDL_Event& event) = 0;
    virtual void update() = 0;
    virtual void render(SDL_Renderer* renderer, double deltaTime) = 0;

    // The last request of a pass wins: each call replaces the one before.
    void changeRoom(const std::string& stateName) { nextStateName = stateName; }
    std::string getNextState() const { return nextStateName; }
    void clearNextState() { nextStateName.clear(); }

protected:
    std::string nextStateName;
};
