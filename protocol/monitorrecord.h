// monitorrecord.h — one frame as the bus monitor receives it: when it was read, its bytes, and how often it had been repeated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/localtime.h"
#include "protocol/telegram.h"

// Raw bytes that form no frame travel in the telegram area as: byte 0 = 0, byte 1 = 0xFF,
// byte 2 = the number of bytes, bytes 6..19 = at most 14 of them.
struct MonitorRecord {
    LocalTime time;
    Telegram telegram;
    // How often the request queue had repeated this telegram when the session read it off the
    // line (0 for first sends, other modules' telegrams, raw bytes and recordings). Recording
    // files keep only the bytes in front of it, so files written before and after it read alike.
    // Two bytes, so that a record has no padding and compares byte by byte.
    std::uint16_t repeatCount = 0;
};

// A record as recording files hold it: the time stamp and the telegram area, 36 bytes.
inline constexpr std::size_t kMonitorRecordBytes = sizeof(LocalTime) + sizeof(Telegram);
static_assert(kMonitorRecordBytes == 36 && offsetof(MonitorRecord, repeatCount) == kMonitorRecordBytes);
static_assert(sizeof(MonitorRecord) == kMonitorRecordBytes + sizeof(MonitorRecord::repeatCount));
