// modelmarking.cpp — marking segments and modules for reading and programming, and the resets after a scan or connection.
#include "database/modelmarking.h"

#include <algorithm>
#include <mutex>

#include "database/allmoduledata.h"

namespace {

// Marking for a read ends the segment's earlier read and search.
constexpr std::uint32_t kScanStates = SegmentFlag::kBeingRead | SegmentFlag::kReadComplete;
// Set together once at least one module has accepted the mark, so a segment with nothing to read
// does not become pending.
constexpr std::uint32_t kReadMarked = SegmentFlag::kReadPending | SegmentFlag::kChanged;

// Segment -1: every segment in ascending order; otherwise the one segment when it exists.
template <typename Visit>
void ForSegments(AllModuleData& model, int segment, Visit visit)
{
    // A segment number without a record is passed over silently, and so are gaps in the full walk.
    if (segment != -1) {
        if (SegmentData* seg = model.GetSegmentUnlocked(segment))
            visit(*seg);
        return;
    }
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id)
        if (SegmentData* seg = model.GetSegmentUnlocked(id))
            visit(*seg);
}

}  // namespace

// Visits each module even after one has accepted the mark, because MarkForRead does the marking as
// well as reporting it. The result tells whether at least one module has something to read.
bool SegmentData::MarkModulesForRead(bool readScenesNow, bool scanRunning, bool readOption)
{
    bool marked = false;
    for (auto& module : modules)
        if (module && module->MarkForRead(readScenesNow, scanRunning, readOption))
            marked = true;
    // The earlier read's states go even when no module was marked; the pending flag is then left
    // as it was.
    flags &= ~kScanStates;
    if (marked)
        flags |= kReadMarked;
    return marked;
}

// The same pattern as MarkModulesForRead, limited to the light scenes.
bool SegmentData::MarkModulesLightScenes()
{
    bool marked = false;
    for (auto& module : modules)
        if (module && module->MarkLightScenesToRead(false))
            marked = true;
    flags &= ~kScanStates;
    if (marked)
        flags |= kReadMarked;
    return marked;
}

void SegmentData::MarkModulesForWrite(bool all)
{
    // Here only modules flagged kDiffers are marked, unlike the single-module path of
    // MarkForProgramming. `all` is handed on to each module unchanged.
    for (auto& module : modules)
        if (module && (module->flags & ModuleFlag::kDiffers))
            module->MarkForProgramming(all);
    flags |= SegmentFlag::kProgrammingPending | SegmentFlag::kChanged;
}

void MarkForRead(AllModuleData& model, int segment, int module, bool readOption)
{
    auto lock = model.Lock();
    // Both model flags are read once under the lock, so every module in this call is marked by the
    // same settings.
    const bool readScenes = (model.FlagsUnlocked() & ModelFlag::kReadScenes) != 0;
    const bool scanRunning = (model.FlagsUnlocked() & ModelFlag::kBroadcastScan) != 0;
    // A -1 in either place widens the call. Segment -1 with module 7 still marks the modules of
    // every segment, as the module number is not used on this path.
    if (segment == -1 || module == -1) {
        ForSegments(model, segment,
                    [&](SegmentData& seg) { seg.MarkModulesForRead(readScenes, scanRunning, readOption); });
    } else if (SegmentData* seg = model.GetSegmentUnlocked(segment)) {
        ModuleData* m = seg->Module(module);
        if (m && m->MarkForRead(readScenes, scanRunning, readOption)) {
            // For a single module only kReadComplete is withdrawn; kBeingRead stays, unlike in the
            // whole-segment form.
            seg->flags &= ~SegmentFlag::kReadComplete;
            seg->flags |= kReadMarked;
        }
    }
    model.FlagsUnlocked() |= ModelFlag::kChanged;
}

void MarkLightScenesForRead(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    // As in MarkForRead, segment -1 overrides a module number, while module -1 with a real segment
    // covers that segment alone.
    if (segment == -1 || module == -1) {
        ForSegments(model, segment, [](SegmentData& seg) { seg.MarkModulesLightScenes(); });
    } else if (SegmentData* seg = model.GetSegmentUnlocked(segment)) {
        ModuleData* m = seg->Module(module);
        if (m && m->MarkLightScenesToRead(false)) {
            seg->flags &= ~SegmentFlag::kReadComplete;
            seg->flags |= kReadMarked;
        }
    }
    model.FlagsUnlocked() |= ModelFlag::kChanged;
}

void MarkForProgramming(AllModuleData& model, int segment, int module, bool all)
{
    auto lock = model.Lock();
    if (segment == -1 || module == -1) {
        ForSegments(model, segment, [all](SegmentData& seg) { seg.MarkModulesForWrite(all); });
    } else if (SegmentData* seg = model.GetSegmentUnlocked(segment)) {
        // A module chosen by the user is programmed whether or not it differs.
        if (ModuleData* m = seg->Module(module)) {
            m->MarkForProgramming(all);
            seg->flags |= SegmentFlag::kProgrammingPending;
        }
    }
    model.FlagsUnlocked() |= ModelFlag::kChanged;
}

// Takes back reads that were cut short, so that they can start again. It works inwards from the
// segment's flags to the module's and then to the items, and leaves finished reads as they are.
void ResetScanState(AllModuleData& model)
{
    auto lock = model.Lock();
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        SegmentData* seg = model.GetSegmentUnlocked(id);
        // Both bits are tested together: the segment must be pending and not complete. One with
        // both bits set is skipped, as is one with neither.
        if (!seg || (seg->flags & (SegmentFlag::kReadPending | SegmentFlag::kReadComplete)) != SegmentFlag::kReadPending)
            continue;
        for (auto& m : seg->modules) {
            // Only modules whose read was under way and did not complete lose what they got.
            if (!m || (m->flags & (ModuleFlag::kReadComplete | ModuleFlag::kReadRunning)) != ModuleFlag::kReadRunning)
                continue;
            m->ownStamp[0] = 0xFF;
            // kToRequest is not among the cleared bits, so an item that still carries it counts as
            // open for the cascades again.
            for (ModuleItem& item : m->items)
                item.status &= static_cast<std::uint16_t>(~(ItemStatus::kStale | ItemStatus::kNotPresent |
                                                            ItemStatus::kOnDemand | ItemStatus::kNotNeeded |
                                                            ItemStatus::kReceived));
            m->flags &= ~(ModuleFlag::kIdentityDecoded | ModuleFlag::kReadComplete | ModuleFlag::kReadUnderWay);
        }
        // kReadPending is kept, so the segment is still due for a read.
        seg->flags &= ~(SegmentFlag::kSearchRunning | SegmentFlag::kBeingRead | SegmentFlag::kReadComplete);
    }
    // Done whether or not a segment was reset above.
    model.FlagsUnlocked() &= ~ModelFlag::kScanStateBits;
    model.FlagsUnlocked() |= ModelFlag::kChanged;
}

// Resets the module states in each existing segment and frees the model's transfer slots under one
// lock, so no other holder of the mutex sees the one without the other.
void ResetBusState(AllModuleData& model, bool offline)
{
    auto lock = model.Lock();
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id)
        if (SegmentData* seg = model.GetSegmentUnlocked(id))
            seg->ResetModuleStates(offline ? 1 : 0);
    for (TransferSlot& slot : model.TransferSlotsUnlocked())
        slot.SetFree();
    model.FlagsUnlocked() |= ModelFlag::kChanged;
}

// For a segment that no longer answers: its modules lose their presence, read-step and writing
// flags, and the segment gives up its transfer slots. Modules and their items are kept.
void MarkSegmentSilent(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    if (!seg)
        return;
    for (auto& m : seg->modules) {
        if (!m)
            continue;
        // What was read before stays.
        m->MarkAwaitedItemsStale();
        m->flags &= ~(ModuleFlag::kPresent | ModuleFlag::kReadSteps | ModuleFlag::kWriting);
        m->flags |= ModuleFlag::kStateChanged;
    }
    // Released under the same lock as the flags, so that no transfer slot stays held for modules
    // just marked as absent.
    seg->ReleaseTransferSlots();
    seg->flags |= SegmentFlag::kChanged;
    model.FlagsUnlocked() |= ModelFlag::kChanged;
}

void ResetModuleOnlineState(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return;
    // A zero stamp never equals the bus's, so the module is read or programmed in full.
    std::fill(m->items[Item::kStampLast].data.begin() + 2, m->items[Item::kStampLast].data.end(), std::uint8_t{0});
    m->ResetStates(0);
    // Cleared separately from ResetStates, so that the I-Port device list counts as not yet
    // received.
    m->flags &= ~ModuleFlag::kIPortListReceived;
}

// The caller holds the mutex. Segment -1 looks through all segments, and module -1 asks about the
// segment as a whole.
bool IsProgrammingPending(const AllModuleData& model, int segment, int module)
{
    // A segment named is looked at alone: the project tree asks this for every module row.
    const int first = segment == -1 ? kFirstSegmentId : std::max(segment, kFirstSegmentId);
    const int last = segment == -1 ? kLastSegmentId : std::min(segment, kLastSegmentId);
    // A segment number outside the valid range leaves first above last, so the loop does not run
    // and the array is never indexed with it.
    for (int id = first; id <= last; ++id) {
        const SegmentData* seg = model.SegmentsUnlocked()[static_cast<std::size_t>(id - kFirstSegmentId)].get();
        if (!seg || (segment != -1 && static_cast<int>(seg->id) != segment) ||
            !(seg->flags & SegmentFlag::kProgrammingPending))
            continue;
        // For a whole segment its pending flag decides.
        if (module == -1)
            return true;
        const ModuleData* m = seg->Module(module);
        // A named module needs an item left to write besides the segment's flag, so its neighbours
        // in a pending segment are not reported along with it.
        if (m && m->HasItemToWrite())
            return true;
    }
    return false;
}
