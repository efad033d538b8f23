// keyentrylist.h — the rules of one key's entry list as the key view edits it: how many entries a module holds, where each lives, deleting, stepping between keys.
#pragma once

#include <cstdint>

#include "database/moduleareas.h"

struct ModuleIdentity;

// Entries one key of the module can hold: 1, 2 or all 12.
int EntriesPerKey(const ModuleIdentity& identity);

// Present entries from the start; the first entry not present ends the list.
int CountPresentEntries(const KeyCommandList& list);

struct KeyPosition {
    int table = 0;
    int key = 0;
    friend bool operator==(const KeyPosition&, const KeyPosition&) = default;
};

// The key whose two slots hold the entry: the key itself for entries 0 and 1, else the
// continuation key named by the odd entry before the pair.
KeyPosition EntryHolder(const KeyCommandList& list, KeyPosition key, int entry);

// Deletes entry r: the targets and commands of the entries after it move one place forward
// (presence and links stay with their places) and the last entry moved into is no longer
// present. Returns that entry's index (r when none followed).
int RemoveEntry(KeyCommandList& list, int r);

// Keeps only the commands the target number can take: the server (2) only 0x6D commands, the
// gateway (4) only 0x07 commands, any other target none of 0x6D. A dropped command becomes
// empty. Returns a bit per dropped command (bit 0 short, 1 long, 2 release).
int DropIncompatibleCommands(KeyEntry& entry);

// Whether the entry has no target, and whether it has no command.
bool EntryLacksTarget(const KeyEntry& entry);
bool EntryLacksCommand(const KeyEntry& entry);

// The key tables and keys a module offers: all keys of its base tables, and in tables H and I
// the keys its I-Port devices take (low byte H, high byte I).
struct OfferedKeys {
    int baseTables = 0;
    std::uint16_t deviceMask = 0;

    bool Table(int table) const;
    bool Key(int table, int key) const;
};

// The key the navigation buttons step to: one key on, or with tableStep one table on, forward
// or backward, over the offered keys only. A key that the new table does not offer moves to
// the nearest offered one (keys 1-4 upward, 5-8 downward first).
KeyPosition StepKey(const OfferedKeys& offered, KeyPosition from, bool tableStep, bool backward);
