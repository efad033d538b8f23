// commandcategories.cpp — the category table of the command editor and its firmware gates.
#include "database/commandcategories.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "database/commandrecord.h"
#include "telegramtexts/moduleidentity.h"

namespace {

namespace Cat = CommandCategory;

// Holds the fixed list of command categories and decides which of them the editor offers for a
// target. FindCommandCategory looks up a row, while CommandCategoryOffered works from the category
// number, the editor flags and the target's firmware without consulting the table. A new category
// therefore needs both a row here and a look at the rules below.
constexpr std::array<CommandCategoryInfo, 26> kCommandCategoryRows{{
    {Cat::kNone, 672, ""},
    {Cat::kUnprogrammed, 1260, "Kommando_Unprogrammiert.htm"},
    {Cat::kOutput, 275, "Kommando_Ausgang.htm"},
    {Cat::kFlicker, 1261, "Kommando_Ausgang_Flackern.htm"},
    {Cat::kRelativeDim, 1262, "Kommando_Ausgang_Relativ.htm"},
    {Cat::kDynamicGroup, 1263, "Kommando_Dynamische_Gruppen.htm"},
    {Cat::kLed, 1264, "Kommando_Laempchensteuerung.htm"},
    {Cat::kLedLevel, 1265, "Kommando_Laempchensteuerung.htm"},
    {Cat::kLightScene, 293, "Kommando_Lichtszenen.htm"},
    {Cat::kMotor, 1266, "Kommando_Motor_Rolladen.htm"},
    {Cat::kBeep, 1267, "Kommando_Piepen.htm"},
    {Cat::kRegulator, 286, "Kommando_Regler.htm"},
    {Cat::kRelay, 285, "Kommando_Relais.htm"},
    {Cat::kRelayTimer, 1268, "Kommando_Relais_Timer.htm"},
    {Cat::kStatusCommand, 1269, "Kommando_Status_Kommandos.htm"},
    {Cat::kStatusMessage, 1270, "Kommando_Statusmeldungen.htm"},
    {Cat::kKeySend, 1271, "Kommando_Sende_Tasten.htm"},
    {Cat::kDelayedKeySend, 1272, "Kommando_sende_Taste_verz.htm"},
    {Cat::kKeyLock, 1273, "Kommando_Sperre_Tasten.htm"},
    {Cat::kLockTime, 1274, "Kommando_Sperre_Zeit.htm"},
    {Cat::kThreshold, 294, "Kommando_Schwellwert.htm"},
    {Cat::kCounting, 1276, "Kommando_Zaehlen_Rechnen.htm"},
    {Cat::kDali, 1277, "Kommando_DALI.htm"},
    {Cat::kProgramming, 1278, "Tastentabellen.htm"},
    {Cat::kPeriphery, 1279, "Peripherie.htm"},
    {Cat::kKeyTable, 1280, "Tastentabellen.htm"},
}};

constexpr std::int32_t kLedLevelFirmware = 0x17050F;
constexpr std::int32_t kRelayTimerFirmware = 0x10060F;
constexpr std::int32_t kRegisterLayoutFirmware = 0x160901;

bool RegularFrom(const ModuleIdentity& target, std::int32_t firmware)
{
    return target.IsRegularModule() && target.GetFirmwareDate() >= firmware;
}

}  // namespace

const CommandCategoryInfo* FindCommandCategory(int category)
{
    // Rows are found by their category field, not by position, so their order does not matter to
    // the lookup.
    const auto* row = std::ranges::find(kCommandCategoryRows, category, &CommandCategoryInfo::category);
    // The pointer leads into the constant table, so the caller must not free it; an unknown
    // category gives null.
    return row != kCommandCategoryRows.end() ? &*row : nullptr;
}

bool CommandCategoryOffered(int category, int flags, const ModuleIdentity& target)
{
    if (category == Cat::kNone)
        return true;
    // The program source flag has no say in the choice of family, so it is removed before the
    // exact comparisons below.
    const int families = flags & ~CommandEditorFlag::kProgramSource;
    // Holds only when no other flag is left; a further flag sends the decision to the switch. It
    // must come before the switch, which refuses kKeyTable.
    if (families == CommandEditorFlag::kKeyTableTarget)
        return category == Cat::kKeyTable;
    if (families == CommandEditorFlag::kKeySendTarget)
        return category == Cat::kKeySend;
    switch (category) {
    case Cat::kLedLevel: return RegularFrom(target, kLedLevelFirmware);
    case Cat::kRelayTimer: return RegularFrom(target, kRelayTimerFirmware);
    // Depends on the editor flag alone, not on the target's firmware.
    case Cat::kProgramming: return (flags & CommandEditorFlag::kProgrammingCommands) != 0;
    // Named here because the default case judges by number range only.
    case Cat::kNeverOffered:
    case Cat::kKeyTable: return false;
    default: return category >= Cat::kUnprogrammed && category <= Cat::kLast;
    }
}

bool HasRegisterLayout(const ModuleIdentity& target)
{
    return RegularFrom(target, kRegisterLayoutFirmware);
}
