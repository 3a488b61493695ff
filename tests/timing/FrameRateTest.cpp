// The game keeps the steps a second it promises its players. The pacer and
// the gate take their rate from the same header as the game, so a header
// that drifted would slow or speed the whole game with each of them agreeing
// with it: the rate is held here to the promise the timed tests hold the
// running game to (KESTRIVAL_FRAME_RATE, tests/support/PromisedRate.cmake).

#include "timing/FrameRate.h"

#include <gtest/gtest.h>

TEST(FrameRate, IsTheRatePromised) {
    EXPECT_EQ(gameFrameRate, KESTRIVAL_FRAME_RATE);
}
