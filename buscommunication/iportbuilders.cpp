// iportbuilders.cpp — DALI forward frames, the DALI gateway's tunnel, I-Port block commands and device reads.
#include "buscommunication/iportbuilders.h"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/requestqueue.h"
#include "common/byteorder.h"
#include "common/errorpost.h"
#include "common/ownsender.h"
#include "common/segmentprefix.h"
#include "database/allmoduledata.h"
#include "database/iport/bjfdevicedata.h"
#include "database/modellivevalues.h"
#include "protocol/commandcodes.h"
#include "protocol/commandframe.h"
#include "telegramtexts/nametables.h"

namespace {

// These three values go in the address byte of a forward frame. The first two are DALI special
// commands, which take their operand from the data byte; 0xFF addresses every gear on the line.
constexpr std::uint8_t kDaliDtr = 0xA3;
constexpr std::uint8_t kDaliInitialise = 0xA5;
constexpr std::uint8_t kDaliBroadcast = 0xFF;
constexpr std::uint8_t kGatewayType = 178;

// The command lands in byte 5, so the two arguments become bytes 6 and 7. Finalising comes last,
// once every byte is in place; nothing is queued here.
Telegram Frame8(int segment, int module, std::uint8_t header, std::uint8_t command, std::uint8_t byte6,
                std::uint8_t byte7)
{
    Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits8 | header, {command, byte6, byte7});
    FinaliseTelegram(t);
    return t;
}

// As Frame8, with five more bytes placed at 7 to 11. They must be in before the telegram is
// finalised.
Telegram Frame12(int segment, int module, std::uint8_t header, std::uint8_t command, std::uint8_t byte6,
                 std::span<const std::uint8_t, 5> bytes)
{
    Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits12 | header, {command, byte6});
    PutBytes(t, 7, bytes);
    FinaliseTelegram(t);
    return t;
}

Telegram DaliFrame(int segment, int module, std::uint8_t address, std::uint8_t data)
{
    return Frame8(segment, module, kHeaderAnswerWanted, Command::kDaliFrame, address, data);
}

// The address byte of a direct arc power level: the selector bit clear.
std::uint8_t ArcPowerAddress(int address, bool group)
{
    // Group 3 gives 0x80 | 6 = 0x86, short address 5 gives 0x0A. The masks keep a group within
    // 0..15 and a short address within 0..63.
    return group ? Byte(0x80 | (address & 0xF) * 2) : Byte((address & 0x3F) * 2);
}

// The address byte of a DALI command: the selector bit set; -1 is the broadcast.
std::uint8_t CommandAddress(int address, bool group)
{
    // Tested before the masks below, which would turn -1 into short address 63, sent as 0x7F.
    if (address == -1)
        return kDaliBroadcast;
    // Group 3 gives 0x87, short address 5 gives 0x0B.
    return group ? Byte(0x81 | (address & 0xF) * 2) : Byte((address & 0x3F) * 2 + 1);
}

void Front(const Telegram& t)
{
    GlobalRequestQueue().PushFront(t, MatchMode::kAck, 0, 0);
}

void Deferred(const Telegram& t)
{
    GlobalRequestQueue().AddDeferred(t, MatchMode::kAck, 0, 0);
}

// Queues the frames in the order listed. Callers rely on it: a value must be in the gear's DTR
// before the command that stores it arrives.
void DeferredDaliFrames(int segment, int module, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> frames)
{
    for (const auto& [address, data] : frames)
        Deferred(DaliFrame(segment, module, address, data));
}

// How one transfer step is queued: what counts as its answer, the request flags, whether the
// telegram asks for an acknowledgement, and the step the transfer continues with.
struct BlockQueueing {
    int matchMode;
    std::uint16_t matchValue;
    std::uint16_t flags;
    bool acknowledge;
    int result;
};

// Only step 7 uses the value argument, and only steps 10 and 11 look into the record; the other
// steps have fixed settings.
BlockQueueing QueueingForStep(int step, const TransferRecord& record, int value)
{
    using namespace RequestFlag;
    switch (step) {
    case 2: case 3: case 4:
        return {MatchMode::kDataByte6Value, 4, kNeedsProgMode | kMatchByte13, false, 1};
    case 5:
        return {MatchMode::kHoldAfterEcho, 1, kNeedsProgMode, false, 5};
    case 6:
        return {MatchMode::kDataByte6Same, 0, kNeedsProgMode, false, 6};
    case 7:
        // Only the low byte is compared, so a value of -1 becomes 0xFF.
        return {MatchMode::kDataByte6Progress, static_cast<std::uint16_t>(value & 0xFF), kNeedsProgMode, false, 7};
    case 8:
        return {MatchMode::kDataByte6Value, 1, kNeedsProgMode, true, 8};
    case 9:
        return {MatchMode::kHoldAfterEcho, 5, kNeedsProgMode, false, 9};
    case 10: case 11:
        // The expected answer value is the first of the record's twelve payload bytes, so it
        // changes with the record sent.
        return {MatchMode::kDataByte6Value, record[2], kNeedsProgMode | kNoEcho | kNoAnswer, false, step};
    case 15:
        return {MatchMode::kNone, 0, kNeedsProgMode, true, 15};
    default:
        return {MatchMode::kDataByte6Value, 0, kNeedsProgMode, false, step};
    }
}

}  // namespace

int QueueIPortBlockCommand(int segment, int module, const TransferRecord& record, int step, int queueKind, int value,
                           bool mayWait)
{
    const BlockQueueing q = QueueingForStep(step, record, value);
    Telegram t;
    // Record bytes 0 and 1 are passed singly and bytes 2 to 13 as the payload, so the record must
    // hold at least 14 bytes.
    FillTelegram20(t, segment, module, OwnBusId(), Command::kDeviceBlock, record[0], record[1],
                   std::span<const std::uint8_t, 12>(record.data() + 2, 12), q.acknowledge ? 1 : 0);
    RequestQueue& queue = GlobalRequestQueue();
    // mayWait matters only for the front and for appending; the deferred list is filled the same
    // way in both cases.
    if (queueKind == 1) {
        if (mayWait)
            queue.PushFront(t, q.matchMode, q.matchValue, q.flags);
        else
            queue.TryPushFront(t, q.matchMode, q.matchValue, q.flags);
    } else if (queueKind == 2) {
        queue.AddDeferred(t, q.matchMode, q.matchValue, q.flags);
    } else if (mayWait) {
        queue.Append(t, q.matchMode, q.matchValue, q.flags, 0);
    } else {
        queue.TryAppend(t, q.matchMode, q.matchValue, q.flags, 0);
    }
    // Returned even when a Try call found no room, so the result does not tell whether the
    // telegram was queued.
    return q.result;
}

void SendDaliLevelMax(int segment, int module, int address, bool group)
{
    // 0xFE, 254, is the highest arc power level; 0xFF is no level in DALI but leaves the present
    // one unchanged.
    Front(DaliFrame(segment, module, ArcPowerAddress(address, group), 0xFE));
}

void SendDaliLevelOff(int segment, int module, int address, bool group)
{
    Front(DaliFrame(segment, module, ArcPowerAddress(address, group), 0x00));
}

void SendDaliFadeTime(int segment, int module, int fadeTime, int address, bool group)
{
    // Two frames: the value into the DTR, then 0x2E, which stores the DTR as the fade time. Time 4
    // for short address 5 goes out as A3 04, 0B 2E.
    DeferredDaliFrames(segment, module, {{kDaliDtr, Byte(fadeTime & 0xF)}, {CommandAddress(address, group), 0x2E}});
}

void SendDaliFadeRate(int segment, int module, int fadeRate, int address, bool group)
{
    // The test follows the mask, so 16 is sent as 1 just as 0 is.
    const std::uint8_t rate = (fadeRate & 0xF) != 0 ? Byte(fadeRate & 0xF) : 1;
    DeferredDaliFrames(segment, module, {{kDaliDtr, rate}, {CommandAddress(address, group), 0x2F}});
}

void SendDaliAddToGroup(int segment, int module, int address, int daliGroup)
{
    // The group number sits in the low four bits of the command: adding short address 5 to group 3
    // sends 0B 63.
    Deferred(DaliFrame(segment, module, CommandAddress(address, false), Byte(0x60 | (daliGroup & 0xF))));
}

void SendDaliRemoveFromGroup(int segment, int module, int address, int daliGroup)
{
    Deferred(DaliFrame(segment, module, CommandAddress(address, false), Byte(0x70 | (daliGroup & 0xF))));
}

void SendDaliDeleteShortAddress(int segment, int module, int address, bool group)
{
    // 0x80 stores the DTR as the short address, and 0xFF in the DTR means no address. With a
    // group, every gear in it loses its address.
    DeferredDaliFrames(segment, module,
                       {{kDaliInitialise, 0x00}, {kDaliDtr, 0xFF}, {CommandAddress(address, group), 0x80}});
}

void SendDaliAssignShortAddress(int segment, int module, int newAddress)
{
    // The DTR takes a short address in the same form as a command's address byte, so address 5 is
    // stored as 0x0B. Masking first keeps -1 from becoming the broadcast.
    const std::uint8_t address = CommandAddress(newAddress & 0x3F, false);
    // The last frame, 0x20, is a DALI reset sent to the new address; it reaches a gear only after
    // the 0x80 frame has stored that address.
    DeferredDaliFrames(segment, module,
                       {{kDaliInitialise, 0x00}, {kDaliDtr, address}, {kDaliBroadcast, 0x80}, {address, 0x20}});
}

void SendDaliTunnelCommand(int segment, int module, int group, int code, bool deferred)
{
    const Telegram t = Frame8(segment, module, kHeaderAnswerWanted, Command::kTunnel, Byte(group), Byte(code));
    if (deferred)
        Deferred(t);
    else
        GlobalRequestQueue().Append(t, MatchMode::kAck, 0, 0, 0);
}

void SendDaliTunnelFixedRequest(int segment, int module)
{
    // The same telegram as a deferred SendDaliTunnelCommand with group 1 and code 0x55.
    Deferred(Frame8(segment, module, kHeaderAnswerWanted, Command::kTunnel, 0x01, 0x55));
}

void SendDaliTunnelData(int segment, int module, int group, std::span<const std::uint8_t, 5> bytes)
{
    Deferred(Frame12(segment, module, kHeaderAnswerWanted, Command::kTunnel, Byte(group), bytes));
}

void SendDaliTunnelSettings(int segment, int module, std::span<const std::uint8_t, 13> s)
{
    // Each row is a leading code byte and up to four settings: 1 + 4 + 4 + 4 covers all 13, and
    // the first row is padded with zeros.
    const std::array<std::array<std::uint8_t, 5>, 4> messages{{
        {0x0A, s[0], 0, 0, 0},
        {0x09, s[1], s[2], s[3], s[4]},
        {0x11, s[5], s[6], s[7], s[8]},
        {0x12, s[9], s[10], s[11], s[12]},
    }};
    // Each waits for the gateway's general acknowledgement, 20 01 55.
    constexpr int kTunnelAcknowledged = MatchMode::kDataByte7Value | MatchMode::kDataByte6Same;
    // The header does not ask for the module's acknowledgement, so the match is on the gateway's
    // own message instead. Appending may wait for room, so the model mutex must not be held here.
    for (const auto& message : messages)
        GlobalRequestQueue().Append(Frame12(segment, module, 0, Command::kTunnel, 0x01, message), kTunnelAcknowledged,
                                    0x55, 0, 0);
}

int SendIPortBlockCommand(int segment, int module, const TransferRecord& record, int step, int queueKind, int value)
{
    return QueueIPortBlockCommand(segment, module, record, step, queueKind, value, true);
}

// Takes the model lock in short sections and releases it before anything is queued, because
// appending may wait. Device pointers are therefore looked up again under each lock and not kept
// between them.
void ReadIPortDevices(int segment, int module)
{
    AllModuleData& model = LiveModel();
    std::optional<ModuleIdentity> identity;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        // Copied out, so that it can still be used in the loop after the lock is released.
        if (m && m->items[Item::kIdentity].IsKnown())
            identity = *m->GetIdentity();
    }
    if (!identity)
        return;
    constexpr std::uint32_t kNothingToRead =
        DeviceState::kUnreachable | DeviceState::kReadComplete | DeviceState::kUnknownType | DeviceState::kDone;
    for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
        std::uint32_t state = 0;
        {
            auto lock = model.Lock();
            const ModuleData* m = model.GetModuleUnlocked(segment, module);
            const IPortDeviceData* device = m ? m->devices[static_cast<std::size_t>(slot)].get() : nullptr;
            state = device ? device->state : 0;
        }
        if (state & kNothingToRead)
            continue;
        // The count selects the way of reading: positive for numbered fragments, 0 for a block
        // transfer, negative for the gateway's discovery request.
        int fragments = 0;
        if (GetIPortDeviceBlockInfo(model, segment, module, slot, fragments) == 0)
            continue;
        if (fragments > 0) {
            std::uint32_t ignored = 0;
            const auto type = Byte(GetIPortDeviceState(model, segment, module, slot, ignored));
            if (identity->SupportsIPortFragments()) {
                // Fragments are numbered from 1: a count of 3 queues three telegrams ending in 1,
                // 2 and 3.
                for (int n = 1; n <= fragments; ++n) {
                    Telegram t = CommandFrame(OwnSender(), segment, module, kLengthBits12, {0x78, 0xE5, type, Byte(n)});
                    FinaliseTelegram(t);
                    GlobalRequestQueue().Append(t, 0x1101, 0, RequestFlag::kNeedsProgMode, 0);
                }
                continue;
            }
            // Such a device stays unread; it is reported once, not on every later read.
            bool firstReport = false;
            {
                auto lock = model.Lock();
                ModuleData* m = model.GetModuleUnlocked(segment, module);
                IPortDeviceData* device = m ? m->devices[static_cast<std::size_t>(slot)].get() : nullptr;
                // Test and mark happen under one lock, so two reads at once cannot both report.
                // kFailed is not among the bits that skip a slot, so later reads do come here
                // again.
                if (device && !(device->state & DeviceState::kFailed)) {
                    device->state |= DeviceState::kFailed;
                    firstReport = true;
                }
            }
            if (firstReport)
                PostErrorMessageWithText(3, 201, 218,
                                         fmt::format("{}M{} -> {}", FormatSegmentPrefix(segment, false, 0, false),
                                                     module, GetPeripheryName(type, 0)),
                                         0);
        } else if (fragments == 0) {
            TransferRecord first{};
            // The transfer starts at step 2 and fills the first record; that record is sent only
            // if the start succeeded, and with no lock held.
            if (StartDeviceTransfer(model, segment, module, slot, 2, &first))
                SendIPortBlockCommand(segment, module, first, 2, 0, -1);
        } else {
            bool gateway = false;
            {
                auto lock = model.Lock();
                ModuleData* m = model.GetModuleUnlocked(segment, module);
                // The cast gives null for an empty slot or another device class. Type and state
                // are checked here because the slot may have changed since the earlier lock.
                auto* device = m ? dynamic_cast<IPortFlashDeviceBJFData*>(m->devices[static_cast<std::size_t>(slot)].get()) : nullptr;
                if (device && device->type == kGatewayType) {
                    device->AttachToModule(segment, static_cast<int>(m->moduleId));
                    if (!(device->state & DeviceState::kUnreachable)) {
                        device->StartTransfer(nullptr);
                        using Bjf = IPortFlashDeviceBJFData;
                        // Clears the marks for the first and last bytes and sets the one for a
                        // started read; the other scan flags stay.
                        device->scanFlags =
                            (device->scanFlags & ~(Bjf::kFirstBytes | Bjf::kLastBytes)) | Bjf::kReadStarted;
                        gateway = true;
                    }
                }
            }
            // Sent after the lock is released, since this undeferred form appends and may wait.
            if (gateway)
                SendDaliTunnelCommand(segment, module, 0, 0, false);
        }
    }
}
