/*
 * Checks the order in which FrameLoop calls its screens and what it does with the requests they
 * leave. Two recording screens share one log; a test plans requests, queues SDL events, runs a
 * pass and compares the log with the calls it expects. The SDL event queue is shared by the whole
 * process, so it is emptied around each test and between table cases. The last tests check the
 * quit event and the time handed to render.
 */
#include "FrameLoop.h"
#include "Canvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Step { Init, Event, Update, Render };

// A screen that writes every call it receives into a log shared with the
// other screens, so the order of calls across a switch can be read back, and
// that records the requests a test gives it at the step the test names.
class RecordingScreen : public GameState {
public:
    // The log is held by reference, so it must outlive the screen. In the initialisers the name
    // inside the brackets is the parameter, not the member.
    RecordingScreen(std::string name, std::vector<std::string>& log)
        : name(std::move(name)), log(log) {}

    // The next time `step` runs, record `request` with changeRoom. Requests
    // fire once, in the order they were given.
    void requestAt(Step step, std::string request) {
        planned.emplace_back(step, std::move(request));
    }

    // Like the other overrides, this writes its log entry before acting, so a call is on record
    // whatever request it then makes.
    void init() override {
        log.push_back(name + ":init");
        act(Step::Init);
    }
    void handleEvents(SDL_Event& event) override {
        log.push_back(name + ":event " + std::to_string(event.type));
        act(Step::Event);
    }
    void update() override {
        log.push_back(name + ":update");
        act(Step::Update);
    }
    void render(SDL_Renderer* /*renderer*/, double deltaTime) override {
        log.push_back(name + ":render");
        deltaTimes.push_back(deltaTime);
        act(Step::Render);
    }

    std::vector<double> deltaTimes;

private:
    // Carries out all requests planned for this step in one call, so of several for the same step
    // the last is made last. erase returns the element after the removed one, which is why the
    // iterator advances only in the other branch.
    void act(Step step) {
        for (auto it = planned.begin(); it != planned.end();) {
            if (it->first == step) {
                changeRoom(it->second);
                it = planned.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::string name;
    std::vector<std::string>& log;
    std::vector<std::pair<Step, std::string>> planned;
};

using Log = std::vector<std::string>;

// Two registered screens, the title screen's name first as in the game.
struct Screens {
    // Must stay the first member: members are built in declaration order, the screens bind a
    // reference to the log, and the registry then takes the screens. A copy of this struct would
    // share the screens, which would go on writing to the first log.
    Log log;
    std::shared_ptr<RecordingScreen> menu = std::make_shared<RecordingScreen>("main_menu", log);
    std::shared_ptr<RecordingScreen> game = std::make_shared<RecordingScreen>("game", log);
    StateRegistry states{{"main_menu", menu}, {"game", game}};

    // Hands over the entries and leaves the log empty, so the next comparison sees only the calls
    // made since. Tests also call it just to discard the init entry from building the loop.
    Log take() {
        Log taken;
        taken.swap(log);
        return taken;
    }
};

// Pumping first moves what the system still holds into the queue, so the flush removes that as
// well; otherwise it could turn up as an extra event entry in a later pass.
void drainEvents() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void push(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_KEYDOWN) {
        event.key.keysym.sym = SDLK_ESCAPE;
    }
    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A
    // failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Must build the same text as RecordingScreen::handleEvents, or no event entry would match.
std::string eventEntry(const char* screen, Uint32 type) {
    return std::string(screen) + ":event " + std::to_string(type);
}

class FrameLoopTest : public ::testing::Test {
protected:
    // The canvas member is built before SetUp runs, so events queued by its creation are dropped
    // here too.
    void SetUp() override { drainEvents(); }
    void TearDown() override { drainEvents(); }

    Canvas canvas;
    Screens screens;
};

TEST_F(FrameLoopTest, StartInitsOnlyTheFirstScreen) {
    const FrameLoop loop(screens.states, "main_menu");
    EXPECT_EQ(screens.take(), (Log{"main_menu:init"}));
    EXPECT_EQ(loop.current(), screens.menu);
    EXPECT_TRUE(loop.isRunning());
}

TEST_F(FrameLoopTest, PassWithoutEventsCallsNoHandleEvents) {
    FrameLoop loop(screens.states, "main_menu");
    screens.take();
    loop.runPass(canvas.renderer());
    loop.runPass(canvas.renderer());
    EXPECT_EQ(screens.take(), (Log{"main_menu:update", "main_menu:render", "main_menu:update",
                                   "main_menu:render"}));
}

TEST_F(FrameLoopTest, EventsReachTheScreenInQueueOrderBeforeUpdate) {
    FrameLoop loop(screens.states, "main_menu");
    screens.take();
    // The type numbers go up, down and up again on purpose: the highest first, then the lowest,
    // then the middle one. A loop that sorted by type, either way, would fail.
    push(SDL_USEREVENT + 1);
    push(SDL_KEYDOWN);
    push(SDL_USEREVENT);
    loop.runPass(canvas.renderer());
    EXPECT_EQ(
        screens.take(),
        (Log{eventEntry("main_menu", SDL_USEREVENT + 1), eventEntry("main_menu", SDL_KEYDOWN),
             eventEntry("main_menu", SDL_USEREVENT), "main_menu:update", "main_menu:render"}));
    EXPECT_TRUE(loop.isRunning());
}

// One row of the table: the requests to plan, then the expected outcome. When both init flags are
// false, no init may follow the render.
struct TransitionCase {
    const char* label;
    std::vector<std::pair<Step, std::string>> requests; // made by the title screen
    bool switchesToGame;
    bool initsMenuAgain;
    bool running;
};

// One pass on the title screen with one event queued, the requests made at
// the given steps; then what the transition step made of them.
TEST_F(FrameLoopTest, TransitionStepActsOnTheLastRequestOfThePass) {
    // Names must match exactly, and a later request replaces an earlier one even when it is
    // useless: "game" followed by "Game" stays on the title screen instead of falling back to the
    // first.
    const std::vector<TransitionCase> cases = {
        {"no request", {}, false, false, true},
        {"exit from handleEvents", {{Step::Event, "exit"}}, false, false, false},
        {"exit from render", {{Step::Render, "exit"}}, false, false, false},
        {"registered name", {{Step::Update, "game"}}, true, false, true},
        {"name of the current screen", {{Step::Render, "main_menu"}}, false, true, true},
        {"unknown name", {{Step::Update, "ending"}}, false, false, true},
        {"letter case differs", {{Step::Update, "Game"}}, false, false, true},
        {"exit in capitals", {{Step::Event, "EXIT"}}, false, false, true},
        {"trailing blank", {{Step::Event, "game "}}, false, false, true},
        {"withdrawn with an empty name",
         {{Step::Event, "game"}, {Step::Update, ""}},
         false,
         false,
         true},
        {"exit, then game", {{Step::Event, "exit"}, {Step::Update, "game"}}, true, false, true},
        {"game, then exit", {{Step::Event, "game"}, {Step::Render, "exit"}}, false, false, false},
        {"game, then an unknown name",
         {{Step::Event, "game"}, {Step::Update, "Game"}},
         false,
         false,
         true},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.label);
        drainEvents();
        // Fresh screens for each case, since a planned request that never fired or a recorded one
        // that was not cleared would leak into the next.
        Screens s;
        FrameLoop loop(s.states, "main_menu");
        s.take();
        for (const auto& [step, name] : c.requests) {
            s.menu->requestAt(step, name);
        }
        // Requests planned for Step::Event fire only inside handleEvents, so without a queued
        // event those cases would request nothing.
        push(SDL_USEREVENT);
        loop.runPass(canvas.renderer());

        Log expected{eventEntry("main_menu", SDL_USEREVENT), "main_menu:update",
                     "main_menu:render"};
        if (c.switchesToGame) {
            expected.push_back("game:init");
        }
        if (c.initsMenuAgain) {
            expected.push_back("main_menu:init");
        }
        EXPECT_EQ(s.take(), expected);
        EXPECT_EQ(loop.isRunning(), c.running);
        const auto& shouldBeCurrent = c.switchesToGame ? s.game : s.menu;
        ASSERT_EQ(loop.current(), shouldBeCurrent);
        EXPECT_EQ(loop.current()->getNextState(), "") << "the current screen's request is cleared";

        // A dropped or carried-out request is not acted on again.
        if (c.running) {
            // No event is queued now, so update and render are the whole expected log; a request
            // still pending would add an init or change the current screen.
            loop.runPass(canvas.renderer());
            const std::string name = c.switchesToGame ? "game" : "main_menu";
            EXPECT_EQ(s.take(), (Log{name + ":update", name + ":render"}));
            EXPECT_EQ(loop.current(), shouldBeCurrent);
        }
    }
}

TEST_F(FrameLoopTest, RequestMadeInInitDuringASwitchIsClearedUnseen) {
    // Each name would show if it were obeyed: "exit" stops the loop, "main_menu" switches back and
    // "game" runs init a second time.
    for (const char* request : {"exit", "main_menu", "game"}) {
        SCOPED_TRACE(request);
        Screens s;
        FrameLoop loop(s.states, "main_menu");
        s.menu->requestAt(Step::Update, "game");
        s.game->requestAt(Step::Init, request);
        loop.runPass(canvas.renderer());
        EXPECT_TRUE(loop.isRunning());
        EXPECT_EQ(loop.current(), s.game);
        EXPECT_EQ(s.game->getNextState(), "");

        // Drops the entries of the first pass, including the init of the switch, so the comparison
        // covers the second pass alone.
        s.take();
        loop.runPass(canvas.renderer());
        EXPECT_EQ(s.take(), (Log{"game:update", "game:render"}));
        EXPECT_TRUE(loop.isRunning());
    }
}

TEST_F(FrameLoopTest, LeftScreenKeepsItsRequestUntilItsNextInit) {
    FrameLoop loop(screens.states, "main_menu");
    screens.menu->requestAt(Step::Update, "game");
    loop.runPass(canvas.renderer());
    ASSERT_EQ(loop.current(), screens.game);
    EXPECT_EQ(screens.menu->getNextState(), "game") << "only the current screen is cleared";

    // The way back is requested from an event so that it needs the push below; the menu still
    // holds its old "game" request when it becomes current again.
    screens.game->requestAt(Step::Event, "main_menu");
    push(SDL_USEREVENT);
    screens.take();
    loop.runPass(canvas.renderer());
    EXPECT_EQ(screens.take(), (Log{eventEntry("game", SDL_USEREVENT), "game:update", "game:render",
                                   "main_menu:init"}));
    ASSERT_EQ(loop.current(), screens.menu);
    EXPECT_EQ(screens.menu->getNextState(), "") << "cleared right after its init";

    // Had the old request survived the init, this pass would switch to the game screen at its end.
    loop.runPass(canvas.renderer());
    EXPECT_EQ(loop.current(), screens.menu) << "the stale request must not send it back";
}

TEST_F(FrameLoopTest, QuitEventStillReachesTheScreenAndThePassRunsToItsEnd) {
    struct QuitCase {
        const char* label;
        bool requestsGame;
    };
    for (const QuitCase& c : {QuitCase{"quit alone", false}, QuitCase{"quit and a switch", true}}) {
        SCOPED_TRACE(c.label);
        drainEvents();
        Screens s;
        FrameLoop loop(s.states, "main_menu");
        s.take();
        if (c.requestsGame) {
            s.menu->requestAt(Step::Update, "game");
        }
        push(SDL_KEYDOWN);
        push(SDL_QUIT);
        // Queued behind the quit event to show that the loop goes on emptying the queue after it.
        push(SDL_USEREVENT);
        loop.runPass(canvas.renderer());

        Log expected{eventEntry("main_menu", SDL_KEYDOWN), eventEntry("main_menu", SDL_QUIT),
                     eventEntry("main_menu", SDL_USEREVENT), "main_menu:update",
                     "main_menu:render"};
        if (c.requestsGame) {
            expected.push_back("game:init");
        }
        EXPECT_EQ(s.take(), expected);
        EXPECT_FALSE(loop.isRunning());
        // A switch asked for in the quitting pass is still carried out, init included, though no
        // further pass is due.
        EXPECT_EQ(loop.current(), c.requestsGame ? s.game : s.menu);
    }
}

TEST_F(FrameLoopTest, RunEndsAfterThePassThatTookTheQuitEvent) {
    FrameLoop loop(screens.states, "main_menu");
    screens.take();
    push(SDL_QUIT);
    // Returns only once the loop stops running, so the quit event must be queued beforehand; if it
    // were ignored, this test would hang rather than fail.
    loop.run(canvas.renderer());
    EXPECT_EQ(screens.take(),
              (Log{eventEntry("main_menu", SDL_QUIT), "main_menu:update", "main_menu:render"}));
}

TEST_F(FrameLoopTest, FirstDeltaTimeIsSmallAndPositive) {
    FrameLoop loop(screens.states, "main_menu");
    loop.runPass(canvas.renderer());
    ASSERT_EQ(screens.menu->deltaTimes.size(), 1U);
    const double first = screens.menu->deltaTimes[0];
    EXPECT_GT(first, 0.0) << "measured from the reading before init, not left at 0";
    // Far past what a busy machine makes of one pass (over a second under
    // Wine beside other builds), far below the counter's origin, the boot.
    EXPECT_LT(first, 10000.0) << "not measured from the counter's origin";
    // Exact equality is meant: render must receive the very value the loop reports, not a second
    // reading of the clock.
    EXPECT_EQ(first, loop.lastDeltaTime());
}

TEST_F(FrameLoopTest, DeltaTimeCoversTheWholePreviousPass) {
    constexpr Uint32 sleepMs = 60;
    FrameLoop loop(screens.states, "main_menu");
    loop.runPass(canvas.renderer());
    // The wait lies between two passes, so it counts only if time is measured from one pass to the
    // next and not just inside runPass.
    SDL_Delay(sleepMs);
    loop.runPass(canvas.renderer());
    ASSERT_EQ(screens.menu->deltaTimes.size(), 2U);
    // Loose on purpose: this checks the unit and what is measured, not timing.
    // A machine only makes the pass longer, by any amount; the upper bound
    // only tells milliseconds from microseconds, a thousand times more.
    EXPECT_GE(screens.menu->deltaTimes[1], sleepMs * 0.95);
    // With a 60 ms sleep the accepted range is 57 to 30000. The same wait in seconds would read
    // 0.06 and in microseconds 60000, both outside it.
    EXPECT_LT(screens.menu->deltaTimes[1], sleepMs * 500.0);
}

} // namespace
