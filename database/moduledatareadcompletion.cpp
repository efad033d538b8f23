// moduledatareadcompletion.cpp — the change-stamp comparison, the checks that a read or a write is complete, and key targets.
#include <algorithm>
#include <chrono>

#include "common/byteorder.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "database/allmoduledata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/itemtable.h"
#include "database/modelbuslink.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// Decides when reading or programming a module is over and which state it is left in.
// CheckChangeStamp compares the time in the bus answer with the project's stamp and either accepts
// the project's values as read, stops, or lets the read go on. CheckReadComplete then waits for
// open items and devices before it takes over the stamp and collects unknown key targets, and
// IsWriteComplete does the waiting for a programming. They work together through the item status,
// the module flags, the request queue and ownStamp, which carries the stamp from the first check
// to the last.
constexpr int kStampTime = 10;
constexpr int kDiagnosisTime = 6;
// A failed pass counts as a read pass too, so its open items are still gone through.
constexpr std::uint32_t kReadPass = ModuleFlag::kReadPassBits | ModuleFlag::kFailed;

bool HasDeviceTransfers(ModuleData& module)
{
    return !module.IsCoupler() && module.Firmware() >= kFirstWithIPort;
}

// Frees the module's slot when it serves this device.
void ReleaseSlotOfDevice(ModuleData& module, int deviceSlot)
{
    // Both the device slot and the module must match, so a transfer running for another device
    // keeps its slot.
    if (module.transferSlot && module.transferSlot->deviceSlot == deviceSlot &&
        module.transferSlot->module == static_cast<std::int32_t>(module.moduleId))
        module.ReleaseTransferSlot();
}

std::int64_t WallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Returns 0 if the times are equal and the project's values count as read, -1 if they differ and
// the read stops here, and 1 if the read goes on. Without store, ownStamp is set back to the
// project's stamp when that is known.
int ModuleData::CheckChangeStamp(std::span<const std::uint8_t, 14> answer, bool store)
{
    // The answer is kept apart from the stamp item, which must still hold the project's stamp for
    // the comparison below. CheckReadComplete copies it into the item at the end of the read.
    if (store)
        std::ranges::copy(answer, ownStamp.begin());
    ModelBusLink& bus = ModelBus();
    const int queueSegment = QueueSegment();
    const int module = static_cast<int>(moduleId);
    bus.RemoveAnsweredRequests(queueSegment, module, Command::kText, 0xFF, TextCode::kChangeStamp);
    ModuleItem& stamp = items[Item::kStampLast];
    const std::uint32_t modelFlags = owner ? owner->FlagsUnlocked().load() : 0;
    const bool stampOnly = (modelFlags & ModelFlag::kStampOnly) != 0;
    if (stamp.IsKnown()) {
        if (!store)
            ownStamp = stamp.data;
        // The time is the last four of the fourteen bytes, 10..13, high byte first.
        const std::uint32_t busTime = GetU32Be(answer, kStampTime);
        const std::uint32_t projectTime = GetU32Be(stamp.data, kStampTime);
        // A time of 0 on either side, or all ones in the project, cannot be compared; the read
        // then goes on as if no stamp were known.
        if (busTime != 0 && projectTime != 0 && projectTime != 0xFFFFFFFF) {
            if (busTime == projectTime) {
                // Unchanged since the project's copy: what was to be read counts as read.
                for (ModuleItem& item : items)
                    if (item.status & ItemStatus::kToRequest)
                        item.status = static_cast<std::uint16_t>((item.status & ~(ItemStatus::kAwaited |
                                                                                  ItemStatus::kToRequest)) |
                                                                                  ItemStatus::kReceived);
                // The loop above reaches only items marked kToRequest, so the stamp item is
                // settled here whether or not it had that mark.
                stamp.status = static_cast<std::uint16_t>((stamp.status & ~(ItemStatus::kAwaited |
                                                                            ItemStatus::kToRequest)) |
                                                                            ItemStatus::kReceived);
                bus.RemoveAnsweredRequests(queueSegment, module, Command::kText, 0xFF, TextCode::kChangeStamp);
                flags &= ~ModuleFlag::kReadUnderWay;
                flags |= ModuleFlag::kInStep | ModuleFlag::kReadDone;
                for (auto& device : devices) {
                    if (device) {
                        device->MarkPresent();
                        device->AcceptProjectImage();
                    }
                }
                // Equal stamps do not put a module in step while values wait to be written, so the
                // flag set above is taken back.
                if (AnyItemHas(ItemStatus::kToWrite)) {
                    flags &= ~ModuleFlag::kInStep;
                    flags |= ModuleFlag::kHasItemsToWrite;
                }
                // When the model only compares stamps, neither the difference mark nor the state
                // change is touched. While a double id is unsettled, kDiffers keeps its value in
                // every branch.
                if (!stampOnly) {
                    if ((flags & ModuleFlag::kDiffers) && !(flags & ModuleFlag::kDoubleIdUnsettled))
                        flags &= ~ModuleFlag::kDiffers;
                    flags |= ModuleFlag::kStateChanged;
                }
                return 0;
            }
            flags &= ~ModuleFlag::kAnnounceRead;
            // The times differ. After a broadcast scan or a finished read this is only noted and
            // the result is 1. Otherwise the check ends with -1, unless kReadWithoutOption is set
            // and no double id is unsettled.
            if (modelFlags & (ModelFlag::kBroadcastScan | ModelFlag::kReadFinished)) {
                if (!stampOnly) {
                    if (!(flags & ModuleFlag::kDoubleIdUnsettled))
                        flags |= ModuleFlag::kDiffers;
                    flags |= ModuleFlag::kStateChanged;
                }
            } else if ((flags & (ModuleFlag::kReadWithoutOption | ModuleFlag::kDoubleIdUnsettled)) !=
                       ModuleFlag::kReadWithoutOption) {
                flags &= ~(ModuleFlag::kAnnounceRead | ModuleFlag::kReadUnderWay);
                if (!(flags & ModuleFlag::kDoubleIdUnsettled))
                    flags |= ModuleFlag::kDiffers;
                flags |= ModuleFlag::kStateChanged;
                return -1;
            }
        }
    }
    // Reached without a usable comparison or with a difference that does not stop the read.
    stamp.status = static_cast<std::uint16_t>((stamp.status & ~ItemStatus::kAwaited) | ItemStatus::kReceived);
    flags &= ~ModuleFlag::kAnnounceRead;
    flags |= ModuleFlag::kAnswerMarks;
    return 1;
}

// Returns 0 while an item is open, 1 while a device is still reading and 2 when the read is over,
// successful or not. New targets are appended to identityTargets, and what the caller already
// collected there stays.
int ModuleData::CheckReadComplete(std::vector<std::pair<int, int>>& identityTargets)
{
    // A module that is absent or blocked ends its read at once, without a new stamp, in-step mark
    // or new-data mark.
    if ((flags & (ModuleFlag::kPresent | ModuleFlag::kReadBlockers)) != ModuleFlag::kPresent) {
        flags &= ~ModuleFlag::kReadUnderWay;
        flags |= ModuleFlag::kReadDone;
        return 2;
    }
    ModelBusLink& bus = ModelBus();
    if ((flags & kReadPass) && !(flags & ModuleFlag::kReadComplete)) {
        constexpr std::uint16_t kDone = ItemStatus::kToWrite | ItemStatus::kEdited | ItemStatus::kNotPresent |
                                        ItemStatus::kOnDemand | ItemStatus::kNotNeeded | ItemStatus::kReceived;
        for (int i = 0; i < kItemCount; ++i) {
            ModuleItem& item = items[static_cast<std::size_t>(i)];
            // Status 0 means nothing was asked of the item. The first item that gets past this
            // line ends the call with 0, so the ones behind it wait for a later call.
            if (item.status == 0 || (item.status & kDone))
                continue;
            // A stale item still returns 0: it holds the read open until its marks change, as
            // MarkMissingItems does when it asks again.
            if (item.status & ItemStatus::kStale) {
                flags |= ModuleFlag::kRequestFailed;
            } else if (item.status & ItemStatus::kAwaited) {
                const ItemCode code = ExpectedItemCode(i);
                if (!bus.IsRequestPending(QueueSegment(), static_cast<int>(moduleId), code.command,
                                     AnyAsMinusOne(code.subCommand), AnyAsMinusOne(code.param1))) {
                    // Its request is gone without an answer.
                    item.status = static_cast<std::uint16_t>((item.status & ~ItemStatus::kAwaited) | ItemStatus::kStale);
                    flags |= ModuleFlag::kRequestFailed;
                }
            }
            return 0;
        }
    }
    // Devices are looked at only after the items have passed. A running one ends the call, while a
    // failed one gives up its slot and lets the loop go on to the next.
    if (HasDeviceTransfers(*this)) {
        bool allRead = true;
        for (int d = 0; d < kDeviceSlotCount; ++d) {
            IPortDeviceData* device = devices[static_cast<std::size_t>(d)].get();
            if (!device)
                continue;
            const int state = device->GetReadState();
            if (state == 0)
                return 1;
            if (state < 0) {
                flags |= ModuleFlag::kDeviceFailed;
                allRead = false;
                ReleaseSlotOfDevice(*this, d);
            }
        }
        // An earlier failure mark goes only when no device failed in this round.
        if (allRead)
            flags &= ~ModuleFlag::kDeviceFailed;
    }
    flags &= ~ModuleFlag::kReadPassBits;
    flags |= ModuleFlag::kReadDone;
    // With one of these flags the read is over but its result is not adopted: the stamp, the
    // in-step mark and the request marks stay as they are.
    if (flags & (ModuleFlag::kFirmwareChecked | ModuleFlag::kDiffers | ModuleFlag::kFailed))
        return 2;
    if (GetIdentity()->GetKeyTableCount() > 0) {
        const std::vector<std::pair<int, int>> targets = CollectKeyTargets(255, 255);
        if (!targets.empty() && owner)
            owner->FlagsUnlocked() |= ModelFlag::kUnknownTargets;
        identityTargets.insert(identityTargets.end(), targets.begin(), targets.end());
    }
    // Values still waiting to be written keep the module out of step even after a full read.
    if (!AnyItemHas(ItemStatus::kToWrite))
        flags |= ModuleFlag::kInStep;
    ModuleItem& stamp = items[Item::kStampLast];
    // A first byte of 0xFF means that no stamp was kept, and the item's own bytes then stay.
    if (ownStamp[0] != 0xFF) {
        stamp.data = ownStamp;
        stamp.status = static_cast<std::uint16_t>((stamp.status & ~ItemStatus::kAwaited) | ItemStatus::kReceived);
    }
    ModuleItem& diagnosis = items[Item::kDiagnosis];
    if (diagnosis.status & ItemStatus::kReceived) {
        const auto now = static_cast<std::uint64_t>(WallClockMs());
        // The wall clock in milliseconds fills bytes 6..13 as one 64-bit number, high half first.
        // 5,000,000,000 ms is stored as 1 and then 705,032,704.
        PutU32Be(diagnosis.data, kDiagnosisTime, static_cast<std::uint32_t>(now >> 32));
        PutU32Be(diagnosis.data, kDiagnosisTime + 4, static_cast<std::uint32_t>(now));
    }
    flags |= ModuleFlag::kNewData;
    // Dropped only now, because the checks above and the cascades still needed the marks to see
    // what was open.
    for (ModuleItem& item : items)
        item.status &= static_cast<std::uint16_t>(~ItemStatus::kToRequest);
    if (flags & ModuleFlag::kAnnounceRead) {
        AwakeEvent event;
        event.code = AwakeCode::kReread;
        event.argument = {static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(moduleId), 0, 0};
        AwakeMailbox.TryPush(event);
        flags &= ~ModuleFlag::kAnnounceRead;
    }
    return 2;
}

// The waiting applies only while kWriting stands without the other three flags; in other states
// the call goes straight to the closing steps and returns true. A failed device does not hold the
// programming open either: true then comes with kDeviceFailed set.
bool ModuleData::IsWriteComplete()
{
    bool differs = false;
    constexpr std::uint32_t kWriteState =
        ModuleFlag::kWriting | ModuleFlag::kWriteComplete | ModuleFlag::kDiffers | ModuleFlag::kFirmwareChecked;
    if ((flags & kWriteState) == ModuleFlag::kWriting) {
        if (AnyItemHas(ItemStatus::kToWrite))
            return false;
        // No write mark is left at this point, so this finds known values that are still marked
        // for reading. They do not delay the end but keep the module from being called in step.
        differs = std::ranges::any_of(items, [](const ModuleItem& item) {
            return (item.status & (ItemStatus::kToRequest | ItemStatus::kToWrite)) && item.IsKnown();
        });
        ModelBusLink& bus = ModelBus();
        const int queueSegment = QueueSegment();
        const int module = static_cast<int>(moduleId);
        // The -1 values match any command and parameter, so a single queued request of this module
        // is enough to wait.
        if (bus.IsRequestPending(queueSegment, module, -1, -1, -1))
            return false;
        if (HasDeviceTransfers(*this)) {
            for (int d = 0; d < kDeviceSlotCount; ++d) {
                IPortDeviceData* device = devices[static_cast<std::size_t>(d)].get();
                if (!device)
                    continue;
                const int state = device->GetWriteState();
                // A failed device is noted and passed over, whereas an unfinished one or a queued
                // block request ends the call.
                if (state < 0) {
                    flags |= ModuleFlag::kDeviceFailed;
                    if (transferSlot && transferSlot->module == module)
                        ReleaseTransferSlot();
                } else if (state == 0 || bus.IsRequestPending(queueSegment, module, Command::kDeviceBlock, -1, -1)) {
                    return false;
                }
            }
        }
    }
    // The programming cleared the mark of every value it took. A mark still standing belongs to
    // a value switched since, which this programming never wrote: it stays for the next one.
    const bool marksLeft = AnyItemHas(ItemStatus::kToWrite);
    flags &= ~ModuleFlag::kWriting;
    if (!marksLeft)
        flags &= ~ModuleFlag::kHasItemsToWrite;
    flags |= ModuleFlag::kWriteComplete | ModuleFlag::kStateChanged;
    if (!(flags & ModuleFlag::kDeviceFailed)) {
        if (!differs && !marksLeft)
            flags |= ModuleFlag::kInStep;
        // The module now holds the project's values, so its stamp is taken from the project as
        // well. After a device failure this is left out, and the module is not marked in step.
        ownStamp = items[Item::kStampLast].data;
        flags |= ModuleFlag::kNewData;
    }
    return true;
}

// Returns each segment and module pair that a key command addresses but the model does not
// contain, once and in the order found. 255 stands for every table or every key. Without an owner
// there is nothing to look up, so all addressed modules are returned.
std::vector<std::pair<int, int>> ModuleData::CollectKeyTargets(int table, int key)
{
    std::vector<std::pair<int, int>> targets;
    // Tables 7 and 8 belong to the I-Port panels: only the keys a device uses count.
    std::uint32_t deviceKeys = 0;
    for (auto& device : devices)
        if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(device.get()))
            deviceKeys |= flash->GetKeyMask();
    for (int t = 0; t <= 8; ++t) {
        if (table != 255 && t != table)
            continue;
        for (int k = 0; k < kKeysPerTable; ++k) {
            if (key != 255 && k != key)
                continue;
            // The device mask holds eight keys per table starting with table 7, so table 8, key 2
            // is bit 10.
            if (t >= 7 && !(deviceKeys >> (8 * (t - 7) + k) & 1))
                continue;
            KeyCommandList list;
            const int count = GetKeyCommands(t, k, list);
            for (int i = 0; i < count && i < kKeyListLength; ++i) {
                const KeyEntry& entry = list[static_cast<std::size_t>(i)];
                // Groups and ids below the first module id do not name a single module that could
                // be missing.
                if (!entry.valid || entry.groupFlag || entry.target < kFirstModuleId)
                    continue;
                // Segment 0 in a command means the module's own segment. It is replaced before the
                // lookup so that both spellings give the same target.
                const int targetSegment = entry.targetSegment == 0 ? static_cast<int>(segment) : entry.targetSegment;
                if (owner && owner->GetModuleUnlocked(targetSegment, entry.target))
                    continue;
                const std::pair<int, int> target{targetSegment, entry.target};
                if (std::ranges::find(targets, target) == targets.end())
                    targets.push_back(target);
            }
        }
    }
    return targets;
}
