#include "states/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The smallest screen there is: the request protocol is all it has.
class BareScreen : public GameState {
public:
    void init() override {}
    void handleEvents(SDL_Event& /*event*/) override {}
    void update() override {}
    void render(SDL_Renderer* /*renderer*/, double /*deltaTime*/) override {}
};

TEST(GameStateRequest, NewScreenHasNoRequest) {
    const BareScreen screen;
    EXPECT_EQ(screen.getNextState(), "");
}

struct RequestSequence {
    const char* label;
    std::vector<std::string> requests;
    std::string expected;
};

TEST(GameStateRequest, LastRequestWinsAndEmptyWithdraws) {
    const std::vector<RequestSequence> cases = {
        {"one request", {"game"}, "game"},
        {"later replaces earlier", {"game", "exit"}, "exit"},
        {"the same twice", {"exit", "exit"}, "exit"},
        {"empty withdraws", {"game", ""}, ""},
        {"request after a withdrawal", {"game", "", "ending"}, "ending"},
        {"empty on nothing", {""}, ""},
        {"kept byte for byte", {"Main_Menu "}, "Main_Menu "},
    };
    for (const RequestSequence& c : cases) {
        SCOPED_TRACE(c.label);
        BareScreen screen;
        for (const std::string& name : c.requests) {
            screen.changeRoom(name);
        }
        EXPECT_EQ(screen.getNextState(), c.expected);
    }
}

TEST(GameStateRequest, RequestIsACopyOfTheCallersString) {
    BareScreen screen;
    {
        std::string name = "game";
        screen.changeRoom(name);
        name = "exit";
        EXPECT_EQ(screen.getNextState(), "game");
    } // the caller's string is gone now
    EXPECT_EQ(screen.getNextState(), "game");
}

// What getNextState gives is a string of its own. Held by reference here on
// purpose: a copy lives on in it, where a getNextState that handed out the
// screen's own string would change under it with every later request.
TEST(GameStateRequest, ReadRequestIsIndependentOfTheScreen) {
    BareScreen screen;
    screen.changeRoom("game");
    const std::string& seen = screen.getNextState();

    screen.changeRoom("exit");
    EXPECT_EQ(seen, "game");
    screen.clearNextState();
    EXPECT_EQ(seen, "game");

    screen.changeRoom("ending");
    const std::string& first = screen.getNextState();
    const std::string& second = screen.getNextState();
    EXPECT_NE(&first, &second) << "each read is a new string";
    EXPECT_EQ(first, "ending");
    EXPECT_EQ(second, "ending");
}

TEST(GameStateRequest, ClearEmptiesPendingAndLeavesNoneAsNone) {
    BareScreen pending;
    pending.changeRoom("ending");
    pending.clearNextState();
    EXPECT_EQ(pending.getNextState(), "");

    BareScreen none;
    none.clearNextState();
    EXPECT_EQ(none.getNextState(), "");
    none.clearNextState();
    EXPECT_EQ(none.getNextState(), "");
}

} // namespace
