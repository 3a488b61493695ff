#include "FieldFixture.h"

#include <gtest/gtest.h>

namespace {

// The player stands in the open, its hitbox (320, 220, 40, 56).
class Collision : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        probe.player().x = 300;
        probe.player().y = 200;
    }

    Opponent farAway() { return opponentHeadingOff(600, 400); }

    Item itemOnPlayer(Type type) { return Item{330, 230, type}; }
};

TEST_F(Collision, HitAtOneHeartEndsTheGameAndLeavesHealthAtOne) {
    probe.player().health = 1;
    probe.opponents() = {onPlayer()};
    state.checkCollision();
    EXPECT_EQ(state.getNextState(), "ending");
    EXPECT_EQ(probe.player().health, 1u);
    EXPECT_TRUE(probe.opponents().empty());
}

TEST_F(Collision, HitsCostAHeartWhileMoreThanOneIsLeft) {
    for (unsigned health : {3u, 2u}) {
        SCOPED_TRACE(testing::Message() << "at " << health << " hearts");
        probe.player().health = health;
        probe.opponents() = {farAway(), onPlayer()};
        state.checkCollision();
        EXPECT_EQ(probe.player().health, health - 1);
        ASSERT_EQ(probe.opponents().size(), 1u);
        EXPECT_EQ(probe.opponents()[0].x, 600) << "the one that missed stays";
        EXPECT_EQ(state.getNextState(), "");
    }
}

TEST_F(Collision, OpponentsAreSettledBeforeItems) {
    // At one heart a hit ends the game; the heart in the same step still
    // counts, because it is looked at only after every opponent.
    probe.player().health = 1;
    probe.opponents() = {onPlayer()};
    probe.items() = {itemOnPlayer(Type::HEALTH)};
    state.checkCollision();
    EXPECT_EQ(state.getNextState(), "ending");
    EXPECT_EQ(probe.player().health, 2u);
    EXPECT_TRUE(probe.opponents().empty());
    EXPECT_TRUE(probe.items().empty());

    // At full health the heart would be refused if it came first; after the
    // hit it is taken and makes up for it.
    InGameState fresh;
    InGameStateProbe other(fresh);
    other.player() = probe.player();
    other.player().health = 3;
    other.opponents() = {onPlayer()};
    other.items() = {itemOnPlayer(Type::HEALTH)};
    fresh.checkCollision();
    EXPECT_EQ(other.player().health, 3u);
    EXPECT_TRUE(other.items().empty());
}

// The game's rule, kept on purpose though it looks like a slip: the index
// moves on after a removal, so the opponent that slides into the freed place
// is looked at only in the next step.
TEST_F(Collision, AfterARemovalTheNextOpponentIsSkippedForThatStepByDesign) {
    // Two hitting opponents side by side: the second slides into the freed
    // place, which the index has already passed.
    probe.opponents() = {onPlayer(), onPlayer()};
    state.checkCollision();
    EXPECT_EQ(probe.player().health, 2u);
    EXPECT_EQ(probe.opponents().size(), 1u);
    state.checkCollision();
    EXPECT_EQ(probe.player().health, 1u);
    EXPECT_TRUE(probe.opponents().empty());

    // With one in between, both are reached in the same call.
    InGameState apart;
    InGameStateProbe a(apart);
    a.player() = probe.player();
    a.player().health = 3;
    a.opponents() = {onPlayer(), farAway(), onPlayer()};
    apart.checkCollision();
    EXPECT_EQ(a.player().health, 1u);
    ASSERT_EQ(a.opponents().size(), 1u);
    EXPECT_EQ(a.opponents()[0].x, 600);
}

TEST_F(Collision, AnOpponentOnItsTargetIsRemovedWithoutAHit) {
    Opponent arrived = onPlayer();
    arrived.targetX = arrived.x;
    arrived.targetY = arrived.y;
    Opponent halfway = farAway();
    halfway.targetX = halfway.x; // only one coordinate has landed
    probe.opponents() = {arrived, halfway};
    state.checkCollision();
    EXPECT_EQ(probe.player().health, 3u);
    ASSERT_EQ(probe.opponents().size(), 1u);
    EXPECT_EQ(probe.opponents()[0].y, 400);

    // The removal passes over the neighbour too: a hitting opponent right
    // behind an arrived one is not looked at in this call.
    probe.opponents() = {arrived, onPlayer()};
    state.checkCollision();
    EXPECT_EQ(probe.player().health, 3u);
    EXPECT_EQ(probe.opponents().size(), 1u);
    state.checkCollision();
    EXPECT_EQ(probe.player().health, 2u);
}

TEST_F(Collision, HeartIsTakenOnlyBelowFullHealth) {
    struct Case {
        unsigned health;
        unsigned after;
        bool taken;
    };
    for (const Case& c : {Case{1, 2, true}, Case{2, 3, true}, Case{3, 3, false}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.health << " hearts");
        probe.player().health = c.health;
        probe.items() = {itemOnPlayer(Type::HEALTH)};
        state.checkCollision();
        EXPECT_EQ(probe.player().health, c.after);
        EXPECT_EQ(probe.items().empty(), c.taken);
    }
}

TEST_F(Collision, DamageTakesOneAndNeverGoesBelowZero) {
    struct Case {
        unsigned health;
        unsigned after;
    };
    for (const Case& c : {Case{3, 2}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.health << " hearts");
        probe.player().health = c.health;
        probe.items() = {itemOnPlayer(Type::DAMAGE)};
        state.checkCollision();
        EXPECT_EQ(probe.player().health, c.after);
        EXPECT_TRUE(probe.items().empty());
        EXPECT_EQ(state.getNextState(), "") << "only an opponent ends the game";
    }
}

// The same rule for items, kept on purpose as well.
TEST_F(Collision, AfterAnItemRemovalTheNextItemIsSkippedForThatStepByDesign) {
    probe.items() = {itemOnPlayer(Type::DAMAGE), itemOnPlayer(Type::DAMAGE)};
    state.checkCollision();
    EXPECT_EQ(probe.player().health, 2u);
    EXPECT_EQ(probe.items().size(), 1u);
}

// The player's hitbox spans x 320..359 and y 220..275. A rectangle that only
// meets it along an edge shares no pixel with it.
TEST_F(Collision, TouchingAlongAnEdgeIsNoHit) {
    struct Case {
        const char* side;
        int x, y;
        bool hit;
    };
    // Opponents are 80x96 from their corner.
    const Case opponentCases[] = {
        {"left, touching", 240, 200, false},   {"left, one pixel in", 241, 200, true},
        {"right, touching", 360, 200, false},  {"right, one pixel in", 359, 200, true},
        {"above, touching", 300, 124, false},  {"above, one pixel in", 300, 125, true},
        {"below, touching", 300, 276, false},  {"below, one pixel in", 300, 275, true},
        {"corner to corner", 240, 124, false}, {"corner, one pixel in", 241, 125, true},
    };
    for (const Case& c : opponentCases) {
        SCOPED_TRACE(testing::Message() << "opponent " << c.side);
        probe.player().health = 3;
        Opponent o = farAway();
        o.x = c.x;
        o.y = c.y;
        probe.opponents() = {o};
        state.checkCollision();
        EXPECT_EQ(probe.player().health, c.hit ? 2u : 3u);
        EXPECT_EQ(probe.opponents().empty(), c.hit);
    }
    // Items are 24x24.
    const Case itemCases[] = {
        {"left, touching", 296, 230, false},  {"left, one pixel in", 297, 230, true},
        {"right, touching", 360, 230, false}, {"right, one pixel in", 359, 230, true},
        {"above, touching", 330, 196, false}, {"above, one pixel in", 330, 197, true},
        {"below, touching", 330, 276, false}, {"below, one pixel in", 330, 275, true},
    };
    for (const Case& c : itemCases) {
        SCOPED_TRACE(testing::Message() << "item " << c.side);
        probe.player().health = 2;
        probe.items() = {Item{c.x, c.y, Type::HEALTH}};
        state.checkCollision();
        EXPECT_EQ(probe.player().health, c.hit ? 3u : 2u);
        EXPECT_EQ(probe.items().empty(), c.hit);
    }
}

} // namespace
