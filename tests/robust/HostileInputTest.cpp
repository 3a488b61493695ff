// Long random streams of events against every screen, and a long game with
// random keys: whatever arrives, the rules of play must still hold.

#include "Canvas.h"
#include "EachScreen.h"
#include "FieldRules.h"
#include "InGameStateProbe.h"
#include "UnreadEvents.h"

#include "states/InGameState.h"
#include "states/ScreenRegistry.h"
#include "timing/FrameRate.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIVAL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTRIVAL_ASAN 1
#endif
#ifdef KESTRIVAL_ASAN
// From the address sanitizer's runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// A count from the environment, or the default. The sanitizer build runs
// the game's code several times slower, so it takes smaller defaults; the
// normal build never goes below them.
long countFromEnvironment(const char* name, long normal, long sanitized) {
    const char* text = std::getenv(name);
    const long requested = text != nullptr ? std::atol(text) : 0;
    const long fallback = KESTRIVAL_SANITIZED_BUILD ? sanitized : normal;
    if (requested <= 0) {
        return fallback;
    }
    return KESTRIVAL_SANITIZED_BUILD ? requested : std::max(requested, normal);
}

// Events per screen.
long eventCount() {
    return countFromEnvironment("KESTRIVAL_FUZZ_EVENTS", 1000000, 1000000);
}

// Steps of the long game. Every parked opponent is moved and tested in every
// step, so the work grows with the square of the length.
long soakSteps() {
    return countFromEnvironment("KESTRIVAL_SOAK_STEPS", 1000000, 200000);
}

// Makes SDL_Events of every kind, the ones the game reads and many it does
// not, with fields anywhere in their range: a player cannot send most of
// these, but a broken driver or a stray tool could.
class EventSource {
public:
    explicit EventSource(uint64_t seed) : generator(seed) {}

    SDL_Event next() {
        SDL_Event event;
        // Start from noise in every byte, then shape it into one kind.
        for (size_t i = 0; i < sizeof event; i += sizeof(uint32_t)) {
            const uint32_t noise = static_cast<uint32_t>(generator());
            std::memcpy(reinterpret_cast<char*>(&event) + i, &noise,
                        std::min(sizeof noise, sizeof event - i));
        }
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
        case 3: // the keys, most of the time, since they drive the rules
            event.type = pick(2) == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.sym = keyCode();
            event.key.repeat = static_cast<Uint8>(pick(2));
            break;
        case 4:
            event.type = SDL_MOUSEMOTION;
            event.motion.x = coordinate();
            event.motion.y = coordinate();
            event.motion.xrel = coordinate();
            event.motion.yrel = coordinate();
            break;
        case 5:
            event.type = pick(2) == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.x = coordinate();
            event.button.y = coordinate();
            break;
        case 6: {
            event.type = unreadEventTypes[pick(unreadEventTypeCount)];
            break;
        }
        case 7: // a key event whose other fields are noise
            event.type = pick(2) == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            break;
        default: // raw noise, type included
            break;
        }
        return event;
    }

    std::mt19937_64& engine() { return generator; }

private:
    uint32_t pick(uint32_t n) { return static_cast<uint32_t>(generator() % n); }

    SDL_Keycode keyCode() {
        static const SDL_Keycode meaningful[] = {SDLK_ESCAPE, SDLK_w, SDLK_a,      SDLK_s,
                                                 SDLK_d,      SDLK_h, SDLK_RETURN, SDLK_UP,
                                                 SDLK_LSHIFT, 'W',    'H'};
        if (pick(3) != 0) {
            return meaningful[pick(sizeof meaningful / sizeof meaningful[0])];
        }
        return static_cast<SDL_Keycode>(generator());
    }

    Sint32 coordinate() {
        switch (pick(4)) {
        case 0: return static_cast<Sint32>(pick(700));
        case 1: return static_cast<Sint32>(pick(20001)) - 10000;
        case 2: return pick(2) == 0 ? INT_MIN : INT_MAX;
        default: return static_cast<Sint32>(generator());
        }
    }

    std::mt19937_64 generator;
};

// The heart timer reads this clock; the tests move it on.
std::time_t fakeNow = 4102444800; // 2100-01-01
std::time_t fakeClock() {
    return fakeNow;
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        savedClock = readWallClock;
        readWallClock = &fakeClock;
        releaseKeys();
    }
    void TearDown() override {
        readWallClock = savedClock;
        releaseKeys();
    }
    static void releaseKeys() {
        for (bool& key : keys) {
            key = false;
        }
    }

    // Feeds the screen `count` events, with an update after every few and a
    // frame now and then, and checks the invariants after every call. Stops
    // at the first broken one.
    void drive(GameState& screen, long count, const std::set<std::string>& allowed,
               const std::function<void(const char*)>& invariants) {
        EventSource source(0x4b657374);
        Canvas canvas;
        long sinceUpdate = 0;
        long untilUpdate = 1;
        const long renderEvery = 2500;
        for (long i = 0; i < count; ++i) {
            SDL_Event event = source.next();
            screen.handleEvents(event);
            check(screen, allowed, invariants, "handleEvents");
            if (++sinceUpdate >= untilUpdate) {
                sinceUpdate = 0;
                untilUpdate = 1 + static_cast<long>(source.engine()() % 8);
                fakeNow += 1;
                screen.update();
                check(screen, allowed, invariants, "update");
            }
            if (i % renderEvery == 0) {
                screen.render(canvas.renderer(), 100.0);
                check(screen, allowed, invariants, "render");
            }
            if (HasFatalFailure() || HasNonfatalFailure()) {
                ADD_FAILURE() << "after event " << i << " of type " << event.type;
                return;
            }
        }
    }

    static void check(GameState& screen, const std::set<std::string>& allowed,
                      const std::function<void(const char*)>& invariants, const char* step) {
        const std::string request = screen.getNextState();
        EXPECT_TRUE(request.empty() || allowed.count(request) != 0)
            << "request \"" << request << "\" after " << step;
        invariants(step);
        // The loop would act on it and clear it; here the screen stays current.
        screen.clearNextState();
    }

    std::time_t (*savedClock)() = nullptr;
};

void expectFieldRules(InGameStateProbe& probe, const char* step) {
    EXPECT_EQ(brokenFieldRule(probe), "") << "after " << step;
}

// Each screen of the game, fed a million hostile events: it asks only for
// the screens it leads to, and the field keeps its rules throughout.
class HostileInputOnEachScreen : public HostileInput,
                                 public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileInputOnEachScreen, TakesAnyEvents) {
    const std::shared_ptr<GameState> screen = makeScreens().at(GetParam());
    const std::vector<std::string> exits = screenExits().at(GetParam());
    auto* field = dynamic_cast<InGameState*>(screen.get());
    std::unique_ptr<InGameStateProbe> probe;
    if (field != nullptr) {
        probe = std::make_unique<InGameStateProbe>(*field);
    }
    screen->init();
    drive(*screen, eventCount(), {exits.begin(), exits.end()}, [&](const char* step) {
        if (probe) {
            expectFieldRules(*probe, step);
        }
    });
    SDL_ShowCursor(SDL_ENABLE);
    if (probe) {
        std::printf("[ fuzz ] playing field: %ld events, %zu opponents left\n", eventCount(),
                    probe->opponents().size());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HostileInputOnEachScreen, ::testing::ValuesIn(screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// Heap in use by the whole program, as the allocator in charge counts it.
size_t heapInUse() {
#ifdef KESTRIVAL_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A game left running for a million steps with random keys. Opponents that
// never land on their target stay parked outside the field for good; they
// are the only thing allowed to pile up.
TEST_F(HostileInput, LongPlayAccumulatesOnlyParkedOpponents) {
    const long steps = soakSteps();
    constexpr long stepsPerSecond = gameFrameRate; // the heart timer's pace in real play
    constexpr long renderEvery = 20000;
    constexpr size_t slack = 256 * 1024; // the allocator's own bookkeeping

    srand(12345);
    InGameState field;
    InGameStateProbe probe(field);
    Canvas canvas;
    field.init();
    std::mt19937 keysPressed(7);
    const SDL_Keycode movement[] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_h, SDLK_ESCAPE};

    field.render(canvas.renderer(), 0); // libraries warm their caches once
    const size_t baseline = heapInUse();
    long endings = 0;
    long hearts = 0;
    size_t mostOpponents = 0;

    for (long step = 1; step <= steps; ++step) {
        if (keysPressed() % 6 == 0) {
            SDL_Event event{};
            event.type = keysPressed() % 2 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.sym = movement[keysPressed() % 6];
            field.handleEvents(event);
        }
        if (step % stepsPerSecond == 0) {
            fakeNow += 1;
        }
        const uint32_t healthBefore = probe.player().health;
        field.update();
        if (probe.player().health > healthBefore) {
            ++hearts;
        }
        if (field.getNextState() == screenName::gameOver) {
            ++endings;
            probe.player().health = 3; // a new life, so play goes on
        }
        field.clearNextState();
        expectFieldRules(probe, "update");
        mostOpponents = std::max(mostOpponents, probe.opponents().size());

        if (step % renderEvery == 0) {
            field.render(canvas.renderer(), 0);
            const size_t grown = heapInUse() - std::min(heapInUse(), baseline);
            const size_t held = probe.opponents().capacity() * sizeof(Opponent) +
                                probe.items().capacity() * sizeof(Item);
            ASSERT_LE(grown, held + slack)
                << "at step " << step << " with " << probe.opponents().size() << " opponents";
        }
        if (HasFailure()) {
            FAIL() << "at step " << step;
        }
    }

    const SDL_Rect fieldRect{0, 0, 700, 500};
    size_t parked = 0;
    for (const Opponent& opponent : probe.opponents()) {
        Opponent moved = opponent;
        moved.move(3);
        const SDL_Rect box = field.getOpponentHitbox(opponent);
        const bool atRest = moved.x == opponent.x && moved.y == opponent.y;
        if (atRest && !SDL_HasIntersection(&box, &fieldRect)) {
            ++parked;
        }
    }
    // Those still crossing were made in the last few hundred steps.
    EXPECT_GE(parked + 30, probe.opponents().size());
    EXPECT_GT(parked, 0u) << "a long game parks opponents";
    std::printf("[ soak ] %ld steps: %zu opponents parked outside the field (%zu in the array, "
                "at most %zu), %ld last hits, %ld hearts taken; heap %+ld bytes\n",
                steps, parked, probe.opponents().size(), mostOpponents, endings, hearts,
                static_cast<long>(heapInUse()) - static_cast<long>(baseline));
}

} // namespace
