// calendar.cpp — month lengths, Easter, Advent, weekdays and the public holidays of a year.
#include "common/calendar.h"

#include <algorithm>
#include <array>

namespace {

// Century value of the weekday rule; the 2300s value also serves every later year.
int CenturyValue(int year)
{
    struct Century {
        int endYear;  // first year after the century
        int value;
    };
    static constexpr Century kCenturies[] = {{1700, 6}, {1800, 4}, {1900, 2}, {2000, 0},
                                             {2100, 6}, {2200, 4}, {2300, 2}};
    // Finds the first row whose endYear lies after the year: 1999 takes the 2000 row with 0, while
    // 2000 takes the 2100 row with 6.
    const auto it = std::ranges::upper_bound(kCenturies, year, {}, &Century::endYear);
    return it == std::end(kCenturies) ? 0 : it->value;
}

// Sums the months before the given one, so adding a day of the month gives the day of the year:
// March 2024 starts after 31 + 29 = 60 days.
int DaysBeforeMonth(int year, int month)
{
    int days = 0;
    for (int m = 1; m < month; ++m)
        days += GetDaysInMonth(year, m);
    return days;
}

// The reverse of DaysBeforeMonth plus a day: day 61 of 2024 loses 31, then 29, and becomes 1
// March.
HolidayDate DateOfDayOfYear(int year, int dayOfYear)
{
    int month = 1;
    while (month < 12 && dayOfYear > GetDaysInMonth(year, month)) {
        dayOfYear -= GetDaysInMonth(year, month);
        ++month;
    }
    return {dayOfYear, month};
}

enum class Anchor { Fixed, Easter, FourthAdvent };

struct HolidayRule {
    Anchor anchor;
    int day;    // day of a fixed date, else days after the anchor
    int month;  // fixed dates only
    // One bit a region; a rule applies when it shares at least one bit with the caller's mask.
    std::uint32_t regions;  // 0: every region
};

// GetPublicHolidays emits its dates in the order of these rows and does not sort them.
constexpr HolidayRule kHolidays[] = {
    {Anchor::Fixed, 1, 1, 0},
    {Anchor::Fixed, 6, 1, 0x1000F},
    {Anchor::Easter, -2, 0, 0},          // Good Friday
    {Anchor::Easter, 0, 0, 0},
    {Anchor::Easter, 1, 0, 0},
    {Anchor::Fixed, 1, 5, 0},
    {Anchor::Easter, 39, 0, 0},          // Ascension
    {Anchor::Easter, 49, 0, 0},          // Whit Sunday
    {Anchor::Easter, 50, 0, 0},
    {Anchor::Easter, 60, 0, 0x8B90F},    // Corpus Christi
    {Anchor::Fixed, 8, 8, 0x4},
    {Anchor::Fixed, 15, 8, 0x200C},
    {Anchor::Fixed, 3, 10, 0},
    {Anchor::Fixed, 31, 10, 0xFC6E0},
    {Anchor::Fixed, 1, 11, 0x380F},
    {Anchor::FourthAdvent, -32, 0, 0xC000},  // day of repentance, the Wednesday before 23 November
    {Anchor::Fixed, 25, 12, 0},
    {Anchor::Fixed, 26, 12, 0},
};
// Each row adds at most one date, so the table's size is also the longest list a caller can get.
static_assert(std::size(kHolidays) == kHolidayListSize);

}  // namespace

int GetDaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    // 1900 divides by 100 but not by 400 and keeps 28 days; 2000 gets 29.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int GetEasterSundayDayOfYear(int year)
{
    const int k = year / 100;
    const int p = (8 * k + 13) / 25;
    const int q = year / 400;
    const int m = (15 + k - p - q) % 30;
    const int n = (4 + k - q) % 7;
    const int d = (19 * (year % 19) + m) % 30;
    // For 2024, m = 24 and n = 5 give d = 4 and e = 5, so march = 31: Easter on 31 March, day 60 +
    // 31 = 91.
    const int e = (2 * (year % 4) + 4 * (year % 7) + 6 * d + n) % 7;
    const int march = 22 + d + e;
    if (march <= 31)
        return DaysBeforeMonth(year, 3) + march;
    int april = d + e - 9;
    // The rule's two exceptions, which pull the latest results back by a week. Both keep the
    // Sunday.
    if (april == 26)
        april = 19;
    else if (april == 25 && d == 28 && year % 19 > 10)
        april = 18;
    return DaysBeforeMonth(year, 4) + april;
}

int GetWeekday(int year, int month, int day)
{
    static constexpr std::array<int, 12> kMonthKeys = {1, 4, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
    if (year < 1600 || month < 1 || month > 12 || day < 0 || day > 31)
        return -1;
    // January and February count as the end of the previous year, so that a leap day comes last in
    // its counted year. This is why January 1600 is refused below.
    const int countedYear = month <= 2 ? year - 1 : year;
    if (countedYear < 1600)
        return -1;
    const int r = countedYear % 100;
    // 31 March 2024: 6 + 3 + 6 + 24 + 31 = 70, remainder 0, a Sunday.
    return (CenturyValue(countedYear) + kMonthKeys[month - 1] + r / 4 + r + day) % 7;
}

int GetFourthAdventDayOfYear(int year)
{
    const int r = year % 100;
    // b is the weekday of 24 December; 29 is December's key 5 plus the day 24. For 2024 the sum 65
    // leaves 2, a Tuesday, and the Sunday is 24 - 2 = 22 December.
    const int b = (r / 4 + r + 29 + CenturyValue(year)) % 7;
    return 24 - b + DaysBeforeMonth(year, 12);
}

std::vector<HolidayDate> GetPublicHolidays(int year, std::uint32_t regionMask)
{
    const int easter = GetEasterSundayDayOfYear(year);
    std::vector<HolidayDate> list;
    list.reserve(kHolidayListSize);
    for (const HolidayRule& rule : kHolidays) {
        // A mask of 0 still yields the rules that hold in every region.
        if (rule.regions != 0 && (rule.regions & regionMask) == 0)
            continue;
        switch (rule.anchor) {
        case Anchor::Fixed:
            list.push_back({rule.day, rule.month});
            break;
        case Anchor::Easter:
            // Two rules may meet on one date, which is then listed twice: Easter on 23 March 2008
            // puts Ascension on 1 May.
            list.push_back(DateOfDayOfYear(year, easter + rule.day));
            break;
        case Anchor::FourthAdvent:
            list.push_back(DateOfDayOfYear(year, GetFourthAdventDayOfYear(year) + rule.day));
            break;
        }
    }
    return list;
}
