// timeouttimer.cpp — time-outs on the monotonic clock.
#include "common/timeouttimer.h"

#include "platform/localtime.h"

// Start and IsExpired read the monotonic clock once and pass it to the StartAt and IsExpiredAt
// forms, so both ways in follow the same rules.
bool TimeoutTimer::Start(std::uint32_t ms)
{
    return StartAt(ms, MonotonicMs());
}

bool TimeoutTimer::IsExpired() const
{
    return IsExpiredAt(MonotonicMs());
}

bool TimeoutTimer::StartAt(std::uint32_t ms, std::int64_t nowMs)
{
    if (ms == 0) {
        *this = TimeoutTimer{};
        return false;
    }
    startMs_ = nowMs;
    timeoutMs_ = ms;
    active_ = true;
    return true;
}

bool TimeoutTimer::IsExpiredAt(std::int64_t nowMs) const
{
    // Strictly more: started at 1000 with 100 ms, the timer still runs at 1100 and has expired at
    // 1101.
    return active_ && nowMs - startMs_ > timeoutMs_;
}

std::int64_t TimeoutTimer::RemainingMs() const
{
    return active_ ? startMs_ + timeoutMs_ - MonotonicMs() : 0;
}

TimeoutTimer& GlobalTimeoutTimer()
{
    static TimeoutTimer timer;
    return timer;
}

std::int64_t GetTimeoutRemainingMs()
{
    return GlobalTimeoutTimer().RemainingMs();
}
