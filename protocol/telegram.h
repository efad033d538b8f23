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

// Header byte 1.
inline constexpr std::uint8_t kHeaderAnswerWanted = 0x01;
inline constexpr std::uint8_t kHeaderGroupTarget = 0x02;
inline constexpr std::uint8_t kHeaderLengthMask = 0x0C;
inline constexpr std::uint8_t kLengthBits6 = 0x00;
inline constexpr std::uint8_t kLengthBits8 = 0x04;
inline constexpr std::uint8_t kLengthBits12 = 0x08;
inline constexpr std::uint8_t kLengthBits20 = 0x0C;
inline constexpr std::uint8_t kHeaderTargetSegment = 0x40;
inline constexpr std::uint8_t kHeaderSegmentGroup = 0x80;
inline constexpr std::uint8_t kHeaderSegmentMask = 0xC0;

inline constexpr int kMinTelegramLength = 6;
inline constexpr int kMaxTelegramLength = 20;
