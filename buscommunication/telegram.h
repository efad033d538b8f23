// telegram.h — one bus frame of 6, 8, 12 or 20 bytes in a 20-byte buffer.
#pragma once

#include <array>
#include <cstdint>

// Byte 0 source id, 1 header flags, 2 checksum, 3 segment, 4 module or group,
// 5 command, 6..19 data. The frame helpers live in telegramframe.h.
struct Telegram {
    std::array<std::uint8_t, 20> bytes{};
};
static_assert(sizeof(Telegram) == 20);
