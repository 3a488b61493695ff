/*
 * Builds the title, field and ending screens under the names in screenName, and lists where each
 * one leads. Both maps hold the same three keys, so a screen added to one needs its entry in the
 * other.
 */
#include "states/ScreenRegistry.h"

#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"

StateRegistry makeScreens() {
    StateRegistry states;
    states[screenName::title] = std::make_shared<MainMenuState>();
    states[screenName::field] = std::make_shared<InGameState>();
    states[screenName::gameOver] = std::make_shared<EndingState>();
    return states;
}

std::unordered_map<std::string, std::vector<std::string>> screenExits() {
    return {
        {screenName::title, {screenName::field, screenName::exit}},
        {screenName::field, {screenName::title, screenName::gameOver}},
        {screenName::gameOver, {screenName::exit}},
    };
}
