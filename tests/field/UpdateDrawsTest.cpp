#include "FieldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The first n numbers the generator gives after srand(seed).
std::vector<int> replay(unsigned seed, int n) {
    std::srand(seed);
    std::vector<int> numbers;
    for (int i = 0; i < n; ++i) {
        numbers.push_back(std::rand());
    }
    return numbers;
}

// The first seed whose first n numbers pass `fits`. The game never seeds the
// generator; the tests do, to know what it will draw.
unsigned findSeed(int n, const std::function<bool(const std::vector<int>&)>& fits) {
    // Searching keeps the tests independent of the platform's rand() sequence. If nothing fits,
    // the failure is recorded but the test runs on with seed 1.
    for (unsigned seed = 1; seed < 2'000'000; ++seed) {
        if (fits(replay(seed, n))) {
            return seed;
        }
    }
    ADD_FAILURE() << "no seed fits";
    return 1;
}

bool fires(int chanceDraw) {
    // A draw of 0 or 300 fires, 250 does not.
    return chanceDraw % 100 == 0;
}

class UpdateDraws : public FieldTest {};

TEST_F(UpdateDraws, OneChanceDrawInEveryQuietStep) {
    // Five numbers are for the steps; the sixth is only the witness for the count, so it may be
    // anything.
    const unsigned seed = findSeed(6, [](const std::vector<int>& r) {
        for (int i = 0; i < 5; ++i) {
            if (fires(r[i])) return false;
        }
        return true;
    });
    const std::vector<int> r = replay(seed, 6);

    // Seeding before init() means that a draw made there would shift the count as well.
    std::srand(seed);
    state.init();
    for (int step = 0; step < 5; ++step) {
        state.update();
    }
    EXPECT_TRUE(probe.opponents().empty());
    EXPECT_TRUE(probe.items().empty());
    EXPECT_EQ(std::rand(), r[5]) << "five steps, five draws";
}

// An opponent comes exactly in the steps whose chance draw leaves no
// remainder by 100: one in a hundred, not a draw that is only even, or a
// multiple of 50, or another remainder.
TEST_F(UpdateDraws, AnOpponentComesExactlyWhenTheChanceDrawIsAHundredfold) {
    constexpr unsigned seed = 20270103;
    constexpr int steps = 3000;
    // The generator replayed as the steps draw from it: one chance, and
    // three more after a firing one.
    std::srand(seed);
    std::vector<bool> comes;
    int halfway = 0; // draws that a chance of one in 50 would take for firing
    for (int step = 0; step < steps; ++step) {
        const int chance = std::rand();
        comes.push_back(fires(chance));
        halfway += chance % 100 == 50 ? 1 : 0;
        if (comes.back()) {
            for (int draw = 0; draw < 3; ++draw) {
                std::rand();
            }
        }
    }
    const int next = std::rand();
    const int arrivals = static_cast<int>(std::count(comes.begin(), comes.end(), true));
    ASSERT_GT(arrivals, 5) << "the seed must fire now and then";
    ASSERT_GT(halfway, 5) << "and give draws that only one in 50 would take";

    std::srand(seed);
    state.init();
    for (int step = 0; step < steps; ++step) {
        state.update();
        ASSERT_EQ(probe.opponents().size(), comes[step] ? 1u : 0u) << "step " << step + 1;
        probe.opponents().clear(); // so none can hit or arrive
    }
    EXPECT_EQ(std::rand(), next);
}

TEST_F(UpdateDraws, AFiringChanceDrawsEdgeStartAndTarget) {
    struct Edge {
        const char* label;
        // Start and target from the second and third draw after the edge.
        std::function<Opponent(int, int)> make;
    };
    auto* const at = opponentHeading;
    // The order matters: an entry's index is the remainder of the edge draw divided by 4. For the
    // top edge, draws of 1234 and 850 give a start of (534, -96) and a target of (150, 596).
    const Edge edges[] = {
        {"top", [&](int a, int b) { return at(a % 700, -96, b % 700, 596); }},
        {"bottom", [&](int a, int b) { return at(a % 700, 500, b % 700, -96); }},
        {"left", [&](int a, int b) { return at(-80, a % 500, 780, b % 500); }},
        {"right", [&](int a, int b) { return at(700, a % 500, -80, b % 500); }},
    };
    for (int edge = 0; edge < 4; ++edge) {
        SCOPED_TRACE(edges[edge].label);
        const unsigned seed = findSeed(
            2, [edge](const std::vector<int>& r) { return fires(r[0]) && r[1] % 4 == edge; });
        const std::vector<int> r = replay(seed, 5);
        const Opponent created = edges[edge].make(r[2], r[3]);
        Opponent afterOneMove = created;
        afterOneMove.move(3); // it moves in the step that made it

        // A fresh field for each edge, so that exactly one opponent is expected every time.
        InGameState field;
        InGameStateProbe fieldProbe(field);
        std::srand(seed);
        field.init();
        field.update();
        ASSERT_EQ(fieldProbe.opponents().size(), 1u);
        const Opponent& o = fieldProbe.opponents()[0];
        EXPECT_EQ(o.targetX, created.targetX);
        EXPECT_EQ(o.targetY, created.targetY);
        EXPECT_EQ(o.x, afterOneMove.x);
        EXPECT_EQ(o.y, afterOneMove.y);
        EXPECT_EQ(fieldProbe.player().health, 3u) << "a new opponent cannot hit at once";
        EXPECT_EQ(std::rand(), r[4]) << "chance, edge, start, target and nothing else";
    }
}

TEST_F(UpdateDraws, HeartTimerTriesAfterMoreThanFiveSeconds) {
    // Step 1 at +5 s: chance only. Step 2 at +6 s: chance, x, y.
    // Step 3 at +11 s: chance only. Step 4 at +12 s: chance, x, y for a heart
    // that is not placed, as one is already there.
    const unsigned seed = findSeed(9, [](const std::vector<int>& r) {
        // Only the chance draws have to be quiet. Step 2 uses r[2] and r[3] for its heart and step
        // 4 uses r[6] and r[7], which puts the four chances at 0, 1, 4 and 5 and the witness at 8.
        return !fires(r[0]) && !fires(r[1]) && !fires(r[4]) && !fires(r[5]);
    });
    const std::vector<int> r = replay(seed, 9);

    std::srand(seed);
    state.init();
    EXPECT_EQ(probe.startTime(), start);

    // Exactly five seconds is not enough, so the timer keeps its old start.
    clockNow = start + 5;
    state.update();
    EXPECT_TRUE(probe.items().empty());
    EXPECT_EQ(probe.startTime(), start);

    clockNow = start + 6;
    state.update();
    ASSERT_EQ(probe.items().size(), 1u);
    EXPECT_EQ(probe.items()[0].x, r[2] % 700);
    EXPECT_EQ(probe.items()[0].y, r[3] % 500);
    EXPECT_EQ(probe.items()[0].type, Type::HEALTH);
    EXPECT_EQ(probe.startTime(), start + 6);

    // 11 - 6 is again exactly five, now counted from the restart in step 2.
    clockNow = start + 11;
    state.update();
    EXPECT_EQ(probe.startTime(), start + 6);

    clockNow = start + 12;
    state.update();
    EXPECT_EQ(probe.startTime(), start + 12) << "restarts though nothing was added";
    ASSERT_EQ(probe.items().size(), 1u);
    // Still the first heart's position, not one made from r[6] and r[7].
    EXPECT_EQ(probe.items()[0].x, r[2] % 700);
    EXPECT_EQ(probe.items()[0].y, r[3] % 500);
    EXPECT_TRUE(probe.opponents().empty());
    EXPECT_EQ(std::rand(), r[8]);
}

TEST_F(UpdateDraws, InitRestartsTheHeartTimer) {
    std::srand(findSeed(
        3, [](const std::vector<int>& r) { return !fires(r[0]) && !fires(r[1]) && !fires(r[2]); }));
    state.init();
    // Had init() kept the old start time, the update at +9 would see nine seconds and place a
    // heart. Counted from +4 it sees five, and the one at +10 sees six.
    clockNow = start + 4;
    state.init(); // back from the title screen
    EXPECT_EQ(probe.startTime(), start + 4);

    clockNow = start + 9;
    state.update();
    EXPECT_TRUE(probe.items().empty()) << "only 5 s since the field was entered again";
    clockNow = start + 10;
    state.update();
    EXPECT_EQ(probe.items().size(), 1u);
    EXPECT_EQ(probe.startTime(), start + 10);
}

TEST_F(UpdateDraws, SpawnItemDrawsTwiceAndRefusesOnlyASecondOfItsKind) {
    struct Case {
        const char* label;
        std::vector<Item> lying;
        Type spawned;
        bool added;
    };
    const Case cases[] = {
        {"empty field", {}, Type::HEALTH, true},
        {"a heart already lies there", {{5, 5, Type::HEALTH}}, Type::HEALTH, false},
        {"only a damage item lies there", {{5, 5, Type::DAMAGE}}, Type::HEALTH, true},
        {"a second damage item", {{5, 5, Type::DAMAGE}}, Type::DAMAGE, false},
        {"a damage item on an empty field", {}, Type::DAMAGE, true},
        {"a damage item beside a heart", {{5, 5, Type::HEALTH}}, Type::DAMAGE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<int> r = replay(7, 3);
        probe.items() = c.lying;
        std::srand(7);
        state.spawnItem(c.spawned);
        ASSERT_EQ(probe.items().size(), c.lying.size() + (c.added ? 1 : 0));
        if (c.added) {
            const Item& added = probe.items().back();
            EXPECT_EQ(added.x, r[0] % 700);
            EXPECT_EQ(added.y, r[1] % 500);
            EXPECT_EQ(added.type, c.spawned);
        }
        EXPECT_EQ(std::rand(), r[2]);
    }
}

} // namespace
