// projecttreeicons.cpp — which icon a segment or module row shows: the first state that applies wins.
#include "ui/projecttree/projecttreeicons.h"

#include "database/allmoduledata.h"
#include "database/iport/iportdevicedata.h"
#include "database/modelbusoperations.h"
#include "database/modelflags.h"
#include "database/modellivevalues.h"
#include "database/moduleflags.h"
#include "database/segmentdata.h"
#include "kivelements/iconset.h"
#include "ui/viewframe/viewsave.h"

namespace {

// Reduces the state of a module or segment to one icon number by testing conditions in order of
// rank. The two index functions work on plain values, while SegmentStatusIcon and ModuleStatusIcon
// gather these from the model under its lock. For a segment, the summary bits are first recomputed
// from its modules and stored back into its flags. Reordering the tests changes which state hides
// another.
constexpr std::uint32_t kIconSegmentSummary = SegmentFlag::kSomeConflict | SegmentFlag::kSomeDiffer |
                                          SegmentFlag::kSomeFailed | SegmentFlag::kAllModulesInStep;
constexpr std::uint32_t kIconModuleBusy = ModuleFlag::kBusy;
constexpr std::uint32_t kIconModuleConflict =
    ModuleFlag::kIdentityInvalid | ModuleFlag::kOtherComponentAnswered | ModuleFlag::kDoubleIdUnsettled;
constexpr std::uint32_t kIconDeviceBusy = DeviceState::kReadRunning | DeviceState::kWriteRunning;
constexpr int kIconSlotCount = 5;

// The summary bits a segment's modules give it.
std::uint32_t SegmentModuleSummary(const SegmentData& segment)
{
    std::uint32_t summary = 0;
    // Stays true when the segment has no modules, so an empty segment also gets kAllModulesInStep.
    // One module out of step clears it for good, whereas the other bits need only one module to
    // set them.
    bool allInStep = true;
    for (int id = 0; id < 256; ++id) {
        const ModuleData* module = segment.Module(id);
        if (module == nullptr)
            continue;
        const std::uint32_t f = module->flags;
        if ((f & kIconModuleConflict) != 0)
            summary |= SegmentFlag::kSomeConflict;
        if ((f & ModuleFlag::kDiffers) != 0)
            summary |= SegmentFlag::kSomeDiffer;
        if ((f & ModuleFlag::kFailed) != 0)
            summary |= SegmentFlag::kSomeFailed;
        allInStep = allInStep && (f & ModuleFlag::kInStep) != 0;
    }
    return allInStep ? summary | SegmentFlag::kAllModulesInStep : summary;
}

}  // namespace

int ModuleStatusIconIndex(std::uint32_t flags, std::uint32_t deviceStates, bool pending)
{
    // For an absent module every other flag is ignored, and only waiting changes alter its icon.
    if ((flags & ModuleFlag::kPresent) == 0)
        return pending ? kIconHouseUp : kIconCheckCross;
    if ((flags & ModuleFlag::kIdentityInvalid) != 0)
        return kIconCircleCross;
    if ((flags & (ModuleFlag::kOtherComponentAnswered | ModuleFlag::kDoubleIdUnsettled)) != 0)
        return kIconDoubleIdMark;
    if ((flags & ModuleFlag::kFirmwareChecked) != 0)
        return kIconFirmwareMark;
    // Failure ranks above activity, so a failed module keeps its warning while it is being read or
    // written.
    if ((flags & ModuleFlag::kFailed) != 0)
        return kIconSmallWarning;
    if ((flags & kIconModuleBusy) != 0 || (deviceStates & kIconDeviceBusy) != 0)
        return kIconTwoHeadedArrow;
    // Waiting changes hide both kDiffers and kInStep: a present module in step shows the check,
    // but with something pending it shows the house.
    if (pending)
        return kIconHouseUp;
    if ((flags & ModuleFlag::kDiffers) != 0)
        return kIconHouseArrow;
    if ((flags & ModuleFlag::kInStep) != 0)
        return kIconCheck;
    return kIconFilledCircle;
}

int SegmentStatusIconIndex(bool exists, std::uint32_t flags, bool busy, bool unsavedView)
{
    // A vanished segment and one that has not answered look alike, whatever their summary bits
    // say.
    if (!exists || (flags & SegmentFlag::kAnswered) == 0)
        return unsavedView ? kIconHouseUp : kIconCheckCross;
    // Activity comes before conflicts here, unlike in a module row, where conflicts and failures
    // come first.
    if (busy)
        return kIconTwoHeadedArrow;
    if ((flags & SegmentFlag::kSomeConflict) != 0)
        return kIconSmallError;
    if ((flags & SegmentFlag::kSomeFailed) != 0)
        return kIconSmallWarning;
    if ((flags & SegmentFlag::kSomeDiffer) != 0)
        return kIconHouseArrow;
    // Also unlike a module row: differing modules outrank an unsaved view, which hides only the
    // in-step check.
    if (unsavedView)
        return kIconHouseUp;
    if ((flags & SegmentFlag::kAllModulesInStep) != 0)
        return kIconCheck;
    return kIconFilledCircle;
}

int SegmentStatusIcon(AllModuleData& model, int segment)
{
    bool exists = false;
    std::uint32_t flags = 0;
    int id = segment;
    {
        auto lock = model.Lock();
        // From here on `id` holds the real number, which the queries after the lock need as well.
        if (segment == 0)
            id = model.OwnSegment();
        if (SegmentData* data = model.GetSegmentUnlocked(id)) {
            exists = true;
            // Only the summary bits are replaced, and the segment's other flags survive. The old
            // bits must be cleared first, or a conflict already settled would stay visible.
            data->flags = (data->flags & ~kIconSegmentSummary) | SegmentModuleSummary(*data);
            flags = data->flags;
        }
    }
    // Runs after the block has released the lock, on the copied flags. The module number -1 asks
    // about views of the whole segment.
    return SegmentStatusIconIndex(exists, flags, SegmentHasBusyModules(model, id), HasChangedPoolGroup(id, -1));
}

int ModuleStatusIcon(AllModuleData& model, int segment, int module)
{
    bool pending = HasChangedPoolGroup(segment, module);
    std::uint32_t flags = 0;
    std::uint32_t devices = 0;
    // One lock for the whole row: a rebuild asks this of every module, and each lock costs more
    // than what it reads.
    auto lock = model.Lock();
    // The programming query is skipped when a changed view has already settled the answer.
    pending = pending || IsProgrammingPending(model, segment, module);
    if (const ModuleData* data = model.GetModuleUnlocked(segment, module)) {
        flags = data->flags;
        for (int slot = 0; slot < kIconSlotCount; ++slot) {
            std::uint32_t state = 0;
            GetIPortDeviceStateUnlocked(*data, slot, state);
            // The states are merged, so a single device being read or written makes the whole row
            // look busy.
            devices |= state;
        }
    }
    return ModuleStatusIconIndex(flags, devices, pending);
}

Fl_Image* GetSegmentStatusIcon(int segment)
{
    return GetThemedIcon(SegmentStatusIcon(LiveModel(), segment));
}
