// moduledatatimedkeyslots.cpp — which key holds which of the five link slots (keys 3..7 of key table 9).
#include "database/moduledata.h"

#include <algorithm>

#include "database/timedkeyslots.h"

namespace {

// Keeps a table of which key holds each link slot, gathered from the link bytes in the keys' own
// items. Finding, freeing and counting build the table on first use and afterwards work on it
// alone, so later item changes do not show until ResetTimedKeySlots has emptied it. None of these
// methods writes an item.
constexpr int kTimedSlotTable = 9;
constexpr int kFirstSlot = 3;
constexpr int kLastSlot = 7;
constexpr int kScannedTables[] = {0, 1, 2, 3, 7, 8};

}  // namespace

bool ModuleData::ResetTimedKeySlots()
{
    timedKeySlots = TimedKeySlotTable{};
    return SupportsKeyLinks();
}

void ModuleData::BuildTimedKeySlots()
{
    if (!SupportsKeyLinks())
        return;
    const auto scan = [this](int table, int key) {
        const ModuleItem& item = items[KeyEntryItem(table, key, 1)];
        const std::uint8_t link = item.data[13];
        // Bits 4..6 must hold 4, which stands for table 9, and bit 3 must be clear. 0x45 thus
        // names slot 5, while 0x4D is passed over.
        if (!(item.status & ItemStatus::kSettled) || (link >> 4 & 7) != kTimedSlotTable - 5 || (link & 8))
            return;
        const int slot = link & 0xF;
        if (slot < kFirstSlot || slot > kLastSlot)
            return;
        auto& entry = timedKeySlots.entries[slot - kFirstSlot];
        // The first key scanned keeps a slot that several keys link to, so the order of the scans
        // below decides the holder.
        if (!entry.used)
            entry = {1, static_cast<std::uint8_t>(table), static_cast<std::uint8_t>(key)};
    };
    for (int table : kScannedTables)
        for (int key = 0; key < kKeysPerTable; ++key)
            scan(table, key);
    for (int key = kFirstSlot; key <= kLastSlot; ++key)
        scan(kTimedSlotTable, key);
    timedKeySlots.built = 1;
}

int ModuleData::FindTimedKeySlot(int table, int key)
{
    if (!SupportsKeyLinks())
        return -1;
    if (!timedKeySlots.built)
        BuildTimedKeySlots();
    for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
        auto& entry = timedKeySlots.entries[slot - kFirstSlot];
        if (entry.used && entry.keyTable == table && entry.key == key)
            return slot;
        // The lookup also reserves: the free entry reached here goes to the asking key at once.
        if (!entry.used) {
            entry = {1, static_cast<std::uint8_t>(table), static_cast<std::uint8_t>(key)};
            return slot;
        }
    }
    // Reached when other keys hold all five slots; modules without key links return the same -1
    // above.
    return -1;
}

void ModuleData::FreeTimedKeySlot(int table, int key)
{
    if (!SupportsKeyLinks())
        return;
    if (!timedKeySlots.built)
        BuildTimedKeySlots();
    // A continuation may itself continue in the slot held by (table 9, its slot); every step
    // frees one slot, so the walk ends after at most five.
    for (int step = kFirstSlot; step <= kLastSlot; ++step) {
        auto& entries = timedKeySlots.entries;
        auto held = std::find_if(entries.begin(), entries.end(), [&](const TimedKeySlotTable::Entry& e) {
            return e.used && e.keyTable == table && e.key == key;
        });
        if (held == entries.end())
            return;
        *held = {};
        table = kTimedSlotTable;
        // The freed slot's own key in table 9 is sought next. If key 2 of table 1 holds slot 4 and
        // key 4 of table 9 holds slot 6, both entries are freed and key 6 of table 9 is looked up.
        key = static_cast<int>(held - entries.begin()) + kFirstSlot;
    }
}

int ModuleData::CountFreeTimedKeySlots()
{
    if (!SupportsKeyLinks())
        return 0;
    if (!timedKeySlots.built)
        BuildTimedKeySlots();
    return static_cast<int>(std::count_if(timedKeySlots.entries.begin(), timedKeySlots.entries.end(),
                                          [](const TimedKeySlotTable::Entry& e) { return !e.used; }));
}
