// monitorrecord.h — one frame as the bus monitor receives it: when it was read, and its bytes.
#pragma once

#include "platform/localtime.h"
#include "protocol/telegram.h"

// Raw bytes that form no frame travel in the telegram area as: byte 0 = 0, byte 1 = 0xFF,
// byte 2 = the number of bytes, bytes 6..19 = at most 14 of them.
struct MonitorRecord {
    LocalTime time;
    Telegram telegram;
};
static_assert(sizeof(MonitorRecord) == 36);
