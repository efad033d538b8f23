// commandpanelfamilies.cpp — the table of built command families by category.
#include "ui/commandeditor/commandpanels.h"

#include <array>

namespace {

namespace Cat = CommandCategory;

// Ties category numbers to panel families, so that the editor can find build, encode and decode by
// category. The rows hold functions rather than finished families; MakeFamilyTable calls them and
// files the results by category, and FindCommandPanelFamily hands out pointers into that table.
struct FamilyRow {
    int category;
    CommandPanelFamily (*family)();
};

constexpr FamilyRow kBuiltFamilies[] = {
    {Cat::kDynamicGroup, DynamicGroupPanelFamily},
    {Cat::kThreshold, ThresholdPanelFamily},
    {Cat::kCounting, CountingPanelFamily},
    {Cat::kProgramming, ProgrammingPanelFamily},
    {Cat::kKeyTable, KeyTablePanelFamily},
    {Cat::kKeySend, KeySendPanelFamily},
    {Cat::kDelayedKeySend, DelayedKeySendPanelFamily},
    {Cat::kKeyLock, KeyLockPanelFamily},
    {Cat::kLockTime, LockTimePanelFamily},
    {Cat::kLed, LedCommandPanelFamily},
    {Cat::kLedLevel, LedLevelPanelFamily},
    {Cat::kBeep, BeepPanelFamily},
    {Cat::kStatusCommand, StatusCommandPanelFamily},
    {Cat::kStatusMessage, StatusMessagePanelFamily},
    {Cat::kDali, DaliPanelFamily},
    {Cat::kPeriphery, PeripheryPanelFamily},
    {Cat::kOutput, OutputPanelFamily},
    {Cat::kFlicker, FlickerPanelFamily},
    {Cat::kRelativeDim, RelativeDimPanelFamily},
    {Cat::kLightScene, LightScenePanelFamily},
    {Cat::kMotor, MotorPanelFamily},
    {Cat::kRelay, RelayPanelFamily},
    {Cat::kRelayTimer, RelayTimerPanelFamily},
    {Cat::kRegulator, RegulatorPanelFamily},
};

std::array<CommandPanelFamily, Cat::kLast + 1> MakeFamilyTable()
{
    std::array<CommandPanelFamily, Cat::kLast + 1> table{};
    // Categories without a row keep a default entry whose build is null, which
    // FindCommandPanelFamily reports as no family. A row's category must lie in 0 to kLast,
    // because it is used as the index here without a check.
    for (const FamilyRow& row : kBuiltFamilies)
        table[static_cast<std::size_t>(row.category)] = row.family();
    return table;
}

}  // namespace

const CommandPanelFamily* FindCommandPanelFamily(int category)
{
    // Filled on the first call and kept for the whole run, so returned pointers stay valid.
    static const std::array<CommandPanelFamily, Cat::kLast + 1> table = MakeFamilyTable();
    if (category < 0 || category > Cat::kLast || !table[static_cast<std::size_t>(category)].build)
        return nullptr;
    return &table[static_cast<std::size_t>(category)];
}
