#include "entities/Player.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <utility>

namespace {

// Where the sprite may stand, from the field's layout: the 80x96 sprite wholly
// inside the 700x500 field, and never over the 105x40 health box.
bool allowed(int x, int y) {
    // x and y are the sprite's top left corner, so the largest values are 700 - 80 = 620 and 500 -
    // 96 = 404. The box fills the top left of the field, so comparing that one corner with its far
    // edges settles the overlap: (104, 39) touches, while (105, 39) and (104, 40) do not.
    const bool inField = x >= 0 && x + 80 <= 700 && y >= 0 && y + 96 <= 500;
    const bool overHealthBox = x < 105 && y < 40;
    return inField && !overHealthBox;
}

// Writes the position directly, without any move check; everything else keeps its default, which
// is why the table can expect a health of 3.
Player playerAt(int x, int y) {
    Player p;
    p.x = x;
    p.y = y;
    return p;
}

struct MoveCase {
    const char* label;
    int x, y;
    char axis;
    int delta;
    int wantX, wantY;
};

TEST(PlayerMove, EdgeCasesOfTheFieldAndTheHealthBox) {
    const MoveCase cases[] = {
        {"up from the start would enter the box", 40, 40, 'y', -10, 40, 40},
        {"left from the start stays below the box", 40, 40, 'x', -10, 30, 40},
        {"left at y 30 would enter the box", 110, 30, 'x', -10, 110, 30},
        {"left at y 40 passes under the box", 110, 40, 'x', -10, 100, 40},
        {"up at x 100 would enter the box", 100, 40, 'y', -10, 100, 40},
        {"right at x 620 would leave the field", 620, 200, 'x', 10, 620, 200},
        {"left at x 0 would leave the field", 0, 200, 'x', -10, 0, 200},
        {"up at y 0 would leave the field", 200, 0, 'y', -10, 200, 0},
        {"down at y 400 would leave the field", 200, 400, 'y', 10, 200, 400},
        {"a move to exactly x 620", 610, 200, 'x', 10, 620, 200},
        {"a move to exactly y 404", 200, 394, 'y', 10, 200, 404},
        {"no partial move up to the right edge", 615, 200, 'x', 10, 615, 200},
        {"no partial move up to the bottom", 200, 400, 'y', 10, 200, 400},
        {"x 104 still touches the box", 105, 39, 'x', -1, 105, 39},
        {"x 105 clears the box", 106, 0, 'x', -1, 105, 0},
        {"y 39 still touches the box", 104, 40, 'y', -1, 104, 40},
        {"y 39 is fine right of the box", 105, 40, 'y', -1, 105, 39},
        {"a step longer than the field", 300, 200, 'x', -700, 300, 200},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.label);
        Player p = playerAt(c.x, c.y);
        if (c.axis == 'x') {
            p.moveX(c.delta);
        } else {
            p.moveY(c.delta);
        }
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
        // A refused move costs no health either.
        EXPECT_EQ(p.health, 3u);
    }
}

// Every move is judged on the position it would produce, its own axis's new
// value with the other axis as it stands, and is taken whole or not at all.
TEST(PlayerMove, EachMoveTakenExactlyWhenItsTargetIsAllowed) {
    // The values sit on both sides of each limit once a delta is added: 94 + 10 = 104 still
    // touches the box in its rows, 95 + 10 = 105 clears it, and 610 + 10 = 620 just fits.
    const int xs[] = {0, 1, 10, 94, 95, 100, 104, 105, 106, 110, 115, 300, 610, 619, 620};
    const int ys[] = {0, 1, 10, 29, 30, 39, 40, 41, 49, 50, 200, 394, 400, 403, 404};
    // A step of 700 either way leaves the field from every start listed here.
    const int deltas[] = {-700, -10, -1, 1, 10, 700};
    for (int x : xs) {
        for (int y : ys) {
            if (!allowed(x, y)) {
                continue; // the rules never put the player there
            }
            for (int d : deltas) {
                SCOPED_TRACE(testing::Message() << "from (" << x << ", " << y << ") by " << d);
                Player horizontal = playerAt(x, y);
                horizontal.moveX(d);
                // From (110, 30) by -10 the target (100, 30) is in the box, so x stays 110; from
                // (110, 40) it becomes 100.
                EXPECT_EQ(horizontal.x, allowed(x + d, y) ? x + d : x);
                EXPECT_EQ(horizontal.y, y);

                Player vertical = playerAt(x, y);
                vertical.moveY(d);
                EXPECT_EQ(vertical.x, x);
                EXPECT_EQ(vertical.y, allowed(x, y + d) ? y + d : y);
            }
        }
    }
}

TEST(PlayerMove, StepsOfTenFromTheStartReachExactlyTheOpenGrid) {
    // Expected: multiples of 10, x 0..620, y 0..400, less the corner with
    // x at most 100 and y at most 30.
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x <= 620; x += 10) {
        for (int y = 0; y <= 400; y += 10) {
            if (!(x <= 100 && y <= 30)) {
                expected.insert({x, y});
            }
        }
    }

    const Player start;
    ASSERT_EQ(start.x, 40);
    ASSERT_EQ(start.y, 40);
    std::set<std::pair<int, int>> reached{{start.x, start.y}};
    std::deque<Player> frontier{start};
    while (!frontier.empty()) {
        const Player from = frontier.front();
        frontier.pop_front();
        for (int step : {-10, 10}) {
            for (bool horizontal : {true, false}) {
                Player next = from;
                if (horizontal) {
                    next.moveX(step);
                } else {
                    next.moveY(step);
                }
                if (reached.insert({next.x, next.y}).second) {
                    frontier.push_back(next);
                }
                // A player that can leave the field would walk on for ever.
                ASSERT_LE(reached.size(), expected.size())
                    << "reached (" << next.x << ", " << next.y << ")";
            }
        }
    }
    EXPECT_EQ(reached, expected);
}

} // namespace
