// allmoduledatadeletion.cpp — deleting segments and modules, whose freed transfer slots go to waiting transfers.
#include <memory>
#include <mutex>

#include "database/allmoduledata.h"
#include "database/devicetransfers.h"

void AllModuleData::DeleteSegment(int segment)
{
    std::lock_guard lock(mutex_);
    segment = ResolveSegment(segment);
    if (segment < kFirstSegmentId || segment > kLastSegmentId)
        return;
    std::unique_ptr<SegmentData> gone = std::move(segments_[segment - kFirstSegmentId]);
    if (!gone)
        return;
    // The segment's slots would otherwise stay taken for ever.
    for (auto& module : gone->modules)
        if (module)
            module->FreeTransferSlot();
    gone->ReleaseTransferSlots();
    gone.reset();
    ContinueTransfersUnlocked(*this, segment, 0, {}, 0);
}

void AllModuleData::DeleteModule(int segment, int module)
{
    std::lock_guard lock(mutex_);
    SegmentData* seg = GetSegmentUnlocked(segment);
    if (!seg || !IsModuleOrPlaceholderId(module))
        return;
    std::unique_ptr<ModuleData> gone = std::move(seg->Slot(module));
    if (!gone || !gone->transferSlot)
        return;
    // Out of the segment first, so the freed slot goes to another module's waiting transfer.
    gone->FreeTransferSlot();
    gone.reset();
    ContinueTransfersUnlocked(*this, segment, module, {}, 0);
}
