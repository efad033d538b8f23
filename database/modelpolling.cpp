// modelpolling.cpp — re-reading modules whose requests failed, and the checks that a segment's read is complete.
#include "database/modelpolling.h"

#include <array>
#include <chrono>
#include <mutex>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/devicetransfers.h"
#include "database/modelbuslink.h"
#include "database/modelflags.h"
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

// The segment whose modules the idle poll looks at.
int PollSegment(AllModuleData& model)
{
    auto lock = model.Lock();
    // In per-segment mode the table the queue serves next decides; lock order model, then queue.
    if (const int served = ModelBus().ServedSegment(); served > 0 && model.GetSegmentUnlocked(served))
        return served == model.OwnSegment() ? 0 : served;
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        const SegmentData* seg = model.GetSegmentUnlocked(id);
        if (seg && (seg->flags & SegmentFlag::kSomeConflict))
            return id == model.OwnSegment() ? 0 : id;
    }
    return 0;
}

}  // namespace

void PollDueModules(AllModuleData& model)
{
    const int segment = PollSegment(model);
    std::array<std::uint8_t, kModuleSlotCount> ids{};
    const int count = GetModuleIdsLocked(model, segment, ModuleFlag::kFailed, kNotPolled, ids);
    for (int k = 0; k < count; ++k) {
        const int module = ids[static_cast<std::size_t>(k)];
        {
            auto lock = model.Lock();
            ModuleData* m = model.GetModuleUnlocked(segment, module);
            if (!m || (m->flags & ModuleFlag::kReadState) != ModuleFlag::kPresent || !(m->flags & ModuleFlag::kFailed))
                continue;
            // The search's end marks it for the segment's read; a read of its own would start
            // behind the search and take that read's pending mark.
            if (m->IsSegmentSearchedForRead())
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
        RequestReread(model, segment, module);
    }
}

void RequestReread(AllModuleData& model, int segment, int module)
{
    MarkMissingItemsForRead(model, segment, module);
    ClearSegmentFlags(model, segment, SegmentFlag::kReadComplete);
    SetSegmentFlags(model, segment, SegmentFlag::kRereading);
    MarkModuleChanged(model, segment, module);
    ContinueTransfers(model, segment, module, {}, 0);
    const SendRequestItem readAll{SendRequestKind::RequestAllData, SegmentByte(segment),
                                  static_cast<std::uint8_t>(module), 0, 0};
    if (!SendRequestMailbox.ContainsIf(IsSameKindAndTarget, readAll))
        SendRequestMailbox.Push(readAll);
    // The completion check may be dropped when the mailbox is full: the next poll asks again.
    SendRequestMailbox.TryPush({SendRequestKind::ReadComplete, SegmentByte(segment),
                                static_cast<std::uint8_t>(module), 1, 0});
}

bool CheckSegmentReadComplete(AllModuleData& model, int segment)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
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
    model.FlagsUnlocked() |= ModelFlag::kChanged;
    return true;
}
