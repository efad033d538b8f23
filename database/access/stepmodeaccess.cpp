// stepmodeaccess.cpp — the project-wide options kept in every configuration word: mains frequency and dimming steps.
#include "common/userinterface.h"
#include "database/afterunlock.h"
#include "database/access/moduleaccess.h"
#include "database/access/stepmodeaccess.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Applies options that concern the whole project: the mains option and the step bit in the
// configuration words, with the key commands that depend on it. AnyModule is the common walk;
// operations that must reach each module return false so that it does not stop early.
// StepBitWouldChange decides which modules a new step value touches, and both the view check and
// the changes rely on it. Functions ending in Unlocked expect the caller to hold the model lock.
constexpr std::uint32_t kKeyViewKind = 3;

// The module's step bit, or -1 when the module has no configuration word to change.
int StepBit(ModuleData& m)
{
    std::uint32_t word = 0;
    if (!m.GetConfigWord(word))
        return -1;
    return (word & kStepModeBit) != 0 ? 1 : 0;
}

bool StepBitWouldChange(ModuleData& m, int value)
{
    // Any value but 0 counts as 1. A module without a known word gives -1 and never counts as
    // changing.
    const int bit = StepBit(m);
    return bit >= 0 && bit != (value != 0 ? 1 : 0);
}

// Couplers have no key tables here. Otherwise the first matching firmware threshold decides, and
// older modules fall back to the base count of their identity.
int KeyTablesOfKeyViews(ModuleData& m)
{
    if (m.IsCoupler())
        return 0;
    const std::int32_t firmware = m.Firmware();
    if (firmware >= kFirstWithKeyLinks)
        return 10;
    if (firmware >= kFirstWithFiveKeyTables)
        return 5;
    return m.GetIdentity()->GetBaseKeyTableCount();
}

// True as soon as op is true for a module of any segment (placeholder couplers are no modules).
template <typename Segments, typename Op>
bool AnyModule(const Segments& segments, Op op)
{
    // Both segment and module entries may be null. The walk ends at the first true, so the order
    // of modules decides which one answers.
    for (const auto& segment : segments) {
        if (!segment)
            continue;
        for (const auto& module : segment->modules)
            if (module && op(*module))
                return true;
    }
    return false;
}

// Couplers never lack firmware, so they cannot block an option.
bool LacksFirmware(ModuleData& m, std::int32_t firstFirmware)
{
    return !m.IsCoupler() && m.Firmware() < firstFirmware;
}

// Packs segment, module, kind and table with key into one byte each, lowest first: segment 0,
// module 10, table 1, key 2 gives 0x12030A00. The cast before the last shift keeps tables from 8
// on out of the sign bit.
std::uint32_t KeyViewKey(const ModuleData& m, int table, int key)
{
    return (m.segment & 0xFF) | (m.moduleId & 0xFF) << 8 | kKeyViewKind << 16 |
           static_cast<std::uint32_t>(table * 16 | key) << 24;
}

}  // namespace

bool SetProjectOption(AllModuleData& model, bool sixtyHz)
{
    // Only switching on can be refused, and the check covers all modules before the first one is
    // changed.
    if (sixtyHz) {
        auto lock = model.Lock();
        if (AnyModule(model.SegmentsUnlocked(), [](ModuleData& m) { return LacksFirmware(m, kFirstWithMainsOption); }))
            return false;
    }
    std::vector<DeferredReport> reports;
    {
        auto lock = model.Lock();
        const bool severalSegments = model.CountSegmentsUnlocked() > 1;
        for (const auto& segment : model.SegmentsUnlocked())
            if (segment)
                segment->ApplyProjectOption(sixtyHz, severalSegments, reports);
    }
    // The reports gathered under the lock are posted after its scope has ended.
    PostDeferredReports(reports);
    return true;
}

bool AllModulesSupportConfigBit14(AllModuleData& model)
{
    // A model without modules gives true, since none lacks the firmware.
    auto lock = model.Lock();
    return !AnyModule(model.SegmentsUnlocked(), [](ModuleData& m) { return LacksFirmware(m, kFirstWithStepModeBit); });
}

bool HasOpenKeyViewForConfigBit14(AllModuleData& model, int value)
{
    auto lock = model.Lock();
    return AnyModule(model.SegmentsUnlocked(), [&](ModuleData& m) {
        // Views of modules that already have the wanted bit do not matter, as those modules stay
        // as they are.
        if (!StepBitWouldChange(m, value))
            return false;
        const int tables = KeyTablesOfKeyViews(m);
        for (int table = 0; table < tables; ++table)
            for (int key = 0; key < kKeysPerTable; ++key)
                if (Ui().IsModuleViewOpen(KeyViewKey(m, table, key)))
                    return true;
        return false;
    });
}

// A module whose key commands changed is to program like the target whose steps changed.
void AdaptKeyCommandsForTargetUnlocked(AllModuleData& model, int segment, int module, int value)
{
    // Any module may hold commands aimed at the target, so all are visited, the target included.
    AnyModule(model.SegmentsUnlocked(), [&](ModuleData& m) {
        if (m.AdaptKeyCommandsForTarget(segment, module, value != 0))
            MarkSegmentEditedUnlocked(model, static_cast<int>(m.segment));
        return false;
    });
}

void AdaptKeyCommandsForConfigBit14(AllModuleData& model, int value)
{
    auto lock = model.Lock();
    AnyModule(model.SegmentsUnlocked(), [&](ModuleData& m) {
        // The outer walk picks the targets and the inner one adapts the commands aimed at each. No
        // step bit is written, so the test stays valid throughout.
        if (StepBitWouldChange(m, value))
            AdaptKeyCommandsForTargetUnlocked(model, static_cast<int>(m.segment), static_cast<int>(m.moduleId), value);
        return false;
    });
}

// A module whose configuration word is not known keeps it: writing the bit into an unknown word
// would program made-up settings.
bool SetConfigBit14(AllModuleData& model, int segment, int module, int value)
{
    auto lock = model.Lock();
    bool changed = false;
    const auto apply = [&](ModuleData& m) {
        if (!StepBitWouldChange(m, value))
            return false;
        AdaptKeyCommandsForTargetUnlocked(model, static_cast<int>(m.segment), static_cast<int>(m.moduleId), value);
        std::uint32_t word = 0;
        // The result needs no check: StepBitWouldChange has just found the word known. Only the
        // step bit is altered, the other bits are written back as read.
        m.GetConfigWord(word);
        if (!m.SetConfigWord(value != 0 ? word | kStepModeBit : word & ~kStepModeBit))
            return false;
        MarkSegmentEditedUnlocked(model, static_cast<int>(m.segment));
        changed = true;
        // False keeps the walk going; success is carried by changed instead.
        return false;
    };
    // One -1 is enough to address all modules, whatever the other argument says.
    if (segment == -1 || module == -1)
        AnyModule(model.SegmentsUnlocked(), apply);
    else if (ModuleData* record = model.GetModuleUnlocked(segment, module)) {
        apply(*record);
    }
    return changed;
}
