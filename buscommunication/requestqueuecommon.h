// requestqueuecommon.h — telegram comparisons shared by the request queue's source files.
#pragma once

#include <algorithm>

#include "buscommunication/requestentry.h"
#include "common/ownsegment.h"
#include "protocol/telegram.h"

inline bool SameBytes(const Telegram& a, const Telegram& b, int length)
{
    return std::equal(a.bytes.begin(), a.bytes.begin() + length, b.bytes.begin());
}

inline bool IsGroupTelegram(const Telegram& telegram)
{
    return (telegram.bytes[1] & kHeaderGroupTarget) != 0;
}

// Same segment byte, same module or group, and the same kind of target.
inline bool SameTarget(const Telegram& a, const Telegram& b)
{
    return a.bytes[3] == b.bytes[3] && a.bytes[4] == b.bytes[4] && IsGroupTelegram(a) == IsGroupTelegram(b);
}

// On the wire and its echo not back yet.
inline bool AwaitsEcho(const RequestEntry& entry)
{
    return (entry.flags & RequestFlag::kSent) && !(entry.flags & RequestFlag::kEchoSeen);
}

// The segment byte telegrams to this segment carry: the own segment is 0.
inline int TableSegmentByte(int segment)
{
    return segment == OwnSegmentId() ? 0 : segment;
}
