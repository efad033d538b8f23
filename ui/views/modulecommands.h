// modulecommands.h — the commands view: three command groups of a module, kept in keys E8, E7 and E1, each with two targets.
#pragma once

#include <array>

#include "database/moduleareas.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/services/toolwindows.h"

class Fl_Button;
class KIVOutput;

inline constexpr int kCommandGroups = 3;
inline constexpr int kCommandRows = 8;
inline constexpr int kCommandSlots = 2;

class ModuleCommands : public PoolGroup {
public:
    ModuleCommands();

    // Mode 0 the module, 2 the clipboard module, 4 no entries.
    void Load(int segment, int module, int subIndex, int mode) override;
    // Slots with a target take it and the rows' commands over into their key entries; a slot
    // without a target is emptied, so a removed target or a delete takes effect.
    void SaveContent(bool toClipboard) override;

    // A click on a target or command field: its data names the group or row, and the slot.
    void TargetClicked(int field);
    void CommandClicked(int field);
    void EditTarget(int group, int slot);
    // Refused with a notice while the slot has no target.
    void EditCommand(int row, int slot);
    // Sends the row's stored commands to both targets; offline a notice.
    void TestRow(int row);

    std::array<std::array<KIVOutput*, kCommandSlots>, kCommandGroups> targetFields{};
    std::array<std::array<KIVOutput*, kCommandSlots>, kCommandRows> commandFields{};
    std::array<Fl_Button*, kCommandRows> testButtons{};
    std::array<std::array<CommandTargetBytes, kCommandSlots>, kCommandGroups> targets{};
    std::array<std::array<KeyCommand, kCommandSlots>, kCommandRows> commands{};

private:
    void ShowTarget(int group, int slot);
    void ShowCommand(int row, int slot);
    // The key entry the slot describes, on the module's entry; empty without a target.
    KeyEntry SlotEntry(int group, int slot) const;
};

PoolGroup* MakeModuleCommands();
