// keyaccess.cpp — locked access to key commands, their linked continuations and the check of new command lists.

#include "database/commentelementid.h"
#include "database/access/moduleaccess.h"
#include "database/access/keyaccess.h"

namespace {

// Reads, writes, deletes and checks the command lists of a module's keys, and prepares their copy
// to another key. A key holds two commands itself; a longer list continues in slots of table 9,
// each pair reached through a link in the second command before it. Single entries are found by
// following those links here, while whole lists go to the module's own list methods. The checks
// change nothing and are not run by the setters, so a caller has to ask first. Copying redirects
// links and carries comments over, but leaves writing the commands to the caller.
constexpr int kSlotTable = 9;

// Address of a pair of commands, either at a key itself or at a slot that continues its list.
struct KeyPlace {
    int table;
    int key;
};

// Tests the address a caller passes in. Places reached later through links do not go through this
// check.
bool IsKeyOf(ModuleData& m, int table, int key)
{
    return table >= 0 && table < m.GetIdentity()->GetKeyTableCount() && key >= 0 && key < kKeysPerTable;
}

// Where entry n of a key's list lives: entries 0 and 1 at the key itself, each further pair in
// the slot that the second command before it links to. False when the module cannot hold the
// entry or a link on the way is missing.
bool FindEntryPlace(ModuleData& m, int table, int key, int entry, KeyPlace& place)
{
    if (!IsKeyOf(m, table, key) || entry < 0 || entry >= kKeyListLength)
        return false;
    // The demands grow with the entry: 0 needs only a valid key, 1 a module with second actions,
    // and 2 upwards also one with links.
    if (entry > 0 && !m.GetIdentity()->SupportsSecondKeyAction())
        return false;
    if (entry >= 2 && !m.SupportsKeyLinks())
        return false;
    place = {table, key};
    // Takes one step per pair in front of the entry. For entry 5 it follows two links, from the
    // key to the first slot and on to the second; the caller then picks command 5 & 1 = 1 there.
    // Entry 4 ends at the same place with command 0.
    for (int pair = 1; pair <= entry / 2; ++pair) {
        KeyEntry second;
        if (!m.GetKeyCommand(place.table, place.key, 1, second) || !second.valid || !second.linkFlag)
            return false;
        place = {second.linkTable, second.linkKey};
    }
    return true;
}

bool CannotLink(ModuleData& m)
{
    return m.IsCoupler() || m.Firmware() < kFirstWithKeyLinks;
}

bool CannotTakeSecondAction(ModuleData& m)
{
    return m.IsCoupler() || m.Firmware() < kFirstWithSecondKeyAction;
}

// Looks at the key's own second command only; entries from 2 on are covered by the link count.
bool HasSecondAction(const KeyCommandList& list)
{
    return list[1].valid != 0;
}

// The lowest code that applies to new lists with `linked` links, of which `stored` exist already.
int CheckCode(ModuleData& m, int linked, int stored, bool secondAction)
{
    // Slots held by the old list count as available because the new list replaces it. With 2 free
    // and 1 stored, 3 links pass and 4 fail. This test comes first, so a module that lacks both
    // slots and link support reports the slots.
    if (linked > m.CountFreeTimedKeySlots() + stored)
        return KeyCheck::kTooFewSlots;
    if (linked > 0 && CannotLink(m))
        return KeyCheck::kNoLinks;
    if (secondAction && CannotTakeSecondAction(m))
        return KeyCheck::kNoSecondAction;
    return KeyCheck::kFits;
}

// The list's links move to the target module's timed-key slots, so the list can be written there.
void PointLinksAtSlots(ModuleData& m, int table, int key, KeyCommandList& list)
{
    KeyPlace place{table, key};
    // Only the second command of a pair can carry a link, hence the odd entries 1, 3, 5 and so on.
    for (int i = 1; i < kKeyListLength; i += 2) {
        KeyEntry& entry = list[static_cast<std::size_t>(i)];
        if (!entry.valid)
            break;
        // A second command without a link does not end the loop; the next odd entry is still
        // looked at, from the same place.
        if (!entry.linkFlag)
            continue;
        const int slot = m.FindTimedKeySlot(place.table, place.key);
        if (slot < 0) {
            // No slot left on the target: the list ends here.
            entry.linkFlag = 0;
            entry.linkTable = entry.linkKey = 0xFF;
            break;
        }
        entry.linkTable = kSlotTable;
        entry.linkKey = static_cast<std::uint8_t>(slot);
        // The next link starts from the slot just assigned, so the new chain is built in list
        // order.
        place = {kSlotTable, slot};
    }
}

}  // namespace

bool GetKeyCommand(AllModuleData& model, int segment, int module, int table, int key, int entry, KeyEntry& record)
{
    // Cleared up front, so the caller finds a default entry when the module or the place is
    // missing.
    record = KeyEntry{};
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        KeyPlace place{};
        return FindEntryPlace(m, table, key, entry, place) && m.GetKeyCommand(place.table, place.key, entry & 1, record);
    });
}

void SetKeyCommand(AllModuleData& model, int segment, int module, int table, int key, int entry, const KeyEntry& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        KeyPlace place{};
        if (!FindEntryPlace(m, table, key, entry, place))
            return false;
        m.SetKeyCommand(place.table, place.key, entry & 1, record);
        return true;
    });
}

int GetKeyCommands(AllModuleData& model, int segment, int module, int table, int key, KeyCommandList& list)
{
    list.fill(KeyEntry{});
    return WithModule(model, segment, module, 0, [&](ModuleData& m) { return m.GetKeyCommands(table, key, list); });
}

int SetKeyCommands(AllModuleData& model, int segment, int module, int table, int key, const KeyCommandList& list)
{
    // Stays 0 if the edit never reaches a module, so the result then reads as nothing written.
    int written = 0;
    EditModule(model, segment, module, [&](ModuleData& m) {
        written = m.SetKeyCommands(table, key, list);
        return true;
    });
    return written;
}

void DeleteKeyCommands(AllModuleData& model, int segment, int module, int table, int key)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        // Any negative key, not just -1, clears the whole table.
        if (key >= 0) {
            m.DeleteKeyCommands(table, key);
            return true;
        }
        for (int k = 0; k < kKeysPerTable; ++k)
            m.DeleteKeyCommands(table, k);
        return true;
    });
}

int GetKeyTable(AllModuleData& model, int segment, int module, int table, KeyTableLists& lists)
{
    // Every list is emptied before the lookup, so no entries of an earlier call survive when the
    // module is missing.
    for (KeyCommandList& list : lists)
        list.fill(KeyEntry{});
    return WithModule(model, segment, module, 0, [&](ModuleData& m) {
        int count = 0;
        for (int key = 0; key < kKeysPerTable; ++key)
            count += m.GetKeyCommands(table, key, lists[static_cast<std::size_t>(key)]);
        return count;
    });
}

// The written table is to program like every other edit, also when it is all a template brings.
void SetKeyTable(AllModuleData& model, int segment, int module, int table, const KeyTableLists& lists)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        for (int key = 0; key < kKeysPerTable; ++key)
            m.SetKeyCommands(table, key, lists[static_cast<std::size_t>(key)]);
        return true;
    });
}

int CheckKeyCommands(AllModuleData& model, int segment, int module, int table, int key, const KeyCommandList& list)
{
    return WithModule(model, segment, module, KeyCheck::kNoModule, [&](ModuleData& m) {
        KeyCommandList stored;
        m.GetKeyCommands(table, key, stored);
        return CheckCode(m, CountLinkedEntries(list), CountLinkedEntries(stored), HasSecondAction(list));
    });
}

int CheckKeyTable(AllModuleData& model, int segment, int module, int table, const KeyTableLists& lists)
{
    return WithModule(model, segment, module, KeyCheck::kNoModule, [&](ModuleData& m) {
        // The table is judged as a whole: links and stored slots are summed over its keys, so
        // slots held by one key's old list may serve another key's new one. Three lists with one
        // link each need three slots together.
        int linked = 0;
        int stored = 0;
        bool secondAction = false;
        for (int key = 0; key < kKeysPerTable; ++key) {
            const KeyCommandList& list = lists[static_cast<std::size_t>(key)];
            KeyCommandList current;
            m.GetKeyCommands(table, key, current);
            linked += CountLinkedEntries(list);
            stored += CountLinkedEntries(current);
            secondAction = secondAction || HasSecondAction(list);
        }
        return CheckCode(m, linked, stored, secondAction);
    });
}

void CopyKeyCommands(AllModuleData& model, int sourceSegment, int sourceModule, int sourceTable, int sourceKey,
                     const KeyCommandList& source, int targetSegment, int targetModule, int targetTable, int targetKey,
                     KeyCommandList& target, int backupList)
{
    // Held to the end, because both module pointers come from unlocked lookups and are used
    // throughout.
    auto lock = model.Lock();
    ModuleData* from = model.GetModuleUnlocked(sourceSegment, sourceModule);
    ModuleData* to = model.GetModuleUnlocked(targetSegment, targetModule);
    if (!to)
        return;
    // Must run before the comments are copied, since the loop below reads the new link targets
    // from this list. It also happens when the source module is missing; only the comments are
    // skipped then.
    PointLinksAtSlots(*to, targetTable, targetKey, target);
    if (!from)
        return;
    // Each entry's comments go along to where the entry lands on the target.
    KeyPlace sourcePlace{sourceTable, sourceKey};
    KeyPlace targetPlace{targetTable, targetKey};
    for (int l = 0; l < kKeyListLength; ++l) {
        const KeyEntry& entry = source[static_cast<std::size_t>(l)];
        // Entries 0 and 1 are handled even when invalid, which overwrites the target's comments
        // there with empty text. From entry 2 on the first invalid one ends the copy.
        if (l >= 2 && !entry.valid)
            break;
        // Each new pair begins at an even entry, and the link to it sits one entry earlier: entry
        // 4 uses the link in entry 3. Source and target step separately, as their slots may
        // differ.
        if (l >= 2 && l % 2 == 0) {
            const KeyEntry& sourceLink = source[static_cast<std::size_t>(l - 1)];
            const KeyEntry& targetLink = target[static_cast<std::size_t>(l - 1)];
            sourcePlace = {sourceLink.linkTable, sourceLink.linkKey};
            targetPlace = {targetLink.linkTable, targetLink.linkKey};
        }
        const auto copy = [&](int kind, int b, int c) {
            std::string text;
            if (entry.valid)
                from->GetElementComment(kind, sourcePlace.table, sourcePlace.key, b, c, text);
            // The backup has to come before the set, or it would keep the new text instead of the
            // old one.
            if (backupList != -1)
                to->BackupElementComment(kind, targetPlace.table, targetPlace.key, b, c, backupList);
            to->SetElementComment(kind, targetPlace.table, targetPlace.key, b, c, text);
        };
        // Belongs to the key as a whole and is copied once, whereas the kinds below go along with
        // each entry.
        if (l == 0)
            copy(13, 0, 0);
        copy(14, l & 1, 255);
        for (int c = 0; c < 3; ++c)
            copy(15, l & 1, c);
    }
}

bool ResetTimedKeySlots(AllModuleData& model, int segment, int module)
{
    return WithModule(model, segment, module, false, [](ModuleData& m) { return m.ResetTimedKeySlots(); });
}

void FreeTimedKeySlot(AllModuleData& model, int segment, int module, int table, int key)
{
    // The 0 has no meaning; it only gives WithModule a value to return.
    WithModule(model, segment, module, 0, [&](ModuleData& m) {
        m.FreeTimedKeySlot(table, key);
        return 0;
    });
}
