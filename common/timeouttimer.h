// timeouttimer.h — a time-out on the monotonic clock for the bus layer and the random source.
#pragma once

#include <cstdint>

class TimeoutTimer {
public:
    // 0 clears the timer (inactive) and gives false; otherwise it starts now and gives true.
    bool Start(std::uint32_t ms);
    // True when the timer is active and more than its time-out has passed since the start.
    bool IsExpired() const;
    // Milliseconds until it expires: 0 when inactive, negative once it has expired.
    std::int64_t RemainingMs() const;
    bool IsActive() const { return active_; }

    // The same, on a clock the caller reads (the request queue runs on one that tests drive).
    bool StartAt(std::uint32_t ms, std::int64_t nowMs);
    bool IsExpiredAt(std::int64_t nowMs) const;
    // Active and not yet expired.
    bool IsRunningAt(std::int64_t nowMs) const { return active_ && !IsExpiredAt(nowMs); }
    std::int64_t TimeoutMs() const { return timeoutMs_; }
    // Milliseconds until IsExpiredAt turns true: 0 when inactive or already expired.
    std::int64_t RemainingMsAt(std::int64_t nowMs) const
    {
        return active_ && !IsExpiredAt(nowMs) ? startMs_ + timeoutMs_ - nowMs + 1 : 0;
    }

private:
    std::int64_t startMs_ = 0;
    std::int64_t timeoutMs_ = 0;
    bool active_ = false;
};

// The one shared timer of the random source; only the random-number functions start and read it.
TimeoutTimer& GlobalTimeoutTimer();

// RemainingMs of the shared timer.
std::int64_t GetTimeoutRemainingMs();
