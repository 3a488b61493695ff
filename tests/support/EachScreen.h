#pragma once

// The walk every test and benchmark of "each screen" takes: the names of
// makeScreens(), so that a screen added to the registry is in all of them.

#include "states/ScreenRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

// The names of the game's screens in their sorted order, so a walk over them
// repeats from run to run.
inline std::vector<std::string> screenNames() {
    std::vector<std::string> names;
    for (const auto& entry : makeScreens()) {
        names.push_back(entry.first);
    }
    std::sort(names.begin(), names.end());
    return names;
}
