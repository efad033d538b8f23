// localtime.cpp — local time from clock_gettime and localtime_r, with a fixable clock.
#include "localtime.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace {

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

std::int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
