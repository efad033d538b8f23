// modulesettingsrecord.h — the settings record, the status receivers and the segment-coupler settings of a module as plain records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

struct CouplerSettings {
    std::uint8_t enabled = 0;
    std::uint8_t couplerId = 0;
    std::uint8_t mode = 0;
    std::uint8_t option = 0;
    std::uint8_t byte4 = 0;
    std::uint8_t flag5 = 0;
};
static_assert(sizeof(CouplerSettings) == 6);

// Item 53 holds a receiver id in each of its data bytes 2..13.
inline constexpr int kStatusReceiverMax = 12;
struct StatusReceivers {
    std::uint8_t validCount = 0;
    std::uint8_t count = 0;
    std::array<std::uint8_t, kStatusReceiverMax> ids{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
static_assert(sizeof(StatusReceivers) == 14);

inline constexpr int kSettingsGroupMax = 12;
struct SettingsRecord {
    std::uint8_t groupCount = 0;
    std::uint8_t byte1 = 0x0C;
    std::array<std::uint8_t, kSettingsGroupMax> groups{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
static_assert(sizeof(SettingsRecord) == 14);
