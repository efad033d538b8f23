// modulelamps.h — the lamps and the sums of a module as plain records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

// A module has twelve status lamps, three to an item.
inline constexpr int kModuleLampCount = 12;

struct LampRecord {
    std::uint8_t mode = 0xFF;
    std::array<std::uint8_t, 2> command{0xFF, 0xFF};
    std::array<std::uint8_t, 2> unused{0xFF, 0xFF};
    std::array<std::uint8_t, 3> states{0xFF, 0xFF, 0xFF};   // 2-bit fields
};
static_assert(sizeof(LampRecord) == 8 && offsetof(LampRecord, states) == 5);

inline constexpr int kSumCountMax = 6;
struct SumsRecord {
    std::array<std::uint8_t, kSumCountMax> operations{15, 15, 15, 15, 15, 15};
    std::array<std::uint16_t, kSumCountMax> ledMasks{4095, 4095, 4095, 4095, 4095, 4095};
};
static_assert(sizeof(SumsRecord) == 18);
