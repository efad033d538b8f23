// timeouttimertests.cpp — time-outs on the monotonic clock and the log date-time stamp.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/datetimestamp.h"
#include "common/timeouttimer.h"

// The sleep outlasts the first start of 1 ms, so a timer that Start(0) had not cleared would
// report expiry here.
TEST(TimeoutTimer, ZeroClearsTheTimer)
{
    TimeoutTimer timer;
    ASSERT_TRUE(timer.Start(1));
    EXPECT_FALSE(timer.Start(0));
    EXPECT_FALSE(timer.IsActive());
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_FALSE(timer.IsExpired());
    EXPECT_EQ(timer.RemainingMs(), 0);
}

TEST(TimeoutTimer, RunsUntilItsTimeHasPassed)
{
    TimeoutTimer timer;
    EXPECT_TRUE(timer.Start(60000));
    EXPECT_TRUE(timer.IsActive());
    EXPECT_FALSE(timer.IsExpired());
    EXPECT_GT(timer.RemainingMs(), 0);
    EXPECT_LE(timer.RemainingMs(), 60000);

    // A new start replaces the running 60 seconds without a clear in between.
    ASSERT_TRUE(timer.Start(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(timer.IsExpired());
    // The remaining time runs on below zero after expiry, whereas a cleared timer reports exactly
    // 0.
    EXPECT_LT(timer.RemainingMs(), 0);
}

TEST(TimeoutTimer, RemainingTimeOfTheSharedTimer)
{
    GlobalTimeoutTimer().Start(0);
    EXPECT_EQ(GetTimeoutRemainingMs(), 0);
    GlobalTimeoutTimer().Start(60000);
    EXPECT_GT(GetTimeoutRemainingMs(), 0);
    // The shared timer outlives this test, so it is left cleared.
    GlobalTimeoutTimer().Start(0);
}

// The third and last values do not appear in the text. A year below 1000 is padded with a blank to
// four places.
TEST(DateTimeStamp, DayMonthYearAndTimeWithATrailingBlank)
{
    EXPECT_EQ(FormatDateTimeStamp(LocalTime{2024, 3, 2, 5, 7, 8, 9, 10}), "05.03.2024 07:08:09 ");
    EXPECT_EQ(FormatDateTimeStamp(LocalTime{999, 12, 0, 31, 23, 59, 0, 0}), "31.12. 999 23:59:00 ");
}
