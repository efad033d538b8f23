// moduleregulators.h — the regulators of a module as a plain record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

// One regulator, named by position: what the bytes mean is the business of the views that show
// them. Bytes that a layout does not use keep 0xFF.
struct RegulatorBlock {
    std::uint16_t value;
    std::uint8_t flag;
    std::uint8_t unused3;
    std::uint16_t time;             // the item holds it as a power-of-two code
    std::uint8_t active;
    std::uint8_t step;              // 0..15
    std::uint8_t byte8;
    std::uint8_t olderBits76;       // older layout only, also 9..13
    std::uint8_t olderBits54;
    std::uint8_t olderLocalByte;    // byte 8 again when the regulator drives its own module
    std::uint8_t targetModule;
    std::uint8_t targetSegment;
    std::uint16_t value2;           // current layout only, also 16..17 and 24..27
    std::uint16_t value3;
    std::uint8_t byte18;
    std::uint8_t flag19;
    std::uint8_t byte20;
    std::uint8_t flag21;
    std::uint8_t nibble22;
    std::uint8_t byte23;
    std::uint8_t byte24;
    std::uint8_t optionKind;        // 1, 2 or 0xFF
    std::array<std::uint8_t, 2> optionValues;
};
static_assert(sizeof(RegulatorBlock) == 28 && offsetof(RegulatorBlock, value2) == 14 &&
              offsetof(RegulatorBlock, byte18) == 18 && offsetof(RegulatorBlock, optionKind) == 25);

inline constexpr int kRegulatorCount = 2;
struct RegulatorRecord {
    std::uint8_t layout;            // 1 for the current layout
    std::uint8_t unused;
    std::array<RegulatorBlock, kRegulatorCount> regulators;
};
static_assert(sizeof(RegulatorRecord) == 58 && offsetof(RegulatorRecord, regulators) == 2);
