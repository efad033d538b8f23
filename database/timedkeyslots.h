// timedkeyslots.h — the table of a module's timed keys, whose slots the key commands' links point at.
#pragma once

#include <array>
#include <cstdint>

// Entries 3..7 of the module's timed keys.
struct TimedKeySlotTable {
    struct Entry {
        std::uint16_t used = 0;
        std::uint8_t keyTable = 0;
        std::uint8_t key = 0;
    };
    std::uint8_t built = 0;
    std::array<Entry, 5> entries{};
};
