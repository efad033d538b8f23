// calendartests.cpp — month lengths, Easter, Advent, weekdays and public holidays.
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "common/calendar.h"

// Checks the calendar functions against known dates, mainly at the edges of their rules. Days of
// the year count from 1 and weekdays from Sunday as 0. Invalid input is answered with a value, 0
// days or weekday -1.
TEST(Calendar, DaysInMonth)
{
    // 1900 is a century year without a leap day; 2000 divides by 400 and has one.
    const std::array<std::tuple<int, int, int>, 7> cases = {{
        {1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2026, 2, 28}, {2026, 4, 30}, {2026, 12, 31}, {2026, 13, 0},
    }};
    for (const auto& [year, month, days] : cases)
        EXPECT_EQ(GetDaysInMonth(year, month), days) << year << "-" << month;
    EXPECT_EQ(GetDaysInMonth(2026, 0), 0);
}

TEST(Calendar, EasterSunday)
{
    // 5 April is day 31 + 28 + 31 + 5 = 95. In 2024 the leap day makes 31 March day 91.
    const std::array<std::pair<int, int>, 6> cases = {{
        {2026, 95},   // 5 April
        {2019, 111},  // 21 April
        {2025, 110},  // 20 April
        {1981, 109},  // 19 April: the 26 April rule
        {1954, 108},  // 18 April: the 25 April rule
        {2024, 91},   // 31 March of a leap year
    }};
    for (const auto& [year, day] : cases)
        EXPECT_EQ(GetEasterSundayDayOfYear(year), day) << year;
}

TEST(Calendar, Weekday)
{
    // The supported range begins between 1 February and 1 March 1600, and the last day of 2399 is
    // still inside.
    const std::array<std::tuple<int, int, int, int>, 10> cases = {{
        {2026, 12, 13, 0},
        {2000, 1, 1, 6},
        {2024, 2, 29, 4},
        {1600, 3, 1, 3},
        {2399, 12, 31, 5},
        {1600, 2, 1, -1},
        {1599, 12, 31, -1},
        {2026, 13, 1, -1},
        {2026, 12, 32, -1},
        {2026, 12, -1, -1},
    }};
    for (const auto& [year, month, day, weekday] : cases)
        EXPECT_EQ(GetWeekday(year, month, day), weekday) << year << "-" << month << "-" << day;
}

TEST(Calendar, FourthAdvent)
{
    // 334 days precede December, 335 in a leap year.
    EXPECT_EQ(GetFourthAdventDayOfYear(2026), 334 + 20);
    EXPECT_EQ(GetFourthAdventDayOfYear(2024), 335 + 22);
    EXPECT_EQ(GetFourthAdventDayOfYear(2023), 334 + 24);  // 24 December itself
    // 25 December 2022 is itself a Sunday, so the fourth Advent falls on the 18th, its earliest
    // date.
    EXPECT_EQ(GetFourthAdventDayOfYear(2022), 334 + 18);
}

TEST(Calendar, PublicHolidaysByRegion)
{
    using Dates = std::vector<HolidayDate>;
    // Dates are day first, then month. Region mask 0 gives the holidays that every region has.
    const Dates everywhere2026 = {{1, 1}, {3, 4},  {5, 4},  {6, 4},   {1, 5},  {14, 5},
                                  {24, 5}, {25, 5}, {3, 10}, {25, 12}, {26, 12}};
    EXPECT_EQ(GetPublicHolidays(2026, 0), everywhere2026);
    // Regions share holidays, yet with many bits set each date appears once. The vector comparison
    // checks the order as well.
    EXPECT_EQ(GetPublicHolidays(2026, 0xFFFFF),
              (Dates{{1, 1}, {6, 1}, {3, 4}, {5, 4}, {6, 4}, {1, 5}, {14, 5}, {24, 5}, {25, 5}, {4, 6}, {8, 8},
                     {15, 8}, {3, 10}, {31, 10}, {1, 11}, {18, 11}, {25, 12}, {26, 12}}));
    EXPECT_EQ(GetPublicHolidays(2026, 0x2),  // second region: Epiphany, Corpus Christi, All Saints
              (Dates{{1, 1}, {6, 1}, {3, 4}, {5, 4}, {6, 4}, {1, 5}, {14, 5}, {24, 5}, {25, 5}, {4, 6}, {3, 10},
                     {1, 11}, {25, 12}, {26, 12}}));
    EXPECT_EQ(GetPublicHolidays(2026, 0x4000),  // day of repentance and Reformation Day
              (Dates{{1, 1}, {3, 4}, {5, 4}, {6, 4}, {1, 5}, {14, 5}, {24, 5}, {25, 5}, {3, 10}, {31, 10}, {18, 11},
                     {25, 12}, {26, 12}}));
    // Index 11 also fixes the position: eleven holidays must come before it, and at() throws if
    // the list is shorter.
    EXPECT_EQ(GetPublicHolidays(2024, 0x8000).at(11), (HolidayDate{20, 11}));  // day of repentance, leap year
}
