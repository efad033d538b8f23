// moduleiportsettings.h — the I-Port settings of a module as a plain record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

struct IPortSettings {
    std::uint8_t mode = 15;
    std::array<std::uint8_t, 5> options{};  // mode 2: three, mode 3: one, mode 5: one
    std::array<std::uint8_t, 9> flags{};
};
static_assert(sizeof(IPortSettings) == 15);
