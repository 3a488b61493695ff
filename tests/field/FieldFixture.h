#pragma once

#include "InGameStateProbe.h"
#include "states/InGameState.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ctime>

// A fresh playing field with the globals it shares put back as at program
// start: no movement key held, and the heart timer reading a clock that the
// test sets by hand instead of sleeping. The clock starts past 2038, where a
// 32-bit copy of it would no longer tell the seconds apart; where time_t
// itself has only 32 bits (WebAssembly), late in its range.
class FieldTest : public ::testing::Test {
protected:
    static constexpr std::time_t start = sizeof(std::time_t) >= 8
                                             ? static_cast<std::time_t>(4102444800LL) // 2100-01-01
                                             : static_cast<std::time_t>(2100000000);  // 2036

    inline static std::time_t clockNow = start;
    static std::time_t fakeClock() { return clockNow; }

    void SetUp() override {
        releaseAllKeys();
        clockNow = start;
        savedClock = readWallClock;
        readWallClock = &fakeClock;
    }

    void TearDown() override {
        readWallClock = savedClock;
        releaseAllKeys();
    }

    static void releaseAllKeys() {
        for (bool& key : keys) {
            key = false;
        }
    }

    // An opponent standing on the player's sprite, heading far away, so the
    // only rule that can remove it is the hit.
    Opponent onPlayer() { return opponentHeadingOff(probe.player().x, probe.player().y); }

    InGameState state;
    InGameStateProbe probe{state};

private:
    std::time_t (*savedClock)() = nullptr;
};

inline SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    return event;
}
