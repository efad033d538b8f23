// moduletransponder.h — one transponder code of a module as a plain record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

struct TransponderCode {
    std::uint8_t used = 0;
    std::uint8_t kind = 0;          // 3 bits
    std::uint8_t number = 0;        // 4 bits
    std::array<char, 9> text{};     // 6 or 8 hex digits, terminated
};
static_assert(sizeof(TransponderCode) == 12);
