// sessionscans.cpp — what the bus scans share: the pause between their sending steps and the test of their state.
#include <algorithm>

#include "buscommunication/sessionbase.h"
#include "platform/localtime.h"

bool SessionBase::StillIn(std::uint32_t state)
{
    // A segment search is a bit of its own; every other scan state is the whole word.
    if (state == SessionState::kSearchSegmentModules)
        return (GetState() & state) != 0;
    return GetState() == state;
}

std::int64_t SessionBase::ScanNow() const
{
    return scanClock_ ? scanClock_() : MonotonicMs();
}

void SessionBase::ScanPause(std::int64_t dueInMs)
{
    // With a clock of its own (tests) time passes by that clock, so the pause only gives the
    // other threads a moment.
    const std::int64_t cap = scanClock_ ? 1 : std::clamp<std::int64_t>(dueInMs, 1, kAnswerTickMs);
    WaitForWork(cap);
}
