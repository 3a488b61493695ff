#include "FieldFixture.h"

#include "entities/Opponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

auto* const heading = opponentHeading;

// Where a coordinate starting at c comes to rest on its way to t with steps of
// m: on t when the distance is a multiple of m, otherwise short of t by the
// remainder (from below) or by the step less the remainder (from above).
int restValue(int c, int t, int m) {
    const int d = std::abs(t - c);
    if (d % m == 0) {
        return t;
    }
    return c < t ? t - d % m : t - (m - d % m);
}

TEST(OpponentMove, EachAxisComesToRestWhereTheDistanceSays) {
    const int starts[] = {-80, -5, 0, 1, 2, 7, 13};
    const int targets[] = {-96, -1, 0, 3, 10, 11, 12, 20};
    for (int m : {1, 2, 3, 4, 7}) {
        for (int c : starts) {
            for (int t : targets) {
                SCOPED_TRACE(testing::Message() << "from " << c << " to " << t << " by " << m);
                const int calls = std::abs(t - c) / m + 2;
                Opponent alongX = heading(c, 50, t, 50);
                Opponent alongY = heading(50, c, 50, t);
                for (int i = 0; i < calls; ++i) {
                    alongX.move(m);
                    alongY.move(m);
                }
                EXPECT_EQ(alongX.x, restValue(c, t, m));
                EXPECT_EQ(alongX.y, 50);
                EXPECT_EQ(alongY.x, 50);
                EXPECT_EQ(alongY.y, restValue(c, t, m));
                // At rest means for good.
                for (int i = 0; i < 5; ++i) {
                    alongX.move(m);
                    alongY.move(m);
                }
                EXPECT_EQ(alongX.x, restValue(c, t, m));
                EXPECT_EQ(alongY.y, restValue(c, t, m));
            }
        }
    }
}

TEST(OpponentMove, ShortCrossingsStepByStep) {
    struct Walk {
        const char* label;
        int from, to;
        std::vector<int> after; // x after each call
    };
    const Walk walks[] = {
        {"upwards, the step past the target is taken back", 0, 10, {3, 6, 9, 9, 9}},
        {"downwards, the last step passes the target", 10, 0, {7, 4, 1, -2, -2, -2}},
        {"already on the target", 5, 5, {5, 5, 5}},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.label);
        Opponent o = heading(w.from, 7, w.to, 7);
        for (size_t i = 0; i < w.after.size(); ++i) {
            o.move(3);
            EXPECT_EQ(o.x, w.after[i]) << "after call " << i + 1;
            EXPECT_EQ(o.y, 7);
        }
    }
}

TEST(OpponentMove, DiagonalUntilOneAxisRests) {
    Opponent o = heading(0, 0, 30, 9);
    for (int i = 0; i < 3; ++i) {
        o.move(3);
    }
    EXPECT_EQ(o.x, 9);
    EXPECT_EQ(o.y, 9);
    for (int i = 0; i < 7; ++i) {
        o.move(3);
    }
    EXPECT_EQ(o.x, 30);
    EXPECT_EQ(o.y, 9);
}

TEST(OpponentMove, FullCrossingsOfTheField) {
    Opponent leftwards = heading(700, 100, -80, 100);
    for (int i = 0; i < 259; ++i) {
        leftwards.move(3);
    }
    EXPECT_EQ(leftwards.x, -77);
    leftwards.move(3);
    EXPECT_EQ(leftwards.x, -80) << "lands after 260 calls";
    leftwards.move(3);
    EXPECT_EQ(leftwards.x, -80);

    Opponent rightwards = heading(-80, 100, 780, 100);
    for (int i = 0; i < 285; ++i) {
        rightwards.move(3);
    }
    EXPECT_EQ(rightwards.x, 775);
    rightwards.move(3);
    EXPECT_EQ(rightwards.x, 778) << "rests after 286 calls";
    for (int i = 0; i < 3; ++i) {
        rightwards.move(3);
        EXPECT_EQ(rightwards.x, 778);
    }
}

// Opponents cross from just outside one edge to just outside the opposite
// one; only those that land on both target coordinates are ever removed.
class OpponentArrival : public FieldTest {};

TEST_F(OpponentArrival, OnlyRightEdgeOpponentsWhoseRowsDifferByThreesAreRemoved) {
    struct Edge {
        const char* label;
        bool horizontal; // crosses along x
        int from, to;    // along the crossing
        int parkedAt;    // where the crossing ends
    };
    const Edge edges[] = {
        {"top", false, -96, 596, 594},
        {"bottom", false, 500, -96, -97},
        {"left", true, -80, 780, 778},
        {"right", true, 700, -80, -80},
    };
    // Start and target across the crossing: small values cover every
    // remainder of the difference by 3, the large ones the far ends.
    const int across[] = {0, 1, 2, 3, 4, 5, 6, 7, 495, 496, 497, 498, 499};

    for (const Edge& e : edges) {
        for (int a : across) {
            for (int b : across) {
                SCOPED_TRACE(testing::Message()
                             << e.label << " edge, across from " << a << " to " << b);
                const Opponent o =
                    e.horizontal ? heading(e.from, a, e.to, b) : heading(a, e.from, b, e.to);
                Opponent moved = o;
                for (int i = 0; i < 300; ++i) {
                    moved.move(3);
                }
                EXPECT_EQ(e.horizontal ? moved.x : moved.y, e.parkedAt);

                probe.opponents() = {moved};
                state.checkCollision();
                const bool removed = probe.opponents().empty();
                const bool landsAcross = (a - b) % 3 == 0;
                const bool landsAlong = (e.to - e.from) % 3 == 0;
                EXPECT_EQ(removed, landsAlong && landsAcross);
                EXPECT_EQ(removed, std::string(e.label) == "right" && landsAcross);
                EXPECT_EQ(probe.player().health, 3u) << "a parked opponent never hits";
            }
        }
    }
}

} // namespace
