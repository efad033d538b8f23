// localtime.cpp — local time from clock_gettime and localtime_r, with a fixable clock.
#include "platform/localtime.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <mutex>

namespace {

// Reads the wall clock and the monotonic clock, and turns local calendar fields into seconds since
// 1970. GetLocalTime and CurrentCalendarTime look first at fixedTime, shared under fixedMutex, and
// ask the system only when it is empty. The monotonic readings ignore it, so intervals go on while
// the calendar stands still.
std::mutex fixedMutex;
std::optional<LocalTime> fixedTime;

}  // namespace

LocalTime GetLocalTime()
{
    {
        std::lock_guard lock(fixedMutex);
        if (fixedTime)
            return *fixedTime;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime t;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    t.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    t.day = static_cast<std::uint16_t>(parts.tm_mday);
    t.hour = static_cast<std::uint16_t>(parts.tm_hour);
    t.minute = static_cast<std::uint16_t>(parts.tm_min);
    t.second = static_cast<std::uint16_t>(parts.tm_sec);
    t.millisecond = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    return t;
}

void SetFixedLocalTime(std::optional<LocalTime> fixed)
{
    std::lock_guard lock(fixedMutex);
    fixedTime = fixed;
}

std::int64_t CurrentCalendarTime()
{
    {
        std::lock_guard lock(fixedMutex);
        // LocalCalendarTime takes no lock, so calling it with fixedMutex held cannot deadlock.
        if (fixedTime)
            return LocalCalendarTime(fixedTime->year, fixedTime->month, fixedTime->day, fixedTime->hour,
                                     fixedTime->minute, fixedTime->second, -1);
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t LocalCalendarTime(int year, int month, int day, int hour, int minute, int second, int isDst)
{
    constexpr std::int64_t kLastSecondOf3000 = 32535215999;  // 3000-12-31 23:59:59 UTC
    // Keeps the subtractions below from overflowing: INT_MIN - 1 does not fit an int.
    if (year < 0 || year > 10000 || month == std::numeric_limits<int>::min())
        return -1;                                            // far outside the range anyway
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = isDst;
    // mktime normalizes the fields: month 13 of 2023 becomes January 2024. Its failure value -1 is
    // caught by the test for negative seconds.
    const std::int64_t seconds = std::mktime(&parts);
    if (seconds < 0 || seconds > kLastSecondOf3000)
        return -1;
    return seconds;
}

std::int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t MonotonicUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
