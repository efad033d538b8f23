// moduletimer.h — the timer of a module as a plain record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

struct TimerRecord {
    std::uint8_t enabled = 0;
    std::uint8_t keyTable = 0;
    std::uint8_t key = 0;
    std::uint8_t unused3 = 0;   // named so that records compare bytewise
    std::uint32_t timeMs = 0;
};
static_assert(sizeof(TimerRecord) == 8 && offsetof(TimerRecord, timeMs) == 4);
