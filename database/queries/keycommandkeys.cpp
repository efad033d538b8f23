// keycommandkeys.cpp — the key-sending command codes and how they name tables and keys.
#include "database/queries/keycommandkeys.h"

namespace {

constexpr std::uint8_t kTableKeys = 7;      // p1: two bits per table A..C, p2: the keys
constexpr std::uint8_t kTableAKey = 8;      // p1: 1..252, p2: the keys of table A
constexpr std::uint8_t kValueKeys = 14;     // p2 high nibble: the table
constexpr std::uint8_t kFourTableKeys = 23; // p1: two bits per table A..D, p2: the keys
constexpr std::uint8_t kTableBKey = 27;     // 27, 28, 29: tables B, C, D
constexpr std::uint8_t kTableDKey = 29;

bool KeyBitSet(std::uint8_t keys, int key)
{
    return key >= 0 && key < 8 && (keys >> key & 1) != 0;
}

// The two bits of table t in a table field byte.
bool TableFieldSet(std::uint8_t field, int table)
{
    return table >= 0 && table < 4 && (field >> (2 * table) & 3) != 0;
}

}  // namespace

bool KeyCommandSendsKey(const KeyCommand& command, int table, int key)
{
    const std::uint8_t p1 = command.param1;
    const std::uint8_t p2 = command.param2;
    switch (command.code) {
    case kTableKeys:
        return p1 < 0xFA && table < 3 && KeyBitSet(p2, key) && TableFieldSet(p1, table);
    case kTableAKey:
        return table == 0 && p1 >= 1 && p1 <= 252 && KeyBitSet(p2, key);
    case kValueKeys:
        // The command names only the table; every key of it but the first counts.
        return (p2 >> 4) == table && key >= 1 && key <= 7;
    case kFourTableKeys:
        return KeyBitSet(p2, key) && TableFieldSet(p1, table);
    default:
        if (command.code >= kTableBKey && command.code <= kTableDKey)
            return table == command.code - kTableBKey + 1 && p1 != 0 && KeyBitSet(p2, key);
        return false;
    }
}
