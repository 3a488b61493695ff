#pragma once

#include "states/GameState.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The screens under the names they ask for with changeRoom.
using StateRegistry = std::unordered_map<std::string, std::shared_ptr<GameState>>;

// The names a screen may ask for, written once: the screens ask for each
// other by these, and everything else that names a screen takes them from
// here.
namespace screenName {
constexpr char title[] = "main_menu";
constexpr char field[] = "game";
constexpr char gameOver[] = "ending";
// Names no screen: asking for it ends the frame loop.
constexpr char exit[] = "exit";
} // namespace screenName

// A new set of the game's screens, the title first to be shown. The screens
// hold none of the libraries' resources, so they may outlive them.
StateRegistry makeScreens();

// Where each screen of makeScreens() leads, under its name: every name its
// requests may carry. The loop acts on any request; this is the map of the
// game that the tests hold each screen to.
std::unordered_map<std::string, std::vector<std::string>> screenExits();
