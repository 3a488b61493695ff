#include "FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counter of 6000 counts a second makes the period of 60 frames a
// second exactly 100 counts.
constexpr Uint64 frequency = 6000;

struct Call {
    Uint64 now;
    Uint64 until; // what schedule answers: now itself means no wait
};

void play(FramePacer& pacer, const std::vector<Call>& calls) {
    int n = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(testing::Message() << "call " << ++n << " at " << c.now);
        EXPECT_EQ(pacer.schedule(c.now, frequency), c.until);
    }
}

TEST(FramePacerSchedule, FirstFrameStartsTheScheduleThenOnePeriodApart) {
    FramePacer pacer(60);
    play(pacer, {
                    {1000, 1000}, // no wait before the first frame
                    {1010, 1100}, // due one period after the first
                    {1100, 1200}, // woke on time: the next is one period on
                    {1234, 1300}, // a slow frame that is not late: still on the grid
                    {1399, 1400}, // one count short of late
                });
}

TEST(FramePacerSchedule, ALateFrameRestartsFromNowWithoutCatchingUp) {
    FramePacer pacer(60);
    play(pacer, {
                    {1000, 1000},
                    {1010, 1100},
                    {1350, 1350}, // due at 1200: late, so no wait at all
                    {1360, 1450}, // and the next is a full period after it,
                    {1460, 1550}, // not a burst to make up for 1200 and 1300
                });
    FramePacer lessThanAPeriod(60);
    play(lessThanAPeriod, {
                              {1000, 1000},
                              {1010, 1100},
                              {1250, 1250}, // 50 counts past 1200: late, if not by much
                              {1260, 1350}, // a period on from it, not 1300 on the old grid
                          });
    FramePacer exact(60);
    play(exact, {
                    {1000, 1000},
                    {1010, 1100},
                    {1200, 1200}, // done right when the next is due: no wait
                    {1210, 1300}, // and on from there
                });
}

TEST(FramePacerSchedule, ComingBackAfterALongAbsenceRestarts) {
    FramePacer pacer(60);
    play(pacer, {
                    {1000, 1000},
                    {1010, 1100},
                    {600000, 600000}, // the screen was left and entered again
                    {600001, 600100},
                });
}

TEST(FramePacerSchedule, ThePeriodFollowsTheFrameRate) {
    FramePacer thirty(30);
    play(thirty, {{500, 500}, {510, 700}, {700, 900}});
}

} // namespace
