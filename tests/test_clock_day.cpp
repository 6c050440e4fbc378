// A whole day of Clock mode, twice: from two minutes to midnight and from
// half past nine, each for 24 hours of simulated local time (and 5 seconds,
// so that the last turn's point is in). Every frame of the real match is
// drawn, so each run takes a couple of minutes of real time: these tests
// carry the label "long".
#include <cstdio>

#include "clock_run.h"

namespace {

void expect_keeps_time_all_day(const ClockFigures &f)
{
    EXPECT_EQ(f.minute_turns, 24 * 60);
    EXPECT_EQ(f.misses, f.minute_turns) << f.first_fault;
    EXPECT_EQ(f.right_misses, 24);
    EXPECT_EQ(f.left_misses, 24 * 59);
    EXPECT_EQ(f.unordered_misses, 0) << f.first_fault;
    EXPECT_EQ(f.wrong_points, 0) << f.first_fault;
    EXPECT_EQ(f.frames_off, 0) << f.first_fault;
    EXPECT_EQ(f.pixel_faults, 0) << f.first_fault;
    EXPECT_GE(f.pixel_checks, f.seconds - 10);
    // Late by at most three seconds after a turn, never early.
    EXPECT_LE(f.longest_behind_ms, 3000);
    EXPECT_EQ(f.frames_ahead, 0);
    EXPECT_LE(f.longest_off_run_s, 3);
    // No drift: the day ends as it began, on the local time.
    EXPECT_EQ(f.end_hour, f.local_end_hour);
    EXPECT_EQ(f.end_minute, f.local_end_minute);
}

constexpr Uint32 DAY_MS = 24u * 3600u * 1000u + 5000u;

TEST_F(SeamTest, ClockKeepsTimeForADayFromTwoMinutesToMidnight)
{
    const ClockFigures f = run_clock(23, 58, 0, DAY_MS);
    printf("23:58 + 24 h: %s\n", describe(f).c_str());
    expect_keeps_time_all_day(f);
    EXPECT_EQ(f.end_hour, 23);
    EXPECT_EQ(f.end_minute, 58);
}

TEST_F(SeamTest, ClockKeepsTimeForADayFromHalfPastNine)
{
    const ClockFigures f = run_clock(9, 30, 0, DAY_MS, SKIN_FUTURE);
    printf("09:30 + 24 h: %s\n", describe(f).c_str());
    expect_keeps_time_all_day(f);
    EXPECT_EQ(f.end_hour, 9);
    EXPECT_EQ(f.end_minute, 30);
}

} // namespace
