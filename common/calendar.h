// calendar.h — month lengths, Easter, Advent, weekdays and the public holidays of a year.
#pragma once

#include <cstdint>
#include <vector>

// Days of month 1..12 by the Gregorian leap rule; 0 for any other month number.
int GetDaysInMonth(int year, int month);

// Day of the year (1 = 1 January) of Easter Sunday, by Gauss's rule.
int GetEasterSundayDayOfYear(int year);

// 0 = Sunday .. 6 = Saturday; -1 before March 1600, for a month outside 1..12 or a day
// outside 0..31. Defined for the years 1600 to 2399.
int GetWeekday(int year, int month, int day);

// Day of the year of the fourth Sunday of Advent (the Sunday from 18 to 24 December).
int GetFourthAdventDayOfYear(int year);

struct HolidayDate {
    std::int32_t day = 0;
    std::int32_t month = 0;

    friend bool operator==(const HolidayDate&, const HolidayDate&) = default;
};

inline constexpr int kHolidayListSize = 18;

// The public holidays of a year in calendar order, New Year first, between 11 and
// kHolidayListSize dates. regionMask holds the 20 region bits of the I-Port timer's holiday window.
std::vector<HolidayDate> GetPublicHolidays(int year, std::uint32_t regionMask);
