// keyentrylist.cpp — entry-list rules of the key view: capacity by firmware, entry places, deleting, stepping.
#include "ui/views/keyentrylist.h"

#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Rules for editing one key's command list and for moving between the keys a module offers,
// computed from the arguments alone with no shared state. EntriesPerKey gives the capacity,
// CountPresentEntries and RemoveEntry rely on the present entries standing without gaps from index
// 0, and EntryHolder follows the links to the key that stores an entry. StepKey moves within a
// table and hands over to StepTable at the table's edge, both asking OfferedKeys what exists.
constexpr int kServerTarget = 2;
constexpr int kGatewayTarget = 4;
constexpr int kFirstDeviceTable = 7;
constexpr int kSecondDeviceTable = 8;
constexpr int kLowerHalfKeys = 4;

bool KeepsCommand(int target, const KeyCommand& command)
{
    if (command.code == 0xFF)
        return true;
    if (target == kServerTarget)
        return command.code == Command::kSelectKeyTable;
    if (target == kGatewayTarget)
        return command.code == Command::kSlotModes;
    return command.code != Command::kSelectKeyTable;
}

// The nearest offered key of the table, first in the direction the key's half prefers.
int NearestOfferedKey(const OfferedKeys& offered, int table, int key)
{
    const int preferred = key < kLowerHalfKeys ? 1 : -1;
    // The scan starts at the key itself and tries the other direction only when the preferred one
    // finds nothing. If the table offers no key, the number comes back unchanged.
    for (int direction : {preferred, -preferred})
        for (int k = key; k >= 0 && k < kKeysPerTable; k += direction)
            if (offered.Key(table, k))
                return k;
    return key;
}

KeyPosition StepTable(const OfferedKeys& offered, KeyPosition at, bool backward)
{
    for (int i = 0; i < kKeyTableMax; ++i) {
        // Going back adds kKeyTableMax - 1 instead of subtracting 1, so the remainder never
        // becomes negative. The loop is bounded by the table count and ends on the starting table
        // if no other is offered.
        at.table = (at.table + (backward ? kKeyTableMax - 1 : 1)) % kKeyTableMax;
        if (offered.Table(at.table))
            break;
    }
    if (!offered.Key(at.table, at.key))
        at.key = NearestOfferedKey(offered, at.table, at.key);
    return at;
}

}  // namespace

int EntriesPerKey(const ModuleIdentity& identity)
{
    const std::int32_t firmware = identity.GetFirmwareDate();
    // Couplers and interfaces are limited to one entry whatever their firmware date.
    if (IsCouplerOrInterfaceType(identity.hardwareType) || firmware < kFirstWithSecondKeyAction)
        return 1;
    return firmware < kFirstWithKeyLinks ? 2 : kKeyListLength;
}

int CountPresentEntries(const KeyCommandList& list)
{
    int count = 0;
    while (count < kKeyListLength && list[static_cast<std::size_t>(count)].valid != 0)
        ++count;
    return count;
}

KeyPosition EntryHolder(const KeyCommandList& list, KeyPosition key, int entry)
{
    if (entry < 2)
        return key;
    // The lead is the odd entry that closes the previous pair: entries 2 and 3 give 1, entries 4
    // and 5 give 3, entries 10 and 11 give 9.
    const KeyEntry& lead = list[static_cast<std::size_t>((entry - 2) | 1)];
    return {lead.linkTable, lead.linkKey};
}

int RemoveEntry(KeyCommandList& list, int r)
{
    int last = r;
    for (int j = r + 1; j < kKeyListLength && list[static_cast<std::size_t>(j)].valid != 0; ++j) {
        const KeyEntry& from = list[static_cast<std::size_t>(j)];
        KeyEntry& to = list[static_cast<std::size_t>(j - 1)];
        // Fields are copied singly because the links describe where a pair is stored, and
        // EntryHolder reads them by index. Copying whole entries would point later pairs at the
        // wrong key. With four entries and r = 1, entries 2 and 3 move to 1 and 2, and entry 3 is
        // cleared and returned.
        to.groupFlag = from.groupFlag;
        to.targetSegment = from.targetSegment;
        to.target = from.target;
        to.commands = from.commands;
        last = j;
    }
    list[static_cast<std::size_t>(last)].valid = 0;
    return last;
}

int DropIncompatibleCommands(KeyEntry& entry)
{
    int dropped = 0;
    for (std::size_t k = 0; k < entry.commands.size(); ++k) {
        if (KeepsCommand(entry.target, entry.commands[k]))
            continue;
        entry.commands[k] = KeyCommand{};
        dropped |= 1 << k;
    }
    return dropped;
}

bool EntryLacksTarget(const KeyEntry& entry) { return entry.target == 0xFF; }

bool EntryLacksCommand(const KeyEntry& entry)
{
    for (const KeyCommand& command : entry.commands)
        if (command.code != 0xFF)
            return false;
    return true;
}

bool OfferedKeys::Table(int table) const
{
    if (table < baseTables && table < kFirstDeviceTable)
        return true;
    if (table == kFirstDeviceTable)
        return baseTables > kFirstDeviceTable || (deviceMask & 0xFF) != 0;
    if (table == kSecondDeviceTable)
        return baseTables > kSecondDeviceTable || (deviceMask >> 8) != 0;
    return false;
}

bool OfferedKeys::Key(int table, int key) const
{
    if (key < 0 || key >= kKeysPerTable)
        return false;
    if (table < baseTables)
        return true;
    // The shift binds tighter than the &, so a mask of 0x0004 offers key index 2 only.
    if (table == kFirstDeviceTable)
        return (deviceMask >> key & 1) != 0;
    if (table == kSecondDeviceTable)
        return (deviceMask >> (8 + key) & 1) != 0;
    return false;
}

KeyPosition StepKey(const OfferedKeys& offered, KeyPosition from, bool tableStep, bool backward)
{
    if (tableStep)
        return StepTable(offered, from, backward);
    const int direction = backward ? -1 : 1;
    if (from.table < offered.baseTables) {
        const int next = from.key + direction;
        if (next >= 0 && next < kKeysPerTable)
            return {from.table, next};
    } else {
        // Device tables can have gaps, so the scan passes over keys that are not offered.
        for (int k = from.key + direction; k >= 0 && k < kKeysPerTable; k += direction)
            if (offered.Key(from.table, k))
                return {from.table, k};
    }
    // Past the edge, the next table is entered at its first key going forward and its last key
    // going back, and StepTable then corrects to an offered key.
    return StepTable(offered, {from.table, backward ? kKeysPerTable - 1 : 0}, backward);
}
