// busdatetime.h — the date and time stamp a module sends with command 0x22.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include "protocol/commandcodes.h"

inline constexpr std::size_t kBusDateTimeLength = 15;

struct BusDateTime {
    std::int64_t time = 0;      // seconds since 1970 of the local date and time, -1 when it has none
    std::uint8_t value7 = 0;    // low seven bits of byte 10
    std::uint8_t byte1 = 0;     // handed over unchanged
    bool flag = false;          // bit 7 of byte 10
};

// bytes: the telegram from its command byte on. None unless it is kBusDateTimeLength bytes
// long and starts with Command::kDateTime.
std::optional<BusDateTime> DecodeBusDateTime(std::span<const std::uint8_t> bytes);
