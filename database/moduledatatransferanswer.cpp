// moduledatatransferanswer.cpp — a module's answers to its running I-Port device transfer: progress, restarts and errors.
#include <fmt/format.h>

#include "common/ownsegment.h"
#include "common/segmentprefix.h"
#include "common/settingsinifile.h"
#include "database/afterunlock.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelbuslink.h"
#include "database/moduledata.h"
#include "database/iport/transferslot.h"
#include "protocol/commandcodes.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/nametables.h"

namespace {

// Steers a running device transfer by the module's answers. An acknowledgement's code decides
// whether blocks count as transferred, the stream restarts or the transfer ends with an error;
// data records are passed on to the device. The outcome is kept in the slot's kind and in the
// device's state and job, and ContinueTransfer acts on it at the end if the slot is still held.
// Reports and the answer to a waiting request go into `after` instead of being handled on the
// spot.
constexpr int kAcknowledgement = 2;
constexpr int kDataRecord = 14;
constexpr int kFirstStreamRecord = 5;
constexpr int kRefusedCode = 249;

// The error a module's acknowledgement reports, 0 for none.
int ErrorCode(std::uint8_t code, bool reading)
{
    // Code 254 is the one whose error depends on the direction. A code not listed gives 0, which
    // the caller takes as nothing to report.
    switch (code) {
    case 4: return 241;
    case 251: return 242;
    case 252: return 243;
    case 253: return 244;
    case 254: return reading ? 245 : 246;
    case 255: return 247;
    default: return 0;
    }
}

// These codes lie outside both ranges of IsRestart, so no code is a refusal and a restart at once.
bool IsRefusal(std::uint8_t code)
{
    return (code >= 81 && code <= 83) || code == 131 || code == 194;
}

bool IsRestart(std::uint8_t code)
{
    return (code >= 5 && code <= 80) || (code >= 84 && code <= 128);
}

// A 20-byte telegram to (or, with `answer`, from) the module's I-Port block command.
Telegram DeviceBlockTelegram(const ModuleData& module, std::span<const std::uint8_t> data, bool answer)
{
    Telegram telegram;
    auto& t = telegram.bytes;
    const int segment = module.QueueSegment();
    const auto own = static_cast<std::uint8_t>(Settings().vekPlusId.load());
    // Own id and module id swap places between bytes 0 and 4: an answer is built as if the module
    // had sent it.
    t[0] = answer ? static_cast<std::uint8_t>(module.moduleId) : own;
    t[1] = static_cast<std::uint8_t>(kLengthBits20 | (segment != 0 ? kHeaderTargetSegment : 0) | (answer ? 0 : kHeaderAnswerWanted));
    t[3] = static_cast<std::uint8_t>(segment);
    t[4] = answer ? own : static_cast<std::uint8_t>(module.moduleId);
    t[5] = Command::kDeviceBlock;
    // Six header bytes leave 14 of the 20 for data; anything longer is cut off.
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 14), t.begin() + 6);
    return telegram;
}

}  // namespace

void ModuleData::HandleTransferAnswer(std::span<const std::uint8_t> answer, int kind, AfterUnlock& after)
{
    // An answer that comes after the transfer has ended finds no slot and is dropped here.
    if (!transferSlot || answer.empty())
        return;
    TransferSlot& slot = *transferSlot;
    IPortFlashDeviceData* device = nullptr;
    if (slot.deviceSlot >= 0 && slot.deviceSlot < kDeviceSlotCount)
        device = dynamic_cast<IPortFlashDeviceData*>(devices[static_cast<std::size_t>(slot.deviceSlot)].get());
    // An answer that does not fit the slot changes no device; the slot is parked as waiting but
    // not released.
    if (slot.module != static_cast<std::int32_t>(moduleId) || !device || device->dataLength == 0) {
        slot.kind = SlotState::kWaiting;
        return;
    }
    // Zero-filled first, so a short answer reads as zeros past its end and record[1] may be used
    // without a length test.
    TransferRecord record{};
    std::copy_n(answer.begin(), std::min(answer.size(), record.size()), record.begin());
    ModelBusLink& bus = ModelBus();
    const int queueSegment = QueueSegment();
    const int module = static_cast<int>(moduleId);
    const std::uint8_t code = record[0];

    if (kind == kAcknowledgement) {
        // Waiting is the default; the branches below replace it where the transfer has a next step
        // to take.
        slot.kind = SlotState::kWaiting;
        int error = 0;
        if (code == 1) {
            device->MarkTransferredBlocks();
        } else if (code == 3) {
            // Requests still queued belong to the old position in the stream and must go before
            // the job is set back.
            bus.RemoveModuleRequests(queueSegment, module, Command::kDeviceBlock);
            // Code 3 names no record, so the stream restarts at a fixed one; the restart codes
            // below take theirs from byte 1.
            device->job.RestartFrom(kFirstStreamRecord);
            if (device->state & DeviceState::kWriteRunning)
                slot.kind = SlotState::kWriteBlocks;
            if (device->state & DeviceState::kReadRunning)
                slot.kind = SlotState::kReadFirst;
        } else if (IsRestart(code)) {
            // The module lost records: the stream goes on from the one it names.
            bus.RemoveModuleRequests(queueSegment, module, Command::kDeviceBlock);
            if (device->state & DeviceState::kWriteRunning) {
                device->job.RestartFrom(record[1]);
                // The record number comes from the module, and RestartFrom can leave the job
                // failed; the device's transfer is then aborted.
                if (device->job.state == FlashTransferJob::Failed)
                    device->AbortTransfer();
                slot.kind = SlotState::kWriteBlocks;
            }
            if (device->state & DeviceState::kReadRunning) {
                device->job.RestartFrom(record[1]);
                const bool failed = device->job.state == FlashTransferJob::Failed;
                if (failed)
                    device->AbortTransfer();
                slot.kind = failed ? SlotState::kFinished : SlotState::kReadFirst;
            }
        } else if (IsRefusal(code)) {
            // A refusal closes both directions, whichever was running: no block stays in progress,
            // and the device ends up both complete and rejected.
            for (ImageBlock& block : device->blocks) {
                block.flags &= static_cast<std::uint16_t>(~(BlockFlag::kWriting | BlockFlag::kReading));
                block.flags |= BlockFlag::kError | BlockFlag::kWritten;
            }
            device->state &= ~(DeviceState::kToWrite | DeviceState::kToRead | DeviceState::kWriteRunning |
                               DeviceState::kReadRunning);
            device->state |= DeviceState::kWriteComplete | DeviceState::kReadComplete | DeviceState::kRejected;
            device->job.Init(device->type);
            slot.kind = SlotState::kCloseRefused;
            // Completes the module's waiting request; matching may lock the model, so later.
            after.answers.push_back(DeviceBlockTelegram(*this, answer, true));
            error = kRefusedCode;
        } else {
            // A code with no error of its own leaves 0 here, so the slot just goes on waiting.
            error = ErrorCode(code, (device->state & DeviceState::kReadRunning) != 0);
        }
        if (error != 0) {
            const std::string prefix = FormatSegmentPrefix(static_cast<int>(segment), false, 0, true);
            after.reports.push_back({3, 203, error,
                               fmt::format("{}M{} {}", prefix, moduleId, GetPeripheryName(device->type, 0)), 0});
            flags |= ModuleFlag::kDeviceFailed;
            if (transferSlot) {
                // Set after the refusal branch has called Init on the job, so the failed state is
                // the one that stays.
                device->job.state = FlashTransferJob::Failed;
                // Must come before the close is pushed: the close carries the same kDeviceBlock
                // command and could be removed along with the old requests.
                bus.RemoveModuleRequests(queueSegment, module, Command::kDeviceBlock);
                if (error == kRefusedCode) {
                    // Tells the module the refused transfer is closed.
                    std::array<std::uint8_t, 14> close{};
                    close[0] = 3;
                    close[1] = 2;
                    close[13] = 0xD3;
                    Telegram telegram = DeviceBlockTelegram(*this, close, false);
                    FinaliseTelegram(telegram);
                    bus.PushTransferClose(telegram);
                }
                ReleaseTransferSlot();
            }
        }
    } else if (kind == kDataRecord) {
        // Code 4 counts as the first block's answer only if byte 1 matches the device's type;
        // otherwise it falls through to the branch below.
        if (code == 4 && record[1] == device->type) {
            device->TakeFirstBlockAnswer(record);
            if (device->state & DeviceState::kEdited)
                flags |= ModuleFlag::kDeviceMarks;
        } else if (slot.kind != SlotState::kOpenSent) {
            // A data record sets the slot state from the job itself, so a later answer of the
            // same burst cannot wipe a repeat request still to be sent.
            if (code > 4)
                device->HandleTransferAnswer(record);
            else
                slot.kind = SlotState::kWaiting;
        }
    }
    // The slot may have been released above, so the member is tested again instead of using
    // `slot`. The comparison rests on the order of the SlotState values: a kind added before or
    // after kStartRead is treated differently here.
    if (transferSlot && transferSlot->kind >= SlotState::kStartRead)
        ContinueTransfer(0);
}
