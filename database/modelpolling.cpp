// modelpolling.cpp — re-reading modules whose requests failed, and the checks that a segment's read is complete.
#include <array>
#include <chrono>
#include <mutex>

#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestkind.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"

namespace {

constexpr std::uint32_t kFailed = 0xC0;                 // a request or a device of the module failed
constexpr std::uint32_t kNotPolled = 0x602000;           // read under way, or items to write, or writing
constexpr std::uint32_t kSegmentRereading = 0x500;
constexpr std::uint32_t kSegmentRead = 0x800;
constexpr std::uint32_t kSegmentInStep = 0x1000;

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
    if (const int served = GlobalRequestQueue().ServedSegment(); served > 0 && GetSegmentUnlocked(served))
        return served == OwnSegment() ? 0 : served;
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        const SegmentData* seg = GetSegmentUnlocked(id);
        if (seg && (seg->flags & 0x20000))
            return id == OwnSegment() ? 0 : id;
    }
    return 0;
}

void AllModuleData::PollDueModules()
{
    const int segment = PollSegment();
    std::array<std::uint8_t, kModuleSlotCount> ids{};
    const int count = GetModuleIdsLocked(segment, kFailed, kNotPolled, ids);
    for (int k = 0; k < count; ++k) {
        const int module = ids[static_cast<std::size_t>(k)];
        {
            std::lock_guard lock(mutex_);
            ModuleData* m = GetModuleUnlocked(segment, module);
            if (!m || (m->flags & 0x7u) != ModuleFlag::kPresent || !(m->flags & kFailed))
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
        MarkMissingItemsForRead(segment, module);
        ClearSegmentFlags(segment, kSegmentRead);
        SetSegmentFlags(segment, kSegmentRereading);
        MarkModuleChanged(segment, module);
        ContinueTransfers(segment, module, {}, 0);
        const SendRequestItem readAll{static_cast<std::int32_t>(SendRequestKind::RequestAllData), SegmentByte(segment),
                                      static_cast<std::uint8_t>(module), 0, 0};
        if (!SendRequestMailbox.ContainsIf(IsSameKindAndTarget, readAll))
            SendRequestMailbox.Push(readAll);
        SendRequestMailbox.TryPush({static_cast<std::int32_t>(SendRequestKind::ReadComplete), SegmentByte(segment),
                                    static_cast<std::uint8_t>(module), 1, 0});
    }
}

bool AllModuleData::CheckSegmentReadComplete(int segment)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg)
        return false;
    if (!(seg->flags & kSegmentRead)) {
        bool allInStep = true;
        for (const auto& m : seg->modules) {
            if (!m || !(m->flags & ModuleFlag::kPresent))
                continue;
            const std::uint32_t state = m->flags & 0x8023031u;
            // A module still marked or being read that neither conflicts nor differs holds the segment up.
            if (state != ModuleFlag::kPresent && !(state & 0x30u) && (state & 0x3000u))
                return false;
            allInStep = allInStep && (m->flags & 0x8020000u);
        }
        seg->flags &= ~0x700u;
        seg->flags |= kSegmentRead | SegmentFlag::kChanged | (allInStep ? kSegmentInStep : 0);
    }
    flags_ |= ModelFlag::kChanged;
    return true;
}
