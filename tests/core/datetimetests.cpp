// datetimetests.cpp — date and time texts, packed dates, the asctime text and the fixable clock.
#include <gtest/gtest.h>

#include <ctime>

#include "common/datetimetext.h"
#include "platform/localtime.h"

// Times are seconds since 1970 for the test time zone Europe/Berlin.
TEST(DateTimeText, ParseDateAndTime)
{
    EXPECT_EQ(ParseDateTimeText("24.12.2026 18:30:00"), 1798133400);
    EXPECT_EQ(ParseDateTimeText("18:30 24.12.2026"), 1798133400);
    EXPECT_EQ(ParseDateTimeText("search from 24.12.2026"), 1798066800);
    EXPECT_EQ(ParseDateTimeText("1.7.2026 12:00"), 1782903600);  // read as standard time
    EXPECT_EQ(ParseDateTimeText("18:30"), -1);
    EXPECT_EQ(ParseDateTimeText(""), -1);
    EXPECT_EQ(ParseDateTimeText("1.1.1969"), -1);
    EXPECT_EQ(ParseDateTimeText("1.1.99999999999"), -1);
    EXPECT_EQ(ParseDateTimeText("1.-2147483648.2026"), -1);  // month - 1 would not fit an int
}

TEST(DateTimeText, PackedDates)
{
    EXPECT_EQ(PackedDateToTime(0x240C0E), 1797202800);  // 14 December 2026
    EXPECT_EQ(PackedDateToTime(0x240C0F) - PackedDateToTime(0x240C0E), 86400);
    EXPECT_EQ(PackedDateToTime(0x240D01), PackedDateToTime(0x250101));  // month 13 rolls over
}

TEST(DateTimeText, AscTime)
{
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_wday = 1;
    EXPECT_EQ(FormatAscTime(t), "Mon Dec 14 09:05:00 2026\n");
    t.tm_mday = 4;
    t.tm_wday = 5;
    EXPECT_EQ(FormatAscTime(t), "Fri Dec  4 09:05:00 2026\n");
    t.tm_wday = 7;
    EXPECT_EQ(FormatAscTime(t), "");
    t.tm_wday = 0;
    t.tm_mon = -1;
    EXPECT_EQ(FormatAscTime(t), "");
}

TEST(LocalTimeClock, CalendarTimeFollowsTheFixedClock)
{
    SetFixedLocalTime(LocalTime{2026, 12, 1, 14, 9, 5, 0, 0});
    EXPECT_EQ(CurrentCalendarTime(), 1797235500);
    SetFixedLocalTime(std::nullopt);
    EXPECT_GT(CurrentCalendarTime(), 1797235500 - 10LL * 365 * 86400);
}
