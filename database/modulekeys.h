// modulekeys.h — the key tables of a module: commands, entries, command lists and the items that hold them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

struct KeyCommand {
    std::uint8_t code = 0xFF;
    std::uint8_t param1 = 0xFF;
    std::uint8_t param2 = 0xFF;

    friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// One command entry of a key. The preset is the empty entry of a command list.
struct KeyEntry {
    std::uint8_t valid = 0;
    std::uint8_t groupFlag = 0;
    std::uint8_t targetSegment = 0xFF;  // 0 = own segment
    std::uint8_t target = 0xFF;         // module or group; 0 = the module itself
    std::array<KeyCommand, 3> commands{};
    std::uint8_t linkFlag = 0;
    std::uint8_t linkTable = 0xFF;
    std::uint8_t linkKey = 0xFF;

    friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};
static_assert(sizeof(KeyEntry) == 16 && offsetof(KeyEntry, linkFlag) == 13);

inline constexpr int kKeyTableMax = 10;
inline constexpr int kKeysPerTable = 8;
inline constexpr int kKeyListLength = 12;   // entries of one key's command list
using KeyCommandList = std::array<KeyEntry, kKeyListLength>;

// The item of key table t, key k and action a (0 first, 1 second).
constexpr int KeyEntryItem(int table, int key, int action)
{
    return 59 + 16 * table + 8 * action + key;
}
static_assert(sizeof(KeyCommandList) == 192);
