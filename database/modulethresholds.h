// modulethresholds.h — the threshold registers of a module as a plain record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

// Packed records hold their multi-byte arrays as plain arrays: the compiler then knows every
// element may sit on any address.
#pragma pack(push, 1)
// Layout 0 (current firmware) uses four limits and the nibbles of four bytes; layout 1 (older
// firmware) uses five limits, five flags in `high` and the numbers 0..4 in `low`.
struct ThresholdRegisterRecord {
    std::uint8_t layout = 0;
    std::uint16_t limits[5];
    std::uint8_t mode;
    std::uint16_t values[3];
    std::array<std::uint8_t, 5> high;
    std::array<std::uint8_t, 5> low;
    std::array<std::uint8_t, 4> unused;
};
#pragma pack(pop)
static_assert(sizeof(ThresholdRegisterRecord) == 32 && offsetof(ThresholdRegisterRecord, mode) == 11 &&
              offsetof(ThresholdRegisterRecord, high) == 18 && offsetof(ThresholdRegisterRecord, low) == 23);
