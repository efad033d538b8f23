// modelreading.cpp — the locked model operations that take a module's answers and check its read.
#include "database/modelreading.h"

#include <mutex>

#include "database/afterunlock.h"
#include "database/allmoduledata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelbuslink.h"

// Brings a module's answers and the checks of its read into the model. The functions lock the
// model, look up the record by segment and module and let it judge the answer; an unknown module
// gives a neutral result. What has to reach the bus or the report queue is gathered under the lock
// and sent once that scope has closed, since record pointers hold only while the mutex does. The
// progress count is the exception: it asks the request queue with the model still locked.
ItemAnswer ReceiveItem(AllModuleData& model, int segment, int module, int item, std::span<const std::uint8_t> data)
{
    ItemAnswer outcome = ItemAnswer::Dropped;
    bool readDevices = false;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return outcome;
        outcome = m->ReceiveItem(item, data);
        // Asked after the answer is stored, so the answer that ends the cascades can already
        // count.
        readDevices = m->AreCascadesFinished();
    }
    if (readDevices)
        ModelBus().ReadIPortDevices(segment, module);
    return outcome;
}

void RefuseItemAnswer(AllModuleData& model, int segment, int module, int item)
{
    auto lock = model.Lock();
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->RefuseItemAnswer(item);
}

std::vector<int> ItemsNotRead(AllModuleData& model, int segment, int module)
{
    // Any one of these bits settles an item, so an item with a local edit or a pending write is
    // not reported as unread.
    constexpr std::uint16_t kSettled = ItemStatus::kReceived | ItemStatus::kNotNeeded | ItemStatus::kNotPresent |
                                       ItemStatus::kOnDemand | ItemStatus::kEdited | ItemStatus::kToWrite;
    std::vector<int> notRead;
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return notRead;
    for (int i = 0; i < kItemCount; ++i) {
        const std::uint16_t status = m->items[static_cast<std::size_t>(i)].status;
        // Status 0 is skipped too: nothing was noted for such an item, so it is no failed read.
        if (status != 0 && !(status & kSettled))
            notRead.push_back(i);
    }
    return notRead;
}

bool HandleIPortAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram)
{
    std::vector<DeferredReport> reports;
    bool diagnosis = false;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return false;
        diagnosis = m->HandleIPortAnswer(telegram, reports);
        // The key takes the record's own ids, because the segment argument may be 0 for the own
        // segment.
        if (diagnosis)
            model.diagnosticPending.Remove(DiagnosticPendingSet::Key(static_cast<int>(m->segment), static_cast<int>(m->moduleId)));
    }
    PostDeferredReports(reports);
    return diagnosis;
}

int CheckModuleReadComplete(AllModuleData& model, int segment, int module)
{
    std::vector<std::pair<int, int>> identityTargets;
    int result = 0;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return 0;
        result = m->CheckReadComplete(identityTargets);
        // Result 0 leaves the change marks alone even if the record's state changed; results 1 and
        // 2 pass the change up to segment and model.
        if (result != 0 && (m->flags & ModuleFlag::kStateChanged)) {
            if (SegmentData* seg = model.GetSegmentUnlocked(segment))
                seg->flags |= SegmentFlag::kChanged;
            model.FlagsUnlocked() |= ModelFlag::kChanged;
        }
    }
    // Sent whatever the result was, so the modules found are asked for even while the read is
    // incomplete.
    for (const auto& [targetSegment, targetModule] : identityTargets)
        ModelBus().SendIdentityRequest(targetSegment, targetModule);
    return result;
}

int CheckChangeStamp(AllModuleData& model, int segment, int module, std::span<const std::uint8_t, 14> answer,
                     bool store)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return 1;
    const int result = m->CheckChangeStamp(answer, store);
    // Only a stamp in step raises the change marks; -1 and 1 leave them untouched.
    if (result == 0) {
        if (SegmentData* seg = model.GetSegmentUnlocked(segment))
            seg->flags |= SegmentFlag::kChanged;
        model.FlagsUnlocked() |= ModelFlag::kChanged;
    }
    return result;
}

int GetProgressPercent(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return 0;
    constexpr std::uint16_t kNotCounted = ItemStatus::kNotNeeded | ItemStatus::kOnDemand | ItemStatus::kNotPresent;
    // Reading takes precedence over writing when both flags are set; with neither the result is 0.
    if (m->flags & ModuleFlag::kReadRunning) {
        int applicable = 0;
        int done = 0;
        for (const ModuleItem& item : m->items) {
            if (item.status & kNotCounted)
                continue;
            ++applicable;
            if (item.status & ItemStatus::kReceived)
                ++done;
        }
        for (const auto& device : m->devices) {
            if (!device)
                continue;
            applicable += device->GetBlockCount();
            if (const auto* flash = dynamic_cast<const IPortFlashDeviceData*>(device.get()))
                for (const ImageBlock& block : flash->blocks)
                    if (block.flags & (BlockFlag::kReceived | BlockFlag::kEmpty))
                        ++done;
        }
        // The cast cuts off: 2 of 3 gives 66. With nothing applicable the answer is 0 instead of a
        // division by zero.
        return applicable == 0 ? 0 : static_cast<int>(static_cast<float>(done) / static_cast<float>(applicable) * 100.0f);
    }
    if (!(m->flags & ModuleFlag::kWriting))
        return 0;
    int n = 0;
    // Programming is estimated at four requests per counted item: 100 items give n = 400, and with
    // 100 requests still queued the bar shows 300 / 400 = 75.
    for (const ModuleItem& item : m->items)
        if (!(item.status & kNotCounted))
            n += 4;
    if (n == 0)
        return 0;
    // Lock order: the model, then the queue.
    const int queueSegment = m->QueueSegment();
    const int pending = ModelBus().CountQueuedRequests(queueSegment, m->moduleId);
    // More queued requests than estimated would turn the bar negative, so it stays at 0 until the
    // queue falls below n.
    const int left = pending > n ? 0 : n - pending;
    return static_cast<int>(static_cast<float>(left) / static_cast<float>(n) * 100.0f);
}
