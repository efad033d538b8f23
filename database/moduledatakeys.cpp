// moduledatakeys.cpp — a module's key entries, their link codes and the command lists that links chain together.
#include "database/moduledata.h"

#include <algorithm>

#include "database/modulekeys.h"

namespace {

// Translates key entries between item bytes and KeyEntry records and walks the links that join
// entries into longer lists. GetKeyCommand and SetKeyCommand handle one action of one key; the
// list methods call them in turn, action 0 and then action 1, and move on to the place named in
// the action 1 entry. Deletion builds on both directions, reading the list first and then writing
// empty entries along the same path.
constexpr std::uint8_t kNoLink = 0xFF;

bool IsKeyAddress(int table, int key, int action)
{
    return table >= 0 && table < kKeyTableMax && key >= 0 && key < kKeysPerTable && (action == 0 || action == 1);
}

struct ModuleKeyPlace {
    int table;
    int key;
};

}  // namespace

// True with entry.valid at 0 means the entry is known to be empty; false means a bad address or an
// item that is not settled yet.
bool ModuleData::GetKeyCommand(int table, int key, int action, KeyEntry& entry)
{
    entry = KeyEntry{};
    if (!IsKeyAddress(table, key, action))
        return false;
    const ModuleItem& item = items[KeyEntryItem(table, key, action)];
    if (!(item.status & ItemStatus::kSettled))
        return false;
    const auto& d = item.data;
    if (d[3] == 0xFF)
        return true;
    entry.valid = 1;
    entry.groupFlag = d[2] >> 7;
    entry.targetSegment = d[2] & 0x7F;
    entry.target = d[3];
    for (int c = 0; c < 3; ++c)
        entry.commands[c] = {d[4 + 3 * c], d[5 + 3 * c], d[6 + 3 * c]};
    // Both 0 and 0xFF mean no link. Otherwise 0x23 gives table 2 + 5 = 7 and key 3.
    if (d[13] != 0 && d[13] != kNoLink && SupportsKeyLinks()) {
        entry.linkFlag = 1;
        entry.linkTable = static_cast<std::uint8_t>((d[13] >> 4 & 7) + 5);
        entry.linkKey = d[13] & 0xF;
    }
    return true;
}

bool ModuleData::SetKeyCommand(int table, int key, int action, const KeyEntry& entry)
{
    if (!IsKeyAddress(table, key, action) || IsCoupler())
        return false;
    const int index = KeyEntryItem(table, key, action);
    auto& d = items[index].data;
    // Byte 3 at 0xFF is what GetKeyCommand reads as an empty entry; bytes 0 and 1 are left alone.
    if (!entry.valid) {
        std::fill(d.begin() + 2, d.end(), 0xFF);
    } else {
        d[2] = static_cast<std::uint8_t>((entry.targetSegment & 0x7F) | (entry.groupFlag ? 0x80 : 0));
        d[3] = entry.target;
        for (int c = 0; c < 3; ++c) {
            d[4 + 3 * c] = entry.commands[c].code;
            d[5 + 3 * c] = entry.commands[c].param1;
            d[6 + 3 * c] = entry.commands[c].param2;
        }
        // Adding 3 undoes the reader's + 5 modulo 8: table 7 gives 0xA0, masked to 0x20, and key 3
        // makes it 0x23.
        d[13] = entry.linkFlag && SupportsKeyLinks()
                    ? static_cast<std::uint8_t>(((entry.linkTable + 3) << 4 & 0x70) | (entry.linkKey & 0xF))
                    : kNoLink;
    }
    MarkItemEdited(index);
    return true;
}

// How far a command list may reach on this module: the first action always, the second with
// second-action support, continuations only with links.
static int KeyListReach(ModuleData& module)
{
    if (!module.GetIdentity()->SupportsSecondKeyAction())
        return 1;
    return module.SupportsKeyLinks() ? kKeyListLength : 2;
}

int ModuleData::GetKeyCommands(int table, int key, KeyCommandList& list)
{
    list.fill(KeyEntry{});
    const int reach = KeyListReach(*this);
    ModuleKeyPlace place{table, key};
    int count = 0;
    // The fixed reach also ends the walk when links lead back to an earlier key.
    for (int i = 0; i < reach; ++i) {
        const int action = i & 1;
        if (!GetKeyCommand(place.table, place.key, action, list[i]) || !list[i].valid) {
            list[i] = KeyEntry{};
            break;
        }
        ++count;
        if (action == 1) {
            if (!list[i].linkFlag)
                break;
            place = {list[i].linkTable, list[i].linkKey};
        }
    }
    return count;
}

int ModuleData::SetKeyCommands(int table, int key, const KeyCommandList& list)
{
    const int reach = KeyListReach(*this);
    const int tables = GetIdentity()->GetKeyTableCount();
    ModuleKeyPlace place{table, key};
    int written = 0;
    for (int i = 0; i < reach; ++i) {
        // The place changes only at i = 2, 4 and so on, using the link of the action 1 entry just
        // before it.
        if (i >= 2 && i % 2 == 0) {
            const KeyEntry& before = list[i - 1];
            if (!before.valid || !before.linkFlag)
                break;
            place = {before.linkTable, before.linkKey};
        }
        if (place.table >= tables || place.key >= kKeysPerTable)
            break;
        if (!SetKeyCommand(place.table, place.key, i & 1, list[i]))
            break;
        // Empty entries written count too, so the result can exceed the number of valid commands.
        ++written;
    }
    return written;
}

void ModuleData::DeleteKeyCommands(int table, int key)
{
    KeyCommandList list;
    // Read the whole list before clearing, because emptying an action 1 entry also wipes the link
    // that leads to the next place.
    const int count = GetKeyCommands(table, key, list);
    FreeTimedKeySlot(table, key);
    DeleteKeyComments(table, key);
    ModuleKeyPlace place{table, key};
    for (int i = 0; i < count; ++i) {
        if (i >= 2 && i % 2 == 0)
            place = {list[i - 1].linkTable, list[i - 1].linkKey};
        SetKeyCommand(place.table, place.key, i & 1, KeyEntry{});
    }
}
