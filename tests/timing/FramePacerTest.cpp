#include "timing/FramePacer.h"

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
    // A counter read soon after start-up, short of one period or even at 0:
    // the first frame still goes on at once, and the next is due a period on.
    FramePacer young(60);
    play(young, {{50, 50}, {60, 150}});
    FramePacer fromZero(60);
    play(fromZero, {{0, 0}, {10, 100}});
}

TEST(FramePacerSchedule, ALateFrameKeepsTheGridAndMakesUpWhatItHeldUp) {
    FramePacer pacer(60);
    play(pacer, {
                    {1000, 1000},
                    {1010, 1100},
                    {1350, 1350}, // due at 1200: late, so no wait at all,
                    {1360, 1360}, // nor for the pass due at 1300,
                    {1370, 1400}, // and the grid is where it was
                    {1400, 1500},
                });
    FramePacer lessThanAPeriod(60);
    play(lessThanAPeriod, {
                              {1000, 1000},
                              {1010, 1100},
                              {1250, 1250}, // 50 counts past 1200: late, if not by much
                              {1260, 1300}, // 1300 on the old grid, not a period on from 1250
                          });
    FramePacer exact(60);
    play(exact, {
                    {1000, 1000},
                    {1010, 1100},
                    {1200, 1200}, // done right when the next is due: no wait
                    {1210, 1300}, // and on from there
                });
    FramePacer justUnderTheLimit(60);
    play(justUnderTheLimit, {
                                {1000, 1000},
                                {1010, 1100},
                                {1499, 1499}, // 299 counts past 1200: three made up,
                                {1499, 1499},
                                {1499, 1499},
                                {1499, 1500}, // then 1500 is still ahead
                            });
}

TEST(FramePacerSchedule, AFrameTooLateToMakeUpRestartsFromNow) {
    FramePacer threePeriods(60);
    play(threePeriods, {
                           {1000, 1000},
                           {1010, 1100},
                           {1500, 1500}, // three periods past 1200: lost, on from now
                           {1510, 1600}, // not a burst for 1200, 1300 and 1400
                       });
    // Passes that take most of a period make up slowly: after three made
    // up in a row the schedule starts again rather than running a fourth.
    FramePacer slowCatchUp(60);
    play(slowCatchUp, {
                          {1000, 1000},
                          {1010, 1100},
                          {1480, 1480}, // due at 1200
                          {1560, 1560}, // 1300
                          {1640, 1640}, // 1400
                          {1720, 1720}, // 1500 is late too, but three were made up
                          {1730, 1820},
                      });
    // A frame ending even a little late is one made up: the fourth such in a
    // row starts the schedule again, however little each was late.
    FramePacer everyFrameLate(60);
    play(everyFrameLate, {
                             {1000, 1000},
                             {1010, 1100},
                             {1250, 1250}, // 50 past 1200
                             {1350, 1350}, // 50 past 1300
                             {1450, 1450}, // 50 past 1400
                             {1550, 1550}, // the fourth late: on from now
                             {1560, 1650}, // not 1600 on the old grid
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

// Leaves pacing as the test found it: it is shared by every screen.
class PacingKept {
public:
    PacingKept() : was(FramePacer::isEnabled()) {}
    ~PacingKept() { FramePacer::setEnabled(was); }

private:
    bool was;
};

struct Wait {
    Uint64 now;
    bool pacing;
    Uint64 counts; // what countsToWait answers
};

TEST(FramePacerWait, SleepsOutTheScheduleOnlyWhilePacingIsOn) {
    const PacingKept kept;
    FramePacer pacer(60);
    const std::vector<Wait> waits = {
        {1000, true, 0},  // the first frame
        {1010, true, 90}, // due at 1100
        {1110, false, 0}, // due at 1200, but pacing is off
        {1210, true, 90}, // due at 1300: the schedule went on while off
        {1300, false, 0}, // due at 1400
        {1450, true, 50}, // due at 1500
        {1650, true, 0},  // due at 1600: late, no wait
        {1660, true, 40}, // due at 1700, on the grid kept
    };
    int n = 0;
    for (const Wait& w : waits) {
        SCOPED_TRACE(testing::Message() << "call " << ++n << " at " << w.now
                                        << (w.pacing ? ", pacing on" : ", pacing off"));
        FramePacer::setEnabled(w.pacing);
        EXPECT_EQ(pacer.countsToWait(w.now, frequency), w.counts);
    }
}

} // namespace
