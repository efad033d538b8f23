// modelpolling.cpp — re-reading modules whose requests failed, and the checks that a segment's read is complete.
#include <array>
#include <chrono>
#include <mutex>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbuslink.h"
#include "protocol/sendrequestkind.h"

namespace {

constexpr std::uint32_t kNotPolled = ModuleFlag::kReadRunning | ModuleFlag::kHasItemsToWrite | ModuleFlag::kWriting;

std::int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::uint8_t SegmentByte(int segment)
{
    return static_cast<std::uint8_t>(segment);
}

}  // namespace

int AllModuleData::PollSegment()
{
    std::lock_guard lock(mutex_);
    // In per-segment mode the table the queue serves next decides; lock order model, then queue.
    if (const int served = ModelBus().ServedSegment(); served > 0 && GetSegmentUnlocked(served))
        return served == OwnSegment() ? 0 : served;
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        const SegmentData* seg = GetSegmentUnlocked(id);
        if (seg && (seg->flags & SegmentFlag::kSomeConflict))
            return id == OwnSegment() ? 0 : id;
    }
    return 0;
}

void AllModuleData::PollDueModules()
{
    const int segment = PollSegment();
    std::array<std::uint8_t, kModuleSlotCount> ids{};
    const int count = GetModuleIdsLocked(segment, ModuleFlag::kFailed, kNotPolled, ids);
    for (int k = 0; k < count; ++k) {
        const int module = ids[static_cast<std::size_t>(k)];
        {
            std::lock_guard lock(mutex_);
            ModuleData* m = GetModuleUnlocked(segment, module);
            if (!m || (m->flags & ModuleFlag::kReadState) != ModuleFlag::kPresent || !(m->flags & ModuleFlag::kFailed))
                continue;
            const std::int64_t now = NowSeconds();
            if (m->pollDueTime == 0) {
                m->pollDueTime = now + m->pollInterval;
                continue;
            }
            if (m->pollDueTime >= now)
                continue;
            // Each re-read waits one second longer than the one before, so a module that never
            // answers is not asked again on every idle pass.
            ++m->pollInterval;
            m->pollDueTime = now + m->pollInterval;
        }
        RequestReread(segment, module);
    }
}

void AllModuleData::RequestReread(int segment, int module)
{
    MarkMissingItemsForRead(segment, module);
    ClearSegmentFlags(segment, SegmentFlag::kReadComplete);
    SetSegmentFlags(segment, SegmentFlag::kRereading);
    MarkModuleChanged(segment, module);
    ContinueTransfers(segment, module, {}, 0);
    const SendRequestItem readAll{static_cast<std::int32_t>(SendRequestKind::RequestAllData), SegmentByte(segment),
                                  static_cast<std::uint8_t>(module), 0, 0};
    if (!SendRequestMailbox.ContainsIf(IsSameKindAndTarget, readAll))
        SendRequestMailbox.Push(readAll);
    // The completion check may be dropped when the mailbox is full: the next poll asks again.
    SendRequestMailbox.TryPush({static_cast<std::int32_t>(SendRequestKind::ReadComplete), SegmentByte(segment),
                                static_cast<std::uint8_t>(module), 1, 0});
}

bool AllModuleData::CheckSegmentReadComplete(int segment)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    if (!(seg->flags & SegmentFlag::kReadComplete)) {
        bool allInStep = true;
        for (const auto& m : seg->modules) {
            if (!m || !(m->flags & ModuleFlag::kPresent))
                continue;
            using namespace ModuleFlag;
            constexpr std::uint32_t kHeldBack = kFirmwareChecked | kDiffers;
            constexpr std::uint32_t kReading = kMarkedForRead | kReadRunning;
            const std::uint32_t state = m->flags & (kInStep | kReadComplete | kReading | kHeldBack | kPresent);
            // A module still marked or being read that neither conflicts nor differs holds the segment up.
            if (state != kPresent && !(state & kHeldBack) && (state & kReading))
                return false;
            allInStep = allInStep && (m->flags & (kInStep | kReadComplete));
        }
        seg->flags &= ~(SegmentFlag::kReadMarks);
        seg->flags |= SegmentFlag::kReadComplete | SegmentFlag::kChanged | (allInStep ? SegmentFlag::kAllInStep : 0);
    }
    flags_ |= ModelFlag::kChanged;
    return true;
}
