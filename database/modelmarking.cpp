// modelmarking.cpp — marking segments and modules for reading and programming, and the resets after a scan or connection.
#include <algorithm>
#include <mutex>

#include "database/allmoduledata.h"

namespace {

// Marking for a read ends the segment's earlier read and search.
constexpr std::uint32_t kScanStates = SegmentFlag::kBeingRead | SegmentFlag::kReadComplete;
constexpr std::uint32_t kReadMarked = SegmentFlag::kReadPending | SegmentFlag::kChanged;

// Segment -1: every segment in ascending order; otherwise the one segment when it exists.
template <typename Visit>
void ForSegments(AllModuleData& model, int segment, Visit visit)
{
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

bool SegmentData::MarkModulesForRead(bool readScenesNow, bool scanRunning, bool readOption)
{
    bool marked = false;
    for (auto& module : modules)
        if (module && module->MarkForRead(readScenesNow, scanRunning, readOption))
            marked = true;
    flags &= ~kScanStates;
    if (marked)
        flags |= kReadMarked;
    return marked;
}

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
    for (auto& module : modules)
        if (module && (module->flags & ModuleFlag::kDiffers))
            module->MarkForProgramming(all);
    flags |= SegmentFlag::kProgrammingPending | SegmentFlag::kChanged;
}

void AllModuleData::MarkForRead(int segment, int module, bool readOption)
{
    std::lock_guard lock(mutex_);
    const bool readScenes = (flags_ & ModelFlag::kReadScenes) != 0;
    const bool scanRunning = (flags_ & ModelFlag::kBroadcastScan) != 0;
    if (segment == -1 || module == -1) {
        ForSegments(*this, segment,
                    [&](SegmentData& seg) { seg.MarkModulesForRead(readScenes, scanRunning, readOption); });
    } else if (SegmentData* seg = GetSegmentUnlocked(segment)) {
        ModuleData* m = seg->Module(module);
        if (m && m->MarkForRead(readScenes, scanRunning, readOption)) {
            seg->flags &= ~SegmentFlag::kReadComplete;
            seg->flags |= kReadMarked;
        }
    }
    flags_ |= ModelFlag::kChanged;
}

void AllModuleData::MarkLightScenesForRead(int segment, int module)
{
    std::lock_guard lock(mutex_);
    if (segment == -1 || module == -1) {
        ForSegments(*this, segment, [](SegmentData& seg) { seg.MarkModulesLightScenes(); });
    } else if (SegmentData* seg = GetSegmentUnlocked(segment)) {
        ModuleData* m = seg->Module(module);
        if (m && m->MarkLightScenesToRead(false)) {
            seg->flags &= ~SegmentFlag::kReadComplete;
            seg->flags |= kReadMarked;
        }
    }
    flags_ |= ModelFlag::kChanged;
}

void AllModuleData::MarkForProgramming(int segment, int module, bool all)
{
    std::lock_guard lock(mutex_);
    if (segment == -1 || module == -1) {
        ForSegments(*this, segment, [all](SegmentData& seg) { seg.MarkModulesForWrite(all); });
    } else if (SegmentData* seg = GetSegmentUnlocked(segment)) {
        // A module chosen by the user is programmed whether or not it differs.
        if (ModuleData* m = seg->Module(module)) {
            m->MarkForProgramming(all);
            seg->flags |= SegmentFlag::kProgrammingPending;
        }
    }
    flags_ |= ModelFlag::kChanged;
}

void AllModuleData::ResetScanState()
{
    std::lock_guard lock(mutex_);
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        SegmentData* seg = GetSegmentUnlocked(id);
        if (!seg || (seg->flags & (SegmentFlag::kReadPending | SegmentFlag::kReadComplete)) != SegmentFlag::kReadPending)
            continue;
        for (auto& m : seg->modules) {
            // Only modules whose read was under way and did not complete lose what they got.
            if (!m || (m->flags & (ModuleFlag::kReadComplete | ModuleFlag::kReadRunning)) != ModuleFlag::kReadRunning)
                continue;
            m->ownStamp[0] = 0xFF;
            for (ModuleItem& item : m->items)
                item.status &= static_cast<std::uint16_t>(~0x1Fu);
            m->flags &= ~(ModuleFlag::kIdentityDecoded | ModuleFlag::kReadComplete | ModuleFlag::kReadUnderWay);
        }
        seg->flags &= ~(SegmentFlag::kSearchRunning | SegmentFlag::kBeingRead | SegmentFlag::kReadComplete);
    }
    flags_ &= ~ModelFlag::kScanStateBits;
    flags_ |= ModelFlag::kChanged;
}

void AllModuleData::ResetBusState(bool offline)
{
    std::lock_guard lock(mutex_);
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id)
        if (SegmentData* seg = GetSegmentUnlocked(id))
            seg->ResetModuleStates(offline ? 1 : 0);
    for (TransferSlot& slot : transferSlots_)
        slot.SetFree();
    flags_ |= ModelFlag::kChanged;
}

void AllModuleData::ResetModuleOnlineState(int segment, int module)
{
    std::lock_guard lock(mutex_);
    ModuleData* m = GetModuleUnlocked(segment, module);
    if (!m)
        return;
    // A zero stamp never equals the bus's, so the module is read or programmed in full.
    std::fill(m->items[Item::kStampLast].data.begin() + 2, m->items[Item::kStampLast].data.end(), std::uint8_t{0});
    m->ResetStates(0);
    m->flags &= ~ModuleFlag::kIPortListReceived;
}

bool AllModuleData::IsProgrammingPending(int segment, int module) const
{
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        const SegmentData* seg = segments_[static_cast<std::size_t>(id - kFirstSegmentId)].get();
        if (!seg || (segment != -1 && static_cast<int>(seg->id) != segment) ||
            !(seg->flags & SegmentFlag::kProgrammingPending))
            continue;
        if (module == -1)
            return true;
        const ModuleData* m = seg->Module(module);
        if (m && std::ranges::any_of(m->items, [](const ModuleItem& item) { return item.status & ItemStatus::kToWrite; }))
            return true;
    }
    return false;
}
