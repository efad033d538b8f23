// moduledatareadpass.cpp — after a read pass: re-marking what is missing, or overwriting the bus with the project.
#include "database/iport/iportflashdevicedata.h"
#include "database/moduledata.h"

namespace {

// Deals with what a read pass left open, in one of two directions. MarkMissingItems marks
// unanswered items and failed devices for another read, while MarkStaleItemsForWrite turns stale
// items into values to be written, so that the project overwrites the module. Both work on the
// item status and device state and reset the module flags that would otherwise let the pass count
// as finished.
constexpr std::uint16_t kSkipped = ItemStatus::kNotNeeded | ItemStatus::kOnDemand | ItemStatus::kNotPresent;

// A device whose transfer failed is read again from its first block and from every block the
// failure cut short.
void RearmFailedDevice(IPortDeviceData& device)
{
    if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(&device)) {
        for (std::size_t b = 0; b < flash->blocks.size(); ++b) {
            ImageBlock& block = flash->blocks[b];
            // Block 0 is read again in any case; another block only if it was aborted or was still
            // being read, so blocks that arrived whole are kept.
            if (b != 0 && !(block.flags & (BlockFlag::kAborted | BlockFlag::kReading)))
                continue;
            flash->transferSlot = nullptr;
            block.flags &= static_cast<std::uint16_t>(
                ~(BlockFlag::kReceived | BlockFlag::kReading | BlockFlag::kMarkCleared | BlockFlag::kAborted));
            block.flags |= BlockFlag::kToRead;
        }
    }
    device.ClearTimeStamp();
    device.state &= ~(DeviceState::kReadRunning | DeviceState::kWriteRunning | DeviceState::kFailed |
                      DeviceState::kReadComplete | DeviceState::kUnknownType | DeviceState::kDone |
                      DeviceState::kRereadAfterError);
    device.state |= DeviceState::kToRead | DeviceState::kRereadAfterError;
    if (!(device.state & DeviceState::kPresent))
        device.state |= DeviceState::kWaitingForDevice;
}

}  // namespace

void ModuleData::MarkMissingItems()
{
    bool left = false;
    for (ModuleItem& item : items) {
        // Takes items that are stale or hold no known value, except those the module lacks, does
        // not need or reads on demand.
        if ((item.status & kSkipped) || !((item.status & ItemStatus::kStale) || !item.IsKnown()))
            continue;
        item.status &= static_cast<std::uint16_t>(~(ItemStatus::kStale | ItemStatus::kAwaited));
        // An item received earlier only loses its stale mark and is not requested again. The
        // completion flags are cleared for it too, and the end of the method sets kReadComplete
        // again if nothing else is open.
        if (!(item.status & ItemStatus::kReceived)) {
            item.status |= ItemStatus::kToRequest;
            flags |= ModuleFlag::kItemsLeft | ModuleFlag::kMarkedForRead;
            left = true;
        }
        flags &= ~(ModuleFlag::kReadComplete | ModuleFlag::kReadUnderWay | ModuleFlag::kRequestFailed);
    }
    for (auto& device : devices) {
        if (!device || !(device->state & DeviceState::kFailed))
            continue;
        RearmFailedDevice(*device);
        flags &= ~(ModuleFlag::kReadComplete | ModuleFlag::kReadRunning | ModuleFlag::kRequestFailed);
        flags |= ModuleFlag::kMarkedForRead;
        device->state &= ~DeviceState::kFailed;
        left = true;
    }
    // Nothing to ask for again: the pass counts as complete, and an earlier failure no longer
    // marks the module.
    if (!left) {
        flags &= ~ModuleFlag::kFailed;
        flags |= ModuleFlag::kReadComplete;
    }
}

void ModuleData::MarkStaleItemsForWrite()
{
    flags &= ~ModuleFlag::kRequestFailed;
    flags |= ModuleFlag::kHasItemsToWrite;
    for (ModuleItem& item : items) {
        if (!(item.status & ItemStatus::kStale))
            continue;
        item.status &= static_cast<std::uint16_t>(~ItemStatus::kStale);
        flags &= ~(ModuleFlag::kWriting | ModuleFlag::kWriteComplete | ModuleFlag::kRequestFailed);
        // A stale item that is absent or not needed loses the mark but is not written.
        if (!(item.status & (ItemStatus::kNotNeeded | ItemStatus::kNotPresent))) {
            item.status |= ItemStatus::kToWrite;
            flags |= ModuleFlag::kHasItemsToWrite;
        }
    }
    // Devices only lose their failure mark here; none of their blocks is marked for writing.
    for (auto& device : devices)
        if (device)
            device->state &= ~DeviceState::kFailed;
}
