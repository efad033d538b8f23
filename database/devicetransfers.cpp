// devicetransfers.cpp — binding the model's transfer slots to I-Port device transfers and starting the waiting ones.
#include "database/devicetransfers.h"

#include <chrono>
#include <mutex>

#include "database/allmoduledata.h"
#include "common/logging.h"
#include "database/afterunlock.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/moduleflags.h"

namespace {

// Moves the module's data to and from its I-Port flash devices through a limited number of
// transfer slots. A slot, the module holding it and the flash device being served point at one
// another, so binding and freeing must keep the three in step. An answer goes to its module first,
// and then one waiting module is given a slot. ContinueTransfer lets the device take its next
// step, moves the same slot on to the module's next device when one is finished, and otherwise
// frees it, which starts the search again. The functions run under the model mutex, which
// ContinueTransfers takes for its callers.
constexpr std::uint32_t kReading = ModuleFlag::kFullReadRequested | ModuleFlag::kReadRunning |
                                   ModuleFlag::kMarkedForRead;
constexpr std::uint32_t kWriting = ModuleFlag::kWriting | ModuleFlag::kHasItemsToWrite;
constexpr std::uint32_t kSegmentMayTransfer = SegmentFlag::kBeingRead | SegmentFlag::kReadPending;
constexpr std::uint32_t kPresentOrWaiting = DeviceState::kPresent | DeviceState::kWaitingForDevice;

// Null for an index out of range, an empty place or a device of another class, since dynamic_cast
// of a null pointer gives null; callers need one test.
IPortFlashDeviceData* FlashDevice(ModuleData& module, int slot)
{
    if (slot < 0 || slot >= kDeviceSlotCount)
        return nullptr;
    return dynamic_cast<IPortFlashDeviceData*>(module.devices[static_cast<std::size_t>(slot)].get());
}

bool IsInReadState(const ModuleData& module)
{
    // Of the bits in both masks exactly kPresent may be set: a blocker, or a further read state
    // bit, makes this false.
    return (module.flags & (ModuleFlag::kReadState | ModuleFlag::kReadBlockers)) == ModuleFlag::kPresent;
}

}  // namespace

void ModuleData::FreeTransferSlot()
{
    if (!transferSlot)
        return;
    // The devices are compared with transferSlot, so their pointers must be cleared before the
    // module's own is.
    for (auto& device : devices)
        if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(device.get()); flash && flash->transferSlot == transferSlot)
            flash->transferSlot = nullptr;
    transferSlot->SetFree();
    transferSlot = nullptr;
}

void ModuleData::ReleaseTransferSlot()
{
    FreeTransferSlot();
    // A freed slot lets a transfer that waited for one go on, here or in another module.
    if (owner)
        ContinueTransfersUnlocked(*owner, static_cast<int>(segment), static_cast<int>(moduleId), {}, 0);
}

bool ModuleData::PrepareNextDeviceTransfer(TransferSlot& slot)
{
    if (!AreCascadesFinished())
        return false;
    // The search goes on behind the slot's current device: with deviceSlot 3 it starts at 4, with
    // -1 at the first device. Devices before it are not looked at again.
    for (int i = slot.deviceSlot + 1; i < kDeviceSlotCount; ++i) {
        IPortDeviceData* device = devices[static_cast<std::size_t>(i)].get();
        if (!device || !(device->state & kPresentOrWaiting))
            continue;
        // There is nothing to transfer for an empty device, so it is marked read here and does not
        // hold up the module.
        if (device->dataLength == 0) {
            device->state |= DeviceState::kReadComplete;
            continue;
        }
        auto* flash = dynamic_cast<IPortFlashDeviceData*>(device);
        if (!flash || device->GetFragmentCount() != 0 || !IsInReadState(*this))
            continue;
        // Five bits are compared at once: kToRead must be set and the other four clear, so a
        // rejected, failed or already read device is passed over.
        if ((flags & kReading) && (device->state & (DeviceState::kUnknownType | DeviceState::kReadComplete |
                                                    DeviceState::kToRead | DeviceState::kRejected |
                                                    DeviceState::kFailed)) == DeviceState::kToRead) {
            slot.deviceSlot = i;
            slot.kind = SlotState::kStartRead;
            flash->StartTransfer(&slot);
            // Module 0 stands for a slot not in use, so this is false if the device gave the slot
            // up during the call.
            return slot.module != 0;
        }
        constexpr std::uint32_t kWriteMarks = DeviceState::kWriteComplete | DeviceState::kToWrite;
        // Writing waits until no read flag is left on the module, so a read goes before a write.
        if (!(flags & kReading) && (flags & kWriting) && (device->state & kWriteMarks) == DeviceState::kToWrite) {
            slot.deviceSlot = i;
            slot.kind = SlotState::kStartWrite;
            flash->BindTransferSlot(&slot);
            return slot.module != 0;
        }
    }
    return false;
}

void ModuleData::AttachTransferSlot(TransferSlot& slot)
{
    // The module takes the slot even when the device lookup below finds no flash device for it.
    transferSlot = &slot;
    IPortFlashDeviceData* flash = FlashDevice(*this, slot.deviceSlot);
    if (!flash)
        return;
    if (slot.kind == SlotState::kStartRead)
        flash->StartTransfer(&slot);
    else if (slot.kind == SlotState::kStartWrite)
        flash->BindTransferSlot(&slot);
    else
        flash->transferSlot = &slot;
}

bool ModuleData::ContinueTransfer(int answerKind)
{
    (void)answerKind;   // the device's next step follows from the slot state alone
    if (!transferSlot || transferSlot->module != static_cast<std::int32_t>(moduleId))
        return false;
    TransferSlot& slot = *transferSlot;
    IPortDeviceData* device =
        slot.deviceSlot >= 0 && slot.deviceSlot < kDeviceSlotCount ? devices[static_cast<std::size_t>(slot.deviceSlot)].get() : nullptr;
    if (!device)
        return false;
    auto* flash = dynamic_cast<IPortFlashDeviceData*>(device);
    if (device->dataLength == 0 || !flash) {
        device->state |= DeviceState::kReadComplete;
        return false;
    }
    // A null argument means that no answer is handed over; the device goes on from the state of
    // the slot.
    if (!flash->ComposeTransfer(nullptr))
        return false;
    if (!transferSlot)
        return true;   // the device's step let the slot go
    // Copied now, because PrepareNextDeviceTransfer overwrites slot.kind when it finds another
    // device.
    const std::uint8_t state = slot.kind;
    const bool finished = state == SlotState::kCloseRefused || state == SlotState::kFinished;
    if (finished) {
        // The same slot carries on with the module's next device.
        if (PrepareNextDeviceTransfer(slot)) {
            flash->transferSlot = nullptr;
            if (IPortFlashDeviceData* next = FlashDevice(*this, slot.deviceSlot))
                next->ComposeTransfer(nullptr);
            return true;
        }
    }
    // Reached with `finished` only when the module had no further device. The release also looks
    // for another waiting transfer.
    if (finished || state == SlotState::kClose)
        ReleaseTransferSlot();
    return true;
}

bool ContinueTransfersUnlocked(AllModuleData& model, int segment, int module, std::span<const std::uint8_t> answer,
                               int kind, AfterUnlock* after)
{
    if (!answer.empty()) {
        if (ModuleData* m = model.GetModuleUnlocked(segment, module)) {
            AfterUnlock local;
            // Without a caller's `after` the reports land in `local`, and the loop below can only
            // log them. With one, `local` stays empty and the loop does nothing.
            m->HandleTransferAnswer(answer, kind, after ? *after : local);
            for (const DeferredReport& report : local.reports)
                FileLogger("devicetransfers")->warn("Transfer report left unposted: {} {}", report.code, report.text);
        }
    }

    // Returns true as soon as a module was given a slot, which ends the search; whether its
    // transfer really got going is told apart by `started`.
    const auto startIn = [&](SegmentData& seg, bool& started) {
        if (!(seg.flags & kSegmentMayTransfer) || !seg.AllocTransferSlot(0))
            return false;
        for (auto& m : seg.modules) {
            if (!m || !(m->flags & kReading) || m->transferSlot || !m->AreCascadesFinished())
                continue;
            TransferSlot* slot = seg.AllocTransferSlot(static_cast<int>(m->moduleId));
            if (!slot)
                continue;
            slot->segment = static_cast<int>(seg.id) == model.OwnSegment() ? 0 : static_cast<std::int32_t>(seg.id);
            slot->subKind = 0;
            if (!m->PrepareNextDeviceTransfer(*slot)) {
                // The slot was already allocated for this module, so it must be given back before
                // the next one is tried.
                slot->SetFree();
                continue;
            }
            // ContinueTransfer returns at once without a bound slot, so the binding comes first.
            m->transferSlot = slot;
            started = m->ContinueTransfer(0);
            return true;
        }
        return false;
    };

    bool started = false;
    SegmentData* first = model.GetSegmentUnlocked(segment);
    if (first && startIn(*first, started))
        return started;
    for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id) {
        SegmentData* seg = model.GetSegmentUnlocked(id);
        if (seg && seg != first && startIn(*seg, started))
            return started;
    }
    return false;
}

void WatchTransfersUnlocked(AllModuleData& model, std::chrono::steady_clock::time_point now)
{
    for (TransferSlot& slot : model.TransferSlotsUnlocked()) {
        if (slot.module == 0)
            continue;
        ModuleData* m = model.GetModuleUnlocked(slot.segment, slot.module);
        // ReleaseTransferSlot frees the slot the module points at, so a slot that its module does
        // not point back to is left alone.
        if (!m || m->transferSlot != &slot)
            continue;
        IPortFlashDeviceData* device = FlashDevice(*m, slot.deviceSlot);
        if (device && device->WatchTransfer(now)) {
            // The flag is set first, because the release at once searches for waiting transfers
            // and reads the flags of this module too.
            m->flags |= ModuleFlag::kDeviceFailed;
            m->ReleaseTransferSlot();
        }
    }
}

bool ContinueTransfers(AllModuleData& model, int segment, int module, std::span<const std::uint8_t> answer, int kind)
{
    AfterUnlock after;
    bool started = false;
    {
        auto lock = model.Lock();
        if (answer.empty())
            WatchTransfersUnlocked(model, std::chrono::steady_clock::now());
        started = ContinueTransfersUnlocked(model, segment, module, answer, kind, &after);
    }
    // Runs after the block above has released the mutex, as the reports in it may have to wait for
    // room.
    RunAfterUnlock(after);
    return started;
}
