// overviewkeymenu.h — the overview's menu for one key: copy, paste, cut and delete of the key or its whole table, and key tests.
#pragma once

#include <string>
#include <vector>

class PoolGroup;

// What an entry does; its value is (table x 16 + key) + operation x 256.
enum OverviewKeyOperation : int {
    kCopyKey = 1,
    kPasteKey = 2,
    kCutKey = 3,
    kDeleteKey = 4,
    kCopyKeyTable = 5,
    kPasteKeyTable = 6,
    kCutKeyTable = 7,
    kDeleteKeyTable = 8,
    kTestKeyShort = 16,
    kTestKeyLong = 32,
    kTestKeyRelease = 48,
};

struct OverviewKeyMenuEntry {
    std::string label;
    int value = 0;
    bool active = true;
    bool visible = true;
    bool divider = false;   // a line after the entry
};

// The entries for the key (table 0..3, 7 or 8; key 0..7) as they are offered now.
std::vector<OverviewKeyMenuEntry> OverviewKeyMenuEntries(int table, int key);
// Runs an entry on the overview's module. Paste, cut and delete are refused while a key view of
// an affected key is pooled; they reload the view, mark the project unsaved and, online, program
// the module.
void RunOverviewKeyMenuEntry(PoolGroup& view, int value);
// Pops the menu up at the window position and runs the chosen entry.
void ShowOverviewKeyMenu(PoolGroup& view, int table, int key, int x, int y);
