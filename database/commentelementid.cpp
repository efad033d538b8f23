// commentelementid.cpp — numbering of module elements for the module's comment store.
#include "database/commentelementid.h"

#include "common/byteorder.h"

namespace {

constexpr std::uint8_t kCommandsOfFirstTables = 250;
constexpr std::uint8_t kExtended = 251;
constexpr std::uint8_t kCommandsOfLaterTables = 252;
constexpr int kFirstExtendedTable = 6;

// A key command's comment: the running number of the command over tables, keys, sub-entries.
// Past the byte's end the number would land on another command's id, so such a command (and any
// coordinate out of its range) has no id. Later tables count on from 257, which is stored
// wrapped to 1..192 under their own id and stays unique.
CommentElementId KeyCommandId(int n, int a, int b, int c)
{
    if (n < 0 || n >= kKeyTableMax || a < 0 || a >= kKeysPerTable || b < 0 || b > 1 || c < 0 || c > 2)
        return {};
    const int number = 3 * (16 * n + 2 * a + b) + c;
    if (n < kFirstExtendedTable) {
        if (number + 1 > 0xFF)
            return {};
        return {kCommandsOfFirstTables, Byte(number + 1)};
    }
    return {kCommandsOfLaterTables, Byte(number - 31)};
}

}  // namespace

CommentElementId EncodeCommentElementId(int kind, int n, int a, int b, int c)
{
    switch (kind) {
    case 1: return {Byte(n + 1)};
    case 2: return {Byte(n + 18)};
    case 3: return {Byte(n + 26)};
    case 4: return {Byte(n + 6)};
    case 5: return {Byte(n + 65)};
    case 6: return {Byte(n + 34)};
    case 7: return {Byte(4 * n + a + 38)};
    case 8: return {Byte(n + 84)};
    case 9: return {Byte(n < 4 ? n + 96 : n + 59)};
    case 10: return {Byte(n + 67)};
    case 11: return {kExtended, Byte(11 * n + 101)};
    case 12: return {kExtended, Byte(11 * n + 102 + a)};
    case 13:
        if (n < kFirstExtendedTable)
            return {Byte(25 * n + 3 * a + 101)};
        return {kExtended, Byte(25 * n + 3 * a + 108)};
    case 14:
        if (n < kFirstExtendedTable)
            return {Byte(25 * n + 3 * a + b + 102)};
        return {kExtended, Byte(25 * n + 3 * a + b + 109)};
    case 15: return KeyCommandId(n, a, b, c);
    default: return {};
    }
}

int CountLinkedEntries(const KeyCommandList& list)
{
    int count = 0;
    for (int i = 1; i < kKeyListLength; i += 2) {
        if (!list[i].valid)
            break;
        if (list[i].linkFlag)
            ++count;
    }
    return count;
}
