// moduleports.h — the P-Port and the port configuration of a module as plain records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

// Packed records hold their multi-byte arrays as plain arrays: the compiler then knows every
// element may sit on any address.
struct PPortRecord {
    std::uint8_t sensorPart = 0;
    std::uint8_t relayPart = 0;
    std::uint8_t sensorKind = 0;
    std::uint8_t unused3 = 0;
    std::uint32_t sensorOption = 0;
    std::uint8_t shutterMode1To4 = 0;
    std::uint8_t shutterMode5To8 = 0;
    std::uint8_t olderRelayFlag = 0;
    std::uint8_t relayOption = 3;       // 0..7
    std::uint8_t motorPositioning = 0;
    std::uint8_t timeLimit = 0;
    std::uint8_t switchDelay = 3;       // 0..3
    std::uint8_t unused15 = 0;
};
static_assert(sizeof(PPortRecord) == 16 && offsetof(PPortRecord, shutterMode1To4) == 8 &&
              offsetof(PPortRecord, switchDelay) == 14);

#pragma pack(push, 1)
struct PortRecord {
    std::uint8_t portType = 0;
    std::uint8_t flag = 0;
    std::array<std::uint8_t, 3> flags{};
    std::uint32_t modeBits = 192;
    std::uint8_t mask = 0;
    std::uint8_t extraFlag = 0;
    std::array<std::uint8_t, 2> extraValues{};
};
#pragma pack(pop)
static_assert(sizeof(PortRecord) == 13 && offsetof(PortRecord, modeBits) == 5 && offsetof(PortRecord, mask) == 9);
