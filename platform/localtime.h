// localtime.h — the local time as eight 16-bit words, and a clock tests can fix.
#pragma once

#include <cstdint>
#include <optional>

// Same word order as the bus monitor records and the error messages keep.
struct LocalTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;  // 0 = Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};
static_assert(sizeof(LocalTime) == 16);

// The wall clock in local time, or the fixed time a test has set.
LocalTime GetLocalTime();

// Tests pin the clock with a value and release it with std::nullopt.
void SetFixedLocalTime(std::optional<LocalTime> fixed);

// Seconds since 1970 of GetLocalTime(): the wall clock, or the fixed time a test has set.
std::int64_t CurrentCalendarTime();

// Local date and time to seconds since 1970. Fields out of their range roll over into the
// next larger one; isDst 0 reads the time as standard time, -1 lets the time zone decide.
// Gives -1 for times before 1970 or after the year 3000, the range the project files allow.
std::int64_t LocalCalendarTime(int year, int month, int day, int hour, int minute, int second, int isDst);

// Milliseconds of the monotonic clock, for time-outs and intervals.
std::int64_t MonotonicMs();
// The same clock in microseconds, for pauses that must not last a millisecond longer.
std::int64_t MonotonicUs();
