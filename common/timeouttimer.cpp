// timeouttimer.cpp — time-outs on the monotonic clock.
#include "common/timeouttimer.h"

#include "platform/localtime.h"

bool TimeoutTimer::Start(std::uint32_t ms)
{
    if (ms == 0) {
        *this = TimeoutTimer{};
        return false;
    }
    startMs_ = MonotonicMs();
    timeoutMs_ = ms;
    active_ = true;
    return true;
}

bool TimeoutTimer::IsExpired() const
{
    return active_ && MonotonicMs() - startMs_ > timeoutMs_;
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
