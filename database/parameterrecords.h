// parameterrecords.h — records of the parameter areas that the model's accessors pack into items themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "database/moduleareas.h"

// Item 31 data bytes 2..13 as the module holds them.
using IPortCodes = std::array<std::uint8_t, 12>;
// The bytes of item 38 from data byte 4 on; the last two stay zero (the item ends there).
using CouplerInfo = std::array<std::uint8_t, 12>;
// Up times of motors 0..3 as the module counts them, then their down times; 0 = none.
using MotorRunTimes = std::array<std::int32_t, 8>;
// Items 50 and 51 data bytes 2..11, item 52 data bytes 2..7, inverted; all zero when unset.
using OutputExtras = std::array<std::uint8_t, 26>;
// Keys 0..7 of one key table.
using KeyTableLists = std::array<KeyCommandList, kKeysPerTable>;
static_assert(sizeof(KeyTableLists) == 1536);

// Byte 0 the scene's output count (2, 3 or 4), bytes 1..9 the scene item's data bytes 2..10.
using LightSceneRecord = std::array<std::uint8_t, 10>;
inline constexpr int kLightSceneTables = 10;

#pragma pack(push, 1)
struct TPortSettings {
    std::uint8_t flag7 = 0xFF;
    std::uint8_t flag6 = 0xFF;
    std::uint8_t value = 0xFF;      // 0..0x3F, 0xFF = none
    std::uint8_t unused3 = 0xFF;
    std::uint16_t number = 0xFFFF;
    std::uint8_t byte = 0xFF;
    std::uint8_t unused7 = 0xFF;
};

inline constexpr int kTPortMappingLength = 30;
struct TPortMapping {
    std::int32_t length = -1;       // leading non-zero mapping bytes, at most 30
    std::uint8_t byte2 = 0xFF;      // item 22 data bytes 2..5
    std::uint8_t bytes34[2] = {0xFF, 0xFF};
    std::uint8_t byte5 = 0xFF;
    std::array<std::uint8_t, 60> mapping;   // items 17..21 data bytes 2..13
    TPortMapping() { mapping.fill(0xFF); }
};
#pragma pack(pop)
static_assert(sizeof(TPortSettings) == 8 && offsetof(TPortSettings, number) == 4);
static_assert(sizeof(TPortMapping) == 68 && offsetof(TPortMapping, mapping) == 8);

// Whether a module can take new key commands; when several apply the lowest wins.
namespace KeyCheck {
inline constexpr int kFits = 0;
inline constexpr int kNoSecondAction = -1;
inline constexpr int kNoLinks = -2;
inline constexpr int kTooFewSlots = -3;
inline constexpr int kNoModule = -5;
}  // namespace KeyCheck
