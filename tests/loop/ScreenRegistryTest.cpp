#include "states/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The registry's map of the game is whole: it gives every screen its ways
// on and no others, each way on is a screen or the end of the game, and from
// the title every screen and the end can be reached. A screen added to the
// registry without its ways on, or a way on that names no screen, fails here.
TEST(ScreenRegistry, MapOfTheGameLeadsFromTheTitleToEveryScreenAndTheEnd) {
    const StateRegistry screens = makeScreens();
    const auto exits = screenExits();
    EXPECT_EQ(screens.count(screenName::exit), 0u) << "the end of the game is no screen";
    for (const auto& screen : screens) {
        EXPECT_NE(screen.second, nullptr) << screen.first;
        EXPECT_EQ(exits.count(screen.first), 1u) << screen.first << " has no ways on";
    }
    for (const auto& from : exits) {
        EXPECT_EQ(screens.count(from.first), 1u) << "ways on from " << from.first << ", no screen";
        for (const std::string& to : from.second) {
            EXPECT_TRUE(to == screenName::exit || screens.count(to) == 1)
                << from.first << " leads to " << to << ", no screen";
        }
    }

    std::set<std::string> reached{screenName::title};
    std::vector<std::string> next{screenName::title};
    while (!next.empty()) {
        const std::string from = next.back();
        next.pop_back();
        const auto ways = exits.find(from);
        if (ways == exits.end()) {
            continue;
        }
        for (const std::string& to : ways->second) {
            if (reached.insert(to).second) {
                next.push_back(to);
            }
        }
    }
    EXPECT_EQ(reached.count(screenName::exit), 1u) << "no way from the title to the end";
    for (const auto& screen : screens) {
        EXPECT_EQ(reached.count(screen.first), 1u) << screen.first << " cannot be reached";
    }
}

} // namespace
