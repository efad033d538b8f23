// telegramclass.h — addresses and category of a telegram for the bus monitor's filter and counters.
#pragma once

#include <cstdint>

#include "protocol/telegram.h"

enum TelegramCategory : std::uint8_t {
    CategoryOther = 0,
    CategoryAck = 1,
    CategoryStatus = 2,
    CategoryError = 3,
    CategoryCommand = 4,
    CategoryValue = 5,
    CategoryGarbage = 6,   // a record of bytes that formed no valid telegram
};

struct TelegramClass {
    std::uint8_t sourceSegment = 0;
    std::uint8_t source = 0;
    std::uint8_t targetSegment = 0;
    std::uint8_t target = 0;
    std::uint8_t isGroup = 0;
    TelegramCategory category = CategoryOther;
    std::uint16_t displayWord = 0;   // the bus monitor's own; cleared here only for garbage
};
static_assert(sizeof(TelegramClass) == 8);

// The sessions record skipped bytes as a telegram with header 0xFF, their count (at most
// kMaxGarbageBytes) in byte 2, bytes 3-5 zero and the bytes themselves from byte 6 on.
inline constexpr std::uint8_t kGarbageHeader = 0xFF;
inline constexpr int kMaxGarbageBytes = 14;

// Fills outClass from a telegram whose byte 0 is in normal bit order. False, with
// outClass partly filled, for the invalid segment addressing 3 in header bits 6-7.
bool ClassifyTelegram(const Telegram& telegram, TelegramClass& outClass);
