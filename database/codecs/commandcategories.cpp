// commandcategories.cpp — the category table of the command editor and its firmware gates.
#include "database/codecs/commandcategories.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/textnumbers.h"
#include "database/codecs/codecstexts.h"
#include "database/codecs/commandrecord.h"
#include "telegramtexts/moduleidentity.h"

namespace {

namespace Cat = CommandCategory;

// Ties each command family to its list text and help page, and decides which families the editor
// offers for a target. FindCommandCategory searches this table by category value, so row order
// does not matter to it. CommandCategoryOffered does not read the table: it weighs the flags first
// and then, for some families, the firmware date through RegularFrom. A new family therefore needs
// a row here and a look at the rules there. HasRegisterLayout applies the same date test to pick a
// record layout.
constexpr std::array<CommandCategoryInfo, 26> kCommandCategoryRows{{
    {Cat::kNone, Text::kNoCommand, ""},
    {Cat::kUnprogrammed, Text::kUnprogrammed, "Kommando_Unprogrammiert.htm"},
    {Cat::kOutput, Text::kOutput, "Kommando_Ausgang.htm"},
    {Cat::kFlicker, Text::kOutputFlicker, "Kommando_Ausgang_Flackern.htm"},
    {Cat::kRelativeDim, Text::kOutputRelative, "Kommando_Ausgang_Relativ.htm"},
    {Cat::kDynamicGroup, Text::kDynamicGroups, "Kommando_Dynamische_Gruppen.htm"},
    {Cat::kLed, Text::kLampControl, "Kommando_Laempchensteuerung.htm"},
    {Cat::kLedLevel, Text::kOutputExtended, "Kommando_Laempchensteuerung.htm"},
    {Cat::kLightScene, Text::kLightScenes, "Kommando_Lichtszenen.htm"},
    {Cat::kMotor, Text::kMotorAndShutter, "Kommando_Motor_Rolladen.htm"},
    {Cat::kBeep, Text::kBeep_1267, "Kommando_Piepen.htm"},
    {Cat::kRegulator, Text::kRegulators, "Kommando_Regler.htm"},
    {Cat::kRelay, Text::kRelay, "Kommando_Relais.htm"},
    {Cat::kRelayTimer, Text::kRelayTimer, "Kommando_Relais_Timer.htm"},
    {Cat::kStatusCommand, Text::kStatusCommands, "Kommando_Status_Kommandos.htm"},
    {Cat::kStatusMessage, Text::kStatusMessages, "Kommando_Statusmeldungen.htm"},
    {Cat::kKeySend, Text::kFreeCommand, "Kommando_Sende_Tasten.htm"},
    {Cat::kDelayedKeySend, Text::kSendKeyDelayed, "Kommando_sende_Taste_verz.htm"},
    {Cat::kKeyLock, Text::kLockKeys, "Kommando_Sperre_Tasten.htm"},
    {Cat::kLockTime, Text::kLockWithTime, "Kommando_Sperre_Zeit.htm"},
    {Cat::kThreshold, Text::kInput, "Kommando_Schwellwert.htm"},
    {Cat::kCounting, Text::kCountingAndArithmetic, "Kommando_Zaehlen_Rechnen.htm"},
    {Cat::kDali, Text::kDALI, "Kommando_DALI.htm"},
    {Cat::kProgramming, Text::kKeyTable_1278, "Tastentabellen.htm"},
    {Cat::kPeriphery, Text::kPeriphery_1279, "Peripherie.htm"},
    {Cat::kKeyTable, Text::kService, "Tastentabellen.htm"},
}};

// Both conditions must hold, so a target that is not a regular module fails whatever its date; the
// date limit itself is included.
bool RegularFrom(const ModuleIdentity& target, std::int32_t firmware)
{
    return target.IsRegularModule() && target.GetFirmwareDate() >= firmware;
}

}  // namespace

const CommandCategoryInfo* FindCommandCategory(int category)
{
    // The result points into the static table, so it stays valid for the whole run and the caller
    // must not free it.
    const auto* row = std::ranges::find(kCommandCategoryRows, category, &CommandCategoryInfo::category);
    return row != kCommandCategoryRows.end() ? &*row : nullptr;
}

bool CommandCategoryOffered(int category, int flags, const ModuleIdentity& target)
{
    if (category == Cat::kNone)
        return true;
    // The families are compared as a whole word, not bit by bit: 0x82 becomes 2 and means the
    // key-table target, while kSlotMode (0x7F) contains bits 2 and 4 yet must match neither
    // pseudo-module.
    const int families = flags & ~CommandEditorFlag::kProgramSource;
    if (families == CommandEditorFlag::kKeyTableTarget)
        return category == Cat::kKeyTable;
    if (families == CommandEditorFlag::kKeySendTarget)
        return category == Cat::kKeySend;
    switch (category) {
    case Cat::kLedLevel: return RegularFrom(target, kFirstWithLedLevel);
    case Cat::kRelayTimer: return RegularFrom(target, kFirstWithRelayTimer);
    case Cat::kProgramming: return (flags & CommandEditorFlag::kProgrammingCommands) != 0;
    case Cat::kNeverOffered:
    // The key-table family is reachable only through the early return above; this case keeps it
    // from falling into the range test.
    case Cat::kKeyTable: return false;
    default: return category >= Cat::kUnprogrammed && category <= Cat::kLast;
    }
}

bool HasRegisterLayout(const ModuleIdentity& target)
{
    // Encoder and decoder must be given the same answer, since the layouts place different fields
    // in parameter 1.
    return RegularFrom(target, kFirstWithNewVariables);
}
