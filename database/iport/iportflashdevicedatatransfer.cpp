// iportflashdevicedatatransfer.cpp — the transfer steps of a flash device: open, read and write steps, answers, close.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "common/segmentprefix.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/iport/transferslot.h"
#include "protocol/crc.h"
#include "telegramtexts/nametables.h"

namespace {

// Drives a flash device transfer as a state machine: the kind in the transfer slot names the next
// step, while the job holds the block streams and collects answers. StartTransfer or
// BindTransferSlot attaches the slot, after which ComposeTransferStep opens the transfer and sends
// reads, writes, repeat requests or the close. The answer handlers move the slot on and leave the
// next step to a later compose call. Block flags record what is still to go, under way or done, so
// a transfer too large for one job runs as several. WatchTransfer repeats a silent step and
// finally gives the transfer up.
constexpr int kDeferred = 2;
constexpr int kNoKey = 0xFF;
// The one code of the device table no device answer uses: the device stopped answering.
constexpr int kTransferTimeoutCode = 248;

// The parameter goes low byte first into bytes 2 to 5: 0x00012345 becomes 45 23 01 00. The CRC
// covers bytes 0 to 12 and lands in byte 13, so it must be computed after every field is set.
TransferRecord OpenRecord(std::uint8_t deviceType, std::uint8_t subKind, std::uint32_t parameter)
{
    TransferRecord record{0x03, 0x01};
    for (int b = 0; b < 4; ++b)
        record[static_cast<std::size_t>(2 + b)] = static_cast<std::uint8_t>(parameter >> (8 * b));
    record[7] = deviceType;
    record[9] = subKind;
    record[13] = ComputeCrc8(std::span(record).first(13));
    return record;
}

bool IsResyncType(std::uint8_t type)
{
    return type == 130 || type == 131 || (type >= 134 && type <= 141);
}

}  // namespace

// Prepares a read. An unreachable device hands the slot straight back and keeps its old state, so
// callers must not assume the slot was taken.
void IPortFlashDeviceData::StartTransfer(TransferSlot* slot)
{
    if (state & DeviceState::kUnreachable) {
        slot->SetFree();
        return;
    }
    transferSlot = slot;
    state &= ~(DeviceState::kDone | DeviceState::kReadComplete | DeviceState::kRejected | DeviceState::kFailed);
    if (fragmentCount == 0)
        state |= DeviceState::kToRead;
    receivedFragments = 0;
    // When rereading after an error the flags stay as they are, so blocks already received are
    // skipped and only the rest is asked for again.
    if (!(state & DeviceState::kRereadAfterError)) {
        for (ImageBlock& block : blocks) {
            block.flags &= ~BlockFlag::kReceived;
            block.flags |= BlockFlag::kToRead;
        }
    }
    ClearTimeStamp();
}

// The write counterpart of StartTransfer. It clears the written marks but leaves kToWrite alone,
// so only blocks marked for writing are sent.
void IPortFlashDeviceData::BindTransferSlot(TransferSlot* slot)
{
    if (state & DeviceState::kUnreachable) {
        slot->SetFree();
        return;
    }
    transferSlot = slot;
    state &= ~(DeviceState::kDone | DeviceState::kWriteComplete | DeviceState::kRejected | DeviceState::kFailed);
    sentFragments = 0;
    for (ImageBlock& block : blocks)
        block.flags &= ~BlockFlag::kWritten;
}

int IPortFlashDeviceData::SendRecord(const TransferRecord& record, int kind, int key)
{
    return TransferLink().SendIPortBlockCommand(transferSlot->segment, transferSlot->module, record, kind, kDeferred, key);
}

// Drains the steps the job has ready. Bit 15 marks a step whose low byte is a key: 0x8003 goes out
// as kind 7 with key 3, while a step without that bit goes as kind 5. The result lets
// ComposeNextReadStep tell a stream just sent from a job with nothing left to send.
bool IPortFlashDeviceData::SendTransferSteps()
{
    bool sent = false;
    TransferRecord record{};
    for (int step = job.NextStep(record); step != 0; step = job.NextStep(record)) {
        sent = true;
        if (step & 0x8000)
            SendRecord(record, 7, step & 0xFF);
        else
            SendRecord(record, 5);
    }
    return sent;
}

// Checks what ComposeTransferStep takes for granted: that step dereferences the slot without a
// test.
bool IPortFlashDeviceData::ComposeTransfer(TransferRecord* out)
{
    if (fragmentCount != 0 || !transferSlot)
        return false;
    return ComposeTransferStep(out);
}

// Only the open steps can fill the out record; the other steps send through the link even when one
// is given. True means the state was handled, not that something was sent, as kIdle shows.
bool IPortFlashDeviceData::ComposeTransferStep(TransferRecord* out)
{
    TransferSlot& slot = *transferSlot;
    switch (slot.kind) {
    case SlotState::kStartRead:
    case SlotState::kStartWrite: {
        const TransferRecord record = OpenRecord(type, static_cast<std::uint8_t>(slot.subKind), 0);
        const bool read = slot.kind == SlotState::kStartRead;
        // Exactly one running bit remains after an open. OpenAnswerSlotState, NudgeTransfer and
        // FinishTransfer rely on it to tell a write from a read.
        state &= ~(read ? DeviceState::kWriteRunning : DeviceState::kReadRunning);
        state |= read ? DeviceState::kReadRunning : DeviceState::kWriteRunning;
        // With an out record the slot keeps its start state; otherwise it takes the state the link
        // returns, which is how it comes to wait for the open's answer.
        if (out)
            *out = record;
        else
            slot.kind = static_cast<std::uint8_t>(SendRecord(record, slot.kind));
        return true;
    }
    case SlotState::kOpenSubKind: {
        const std::uint32_t parameter = slot.subKind == 2 ? static_cast<std::uint32_t>(slot.value) : 0;
        const TransferRecord record = OpenRecord(type, static_cast<std::uint8_t>(slot.subKind), parameter);
        // The slot stays at kOpenSubKind on both paths, because TakeFirstBlockAnswer recognises
        // the answer by that state.
        if (out)
            *out = record;
        else
            SendRecord(record, SlotState::kOpenSubKind);
        return true;
    }
    case SlotState::kWriteBlocks:
        ComposeWriteStep();
        return true;
    case SlotState::kReadFirst:
        ComposeFirstReadStep();
        return true;
    case SlotState::kAnswersIn:
        ComposeNextReadStep();
        return true;
    case SlotState::kAskMissing: {
        TransferRecord record{};
        while (job.NextStep(record) != 0)
            SendRecord(record, SlotState::kAskMissing);
        // Parked here once the requests are out, so that composing again before an answer does not
        // repeat them.
        slot.kind = SlotState::kWaiting;
        return true;
    }
    case SlotState::kCloseRefused:
    case SlotState::kClose:
    case SlotState::kFinished:
        FinishTransfer(slot.kind != SlotState::kCloseRefused);
        return true;
    case SlotState::kIdle:
        return true;
    // States that only an answer can move on, such as kOpenSent and kWaiting, end here without
    // sending.
    default:
        return false;
    }
}

// Admits a block into the step being composed when the step keeps to six blocks and to the
// buffer: its stream, the block's table entries and, for a read, the answer records and their
// CRC bytes. A block too large for an empty step can never travel and is put in error.
bool IPortFlashDeviceData::AdmitBlock(int index, int length, bool write)
{
    // Integer division plus one: a length of exactly two pieces counts as 3, one byte less as 2.
    const int pieces = length / FlashTransferJob::kPieceSize + 1;
    if (job.CountBlocks() + pieces <= FlashTransferJob::kMaxBlocks &&
        job.BufferNeedWith(length, write) <= FlashTransferJob::kBufferSize)
        return true;
    // A refusal by a job that already holds blocks only postpones this one to a later job. The
    // error mark keeps ComposeWriteStep and AdmitReadBlocks from trying a hopeless block again.
    if (job.CountBlocks() == 0)
        blocks[static_cast<std::size_t>(index)].flags |= BlockFlag::kError;
    return false;
}

// Ends the transfer at once if the job has failed. The slot must be set to kFinished before
// composing, or the failed step would run again instead of the close.
bool IPortFlashDeviceData::EndWhenFailed()
{
    if (job.state != FlashTransferJob::Failed)
        return false;
    AbortTransfer();
    transferSlot->kind = SlotState::kFinished;
    ComposeTransferStep(nullptr);
    return true;
}

// Sends one job's worth of blocks. MarkTransferredBlocks then marks them written and returns the
// slot to this step, until a run finds nothing left to admit and finishes the transfer.
void IPortFlashDeviceData::ComposeWriteStep()
{
    state &= ~DeviceState::kWaitingForDevice;
    // A job still sending keeps its parts, so a step repeated by NudgeTransfer carries on with the
    // same blocks instead of collecting new ones.
    if (job.state != FlashTransferJob::Sending) {
        job.Reset(type, transferSlot->segment, transferSlot->module);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            ImageBlock& block = blocks[i];
            if (!(block.flags & BlockFlag::kToWrite) ||
                (block.flags & (BlockFlag::kWriting | BlockFlag::kWritten | BlockFlag::kError)))
                continue;
            const int length = GetBlockLength(static_cast<int>(i));
            if (length == 0) {
                block.flags |= BlockFlag::kWritten;
            } else if (AdmitBlock(static_cast<int>(i), length, true)) {
                block.flags |= BlockFlag::kWriting;
                job.AddPart(block.address, static_cast<std::uint16_t>(length), block.data.data());
            }
        }
    }
    if (job.CountBlocks() == 0) {
        transferSlot->kind = SlotState::kFinished;
        ComposeTransferStep(nullptr);
        return;
    }
    TransferRecord record{};
    for (int step = job.NextStep(record); step != 0; step = job.NextStep(record))
        SendRecord(record, (step & 0x8000) ? 8 : 5);
    EndWhenFailed();
}

// Reads a few key blocks at their full length first; AdmitReadBlocks chooses the rest later, when
// GetBlockLength can draw on their contents.
void IPortFlashDeviceData::ComposeFirstReadStep()
{
    state &= ~DeviceState::kWaitingForDevice;
    if (job.state != FlashTransferJob::Sending) {
        job.Reset(type, transferSlot->segment, transferSlot->module);
        // These blocks carry the lengths of the others.
        for (const std::size_t i : {0u, 13u, 16u, 18u}) {
            // Smaller devices lack the higher indices: with six blocks only block 0 is read in
            // this step.
            if (i >= blocks.size())
                continue;
            ImageBlock& block = blocks[i];
            if (!(block.flags & BlockFlag::kToRead) || (block.flags & BlockFlag::kReceived))
                continue;
            if (AdmitBlock(static_cast<int>(i), block.length, false)) {
                block.flags |= BlockFlag::kReading;
                job.AddPart(block.address, block.length, nullptr);
            }
        }
    }
    if (job.CountBlocks() == 0) {
        state &= ~DeviceState::kToRead;
        transferSlot->kind = SlotState::kFinished;
        ComposeTransferStep(nullptr);
        return;
    }
    SendTransferSteps();
    EndWhenFailed();
}

// Fills a freshly reset job with blocks still missing. Those that do not fit keep kToRead and are
// picked up after the next finished job. kReading is not tested, so a block whose data could not
// be copied is asked for again.
void IPortFlashDeviceData::AdmitReadBlocks()
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ImageBlock& block = blocks[i];
        if (!(block.flags & BlockFlag::kToRead) || (block.flags & (BlockFlag::kReceived | BlockFlag::kError)))
            continue;
        const int length = GetBlockLength(static_cast<int>(i));
        // An empty block counts as received without travelling, otherwise it would stay open for
        // good.
        if (length == 0) {
            block.flags |= BlockFlag::kReceived;
        } else if (AdmitBlock(static_cast<int>(i), length, false)) {
            block.flags |= BlockFlag::kReading;
            job.AddPart(block.address, static_cast<std::uint16_t>(length), nullptr);
        }
    }
}

// Acknowledges the answers, then lets the job send what it still needs. Once the job is done, its
// data moves into the blocks and the next job is loaded, until no block can be admitted.
void IPortFlashDeviceData::ComposeNextReadStep()
{
    const TransferRecord acknowledge{0x00, 0x01};
    SendRecord(acknowledge, SlotState::kAnswersIn);
    SendRecord(acknowledge, SlotState::kAnswersIn);
    const bool sent = SendTransferSteps();
    // The order matters: a failure has already closed the transfer, and a stream just sent must be
    // answered first. Only a finished job holds data fit to copy.
    if (EndWhenFailed() || sent || job.state != FlashTransferJob::Done)
        return;
    for (ImageBlock& block : blocks) {
        // A part length of 0 means the block was not in this job. The smaller length wins, so a
        // part of 40 bytes fills only 35 of a 35-byte block.
        const int length = std::min<int>(job.PartLengthAt(block.address), block.length);
        if (length == 0 || !job.CopyReceived(block.address, std::span(block.data).first(static_cast<std::size_t>(length))))
            continue;
        block.flags &= ~BlockFlag::kReading;
        block.flags |= BlockFlag::kReceived;
    }
    job.Reset(type, transferSlot->segment, transferSlot->module);
    AdmitReadBlocks();
    if (job.CountBlocks() > 0) {
        SendTransferSteps();
        EndWhenFailed();
        return;
    }
    state &= ~DeviceState::kToRead;
    GetReadState();
    transferSlot->kind = SlotState::kFinished;
    ComposeTransferStep(nullptr);
}

// Tells the view once per request: afterwards the word is 0x10000, whose byte 2 is 1, so another
// call fails the test for 13 even if the push did not succeed.
void IPortFlashDeviceData::NotifyViewAfterTransfer()
{
    if (!(state & DeviceState::kNotifyAfterTransfer))
        return;
    std::uint32_t* word = TransferLink().TransferOptionWord(transferSlot->segment, transferSlot->module);
    // Byte 2 names the view kind that started the transfer; 13 is the I-Port device view.
    if (!word || (*word >> 16 & 0xFF) != 13)
        return;
    AwakeEvent event;
    event.code = AwakeCode::kRadioDevices;
    // Low byte first: the word 0x000D0201 gives the arguments 01 02 0D 00.
    for (int b = 0; b < 4; ++b)
        event.argument[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(*word >> (8 * b));
    AwakeMailbox.TryPush(event);   // the model mutex is held: never wait here
    *word = 0x10000;
}

void IPortFlashDeviceData::FinishTransfer(bool sendClose)
{
    // Read before the running bits are cleared below. The slot stays at its final state, so a
    // repeated call may send the close again but finds no write to resync.
    const bool wasWrite = (state & DeviceState::kWriteRunning) != 0;
    state &= ~(DeviceState::kReadRunning | DeviceState::kWriteRunning);
    if (sendClose)
        SendRecord(TransferRecord{0x00, 0xFF, type}, SlotState::kFinished);
    if (wasWrite && transferSlot->kind == SlotState::kFinished && IsResyncType(type))
        TransferLink().ResyncModuleAfterIPortWrite(transferSlot->segment, transferSlot->module, type);
    NotifyViewAfterTransfer();
}

// Takes at most bytes 6 to 12 of the answer, never the last byte. The caller must ensure that a
// first block exists and that statusLength is positive. A block too short for the bytes is zeroed
// rather than partly filled.
void IPortFlashDeviceData::TakeStatusBytes(const TransferRecord& answer)
{
    ImageBlock& first = blocks.front();
    const std::size_t count = static_cast<std::size_t>(std::min(statusLength, 7));
    if (first.data.size() < count)
        std::ranges::fill(first.data, std::uint8_t{0});
    else
        std::copy_n(answer.begin() + 6, count, first.data.begin());
    first.flags |= BlockFlag::kReceived;
}

// An open sent without an out record leaves the slot at 1 for reads and writes alike, so the
// running bit the open set tells the answer of a write's open from a read's: answered as a read,
// a write would never send its blocks and would take the device's bytes over the edited image.
std::uint8_t& IPortFlashDeviceData::OpenAnswerSlotState()
{
    // A reference, so the correction lands in the slot itself and callers can store the next state
    // through it.
    std::uint8_t& slotState = transferSlot->kind;
    if (slotState == SlotState::kOpenSent && (state & DeviceState::kWriteRunning))
        slotState = SlotState::kStartWrite;
    return slotState;
}

void IPortFlashDeviceData::TakeFirstBlockAnswer(const TransferRecord& answer)
{
    if (!transferSlot)
        return;
    std::uint8_t& slotState = OpenAnswerSlotState();
    switch (slotState) {
    case SlotState::kOpenSent:
    case SlotState::kStartRead:
        // A device with status bytes has them in the open's answer already, so the read ends here
        // without a block stream.
        if (dataLength > 0 && statusLength > 0 && !blocks.empty()) {
            TakeStatusBytes(answer);
            slotState = SlotState::kFinished;
            ClearTransferMarks();
            state |= DeviceState::kEdited;
        } else {
            slotState = SlotState::kReadFirst;
        }
        TakeAnswerVersion(answer);
        break;
    case SlotState::kOpenSubKind:
        slotState = SlotState::kClose;
        break;
    default:
        TakeOtherOpenAnswer(slotState);
        break;
    }
}

// The higher byte holds the main number: 02 in byte 4 and 01 in byte 5 mean version 1, subVersion
// 2.
void IPortFlashDeviceData::TakeAnswerVersion(const TransferRecord& answer)
{
    version = answer[5];
    subVersion = answer[4];
}

// A write's blocks follow its open; any other state ends the transfer.
void IPortFlashDeviceData::TakeOtherOpenAnswer(std::uint8_t& slotState)
{
    slotState = slotState == SlotState::kStartWrite ? SlotState::kWriteBlocks : SlotState::kFinished;
}

void IPortFlashDeviceData::HandleTransferAnswer(const TransferRecord& record)
{
    if (!transferSlot)
        return;
    state |= DeviceState::kAnswerSeen;
    // Compared with the state after Advance, so only the answer that makes the job fail aborts the
    // transfer; later ones change nothing more. The close is left to the next compose call.
    const bool wasFailed = job.state == FlashTransferJob::Failed;
    job.Advance(record);
    if (job.state == FlashTransferJob::Failed) {
        if (!wasFailed) {
            AbortTransfer();
            transferSlot->kind = SlotState::kFinished;
        }
        return;
    }
    FollowJob();
}

// The slot follows the job rather than the last answer: the answers of one burst often all
// arrive before the next step is composed, and a later one must not wipe a repeat request or a
// finished collection that still waits to be acted on.
void IPortFlashDeviceData::FollowJob()
{
    // ActiveState also reflects a repair running inside the job, which job.state alone does not
    // show.
    switch (job.ActiveState()) {
    case FlashTransferJob::Waiting:
        transferSlot->kind = SlotState::kWaiting;
        break;
    case FlashTransferJob::Missing:
        transferSlot->kind = SlotState::kAskMissing;
        break;
    case FlashTransferJob::AllIn:
    case FlashTransferJob::Check:
    case FlashTransferJob::Done:
    case FlashTransferJob::Failed:   // a failed repair: the next step fails the whole job
        transferSlot->kind = SlotState::kAnswersIn;
        break;
    default:
        break;   // a stream being sent keeps the state of the step that sends it
    }
}

// Progress sits above the low byte, which holds the slot state: progress 3 in state 5 gives 0x305.
// A change in either counts as a sign of life.
std::uint64_t IPortFlashDeviceData::TransferMark() const
{
    return static_cast<std::uint64_t>(job.Progress()) << 8 | transferSlot->kind;
}

// Returns true only on the call that gives the transfer up. If kSilentTimeouts were 3, the first
// two silent periods would each bring a nudge and the third the end.
bool IPortFlashDeviceData::WatchTransfer(std::chrono::steady_clock::time_point now)
{
    if (!transferSlot || fragmentCount != 0 || transferSlot->kind == SlotState::kCloseRefused ||
        transferSlot->kind == SlotState::kFinished) {
        watch_ = {};
        return false;
    }
    const std::uint64_t mark = TransferMark();
    if (!watch_.armed || mark != watch_.mark) {
        watch_ = {true, mark, now, 0};
        return false;
    }
    if (now - watch_.since < kTransferAnswerTimeout)
        return false;
    // Restarts the clock so that the repeated step gets a full timeout of its own.
    watch_.since = now;
    if (++watch_.silent < kSilentTimeouts) {
        NudgeTransfer();
        // The nudge itself may fail the job or finish the transfer; then there is nothing left to
        // wait for and the code falls through to giving up.
        if (job.state != FlashTransferJob::Failed && transferSlot->kind != SlotState::kFinished) {
            watch_.mark = TransferMark();   // what the nudge itself changed is no progress
            return false;
        }
    }
    GiveUpTransfer();
    watch_ = {};
    return true;
}

// Puts the slot back to the state that sends the silent step, then composes it at once. A job that
// fails under the nudge is left for WatchTransfer to end.
void IPortFlashDeviceData::NudgeTransfer()
{
    TransferSlot& slot = *transferSlot;
    const bool write = (state & DeviceState::kWriteRunning) != 0;
    if (slot.kind == SlotState::kOpenSent) {
        slot.kind = write ? SlotState::kStartWrite : SlotState::kStartRead;   // the open again
    } else {
        job.Nudge();
        if (job.state == FlashTransferJob::Failed)
            return;
        if (job.state == FlashTransferJob::Sending)
            slot.kind = write ? SlotState::kWriteBlocks : SlotState::kReadFirst;   // the same step again
        else if (job.ActiveState() == FlashTransferJob::Sending)
            slot.kind = SlotState::kAnswersIn;   // a repair's request again
        else
            FollowJob();
    }
    ComposeTransfer(nullptr);
}

void IPortFlashDeviceData::GiveUpTransfer()
{
    TransferSlot& slot = *transferSlot;
    // A slot finished during the nudge has already sent its close, so only the error message
    // remains.
    if (slot.kind != SlotState::kFinished) {
        AbortTransfer();
        slot.kind = SlotState::kFinished;
        ComposeTransfer(nullptr);   // sends the close
    }
    const std::string extra = fmt::format("{}M{} {}", FormatSegmentPrefix(slot.segment, false, 0, true), slot.module,
                                          GetPeripheryName(type, 0));
    PostErrorMessageNoWait(kError, kDeviceCategory, kTransferTimeoutCode, extra, 0);
}

void IPortFlashDeviceData::MarkTransferredBlocks()
{
    if (!transferSlot)
        return;
    // Only a stream sent in full counts as written. In another job state the flags stay untouched
    // and the write step simply runs again.
    if (job.state == FlashTransferJob::Waiting) {
        for (ImageBlock& block : blocks) {
            if (job.PartLengthAt(block.address) == 0)
                continue;
            block.flags &= ~(BlockFlag::kToWrite | BlockFlag::kWriting);
            block.flags |= BlockFlag::kWritten;
        }
        job.Reset(type, transferSlot->segment, transferSlot->module);
    }
    transferSlot->kind = SlotState::kWriteBlocks;
}

// The plain case: the block's fixed length, or 0 for an index out of range, which callers treat as
// nothing to transfer. Devices whose lengths depend on their data override it.
int IPortFlashDeviceData::GetBlockLength(int index)
{
    if (index < 0 || index >= static_cast<int>(blocks.size()))
        return 0;
    return blocks[static_cast<std::size_t>(index)].length;
}
