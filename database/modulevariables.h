// modulevariables.h — the variables of a module as plain records, in the current and the older layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

// Packed records hold their multi-byte arrays as plain arrays: the compiler then knows every
// element may sit on any address.
#pragma pack(push, 1)
struct VariableLimitBlock {
    std::uint32_t value;
    std::uint16_t second;
    std::uint16_t third;
    std::uint8_t last;
};
struct VariablesRecord {
    std::array<std::uint8_t, 12> item6;         // item 6 data bytes 2..13
    std::array<std::uint8_t, 12> item7;         // item 7 data bytes 2..13
    std::array<VariableLimitBlock, 2> limits;   // items 8 and 9
    std::array<std::uint8_t, 8> item10;         // item 10 data bytes 2..9
    std::uint8_t item10Byte10;
    std::array<std::uint8_t, 4> item11;         // item 11 data bytes 2..5
    std::uint8_t item12Byte2;
    std::uint16_t item12Values[3];              // item 12 data bytes 3..8
};
#pragma pack(pop)
static_assert(sizeof(VariableLimitBlock) == 9);
static_assert(sizeof(VariablesRecord) == 62 && offsetof(VariablesRecord, limits) == 24 &&
              offsetof(VariablesRecord, item10) == 42 && offsetof(VariablesRecord, item12Values) == 56);

struct VariablesOldRecord {
    std::uint8_t value = 0xFF;
    std::uint8_t bits45 = 0xFF;     // item 2 data byte 2 AND 0x30
    std::uint8_t bit6 = 0xFF;       // item 3 data byte 3 AND 0x40
    std::uint8_t low = 0xFF;        // item 3 data byte 3 AND 3 (AND 0x80 on early firmware)
};
static_assert(sizeof(VariablesOldRecord) == 4);
