// iportdevicetransfers.cpp — a module's I-Port devices on the bus: reading them anew, fragments of
#include "database/iportdevicetransfers.h"

// small device data, the DALI gateway's scan, transfer starts and the transfer option word.
#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "common/ownsender.h"
#include "database/allmoduledata.h"
#include "database/iport/bjfdevicedata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelbuslink.h"
#include "database/moduleflags.h"
#include "protocol/commandframe.h"
#include "telegramtexts/moduleidentity.h"

namespace {

// What a device read anew loses: its earlier answers and results.
constexpr std::uint16_t kBlockReadMarks = BlockFlag::kReceived | BlockFlag::kMarkCleared | BlockFlag::kError |
                                          BlockFlag::kAborted;
// kPresent, kUnreachable and kRejected are not in this mask, so they survive the start of a new
// read.
constexpr std::uint32_t kDeviceReadMarks = DeviceState::kRereadAfterError | DeviceState::kDone |
                                           DeviceState::kUnknownType | DeviceState::kReadComplete | DeviceState::kFailed |
                                           DeviceState::kWriteRunning | DeviceState::kReadRunning;
// The device states the model reports.
constexpr std::uint32_t kReportedStates = DeviceState::kDone | DeviceState::kUnknownType | DeviceState::kRejected |
                                          DeviceState::kFailed | DeviceState::kUnreachable | DeviceState::kPresent;
constexpr std::uint8_t kGatewayDeviceType = 178;
// A fragment record has 14 bytes: four leading bytes, then these ten data bytes from offset 4.
constexpr int kFragmentBytes = 10;

// Gives null for a plain device and also for a null pointer, so callers can pass the content of an
// empty slot unchecked.
IPortFlashDeviceData* Flash(IPortDeviceData* device)
{
    return dynamic_cast<IPortFlashDeviceData*>(device);
}

// The module keeps ownership; the pointer may be used only while the model mutex is held, since a
// removal can delete the device afterwards.
IPortDeviceData* DeviceIn(const ModuleData& m, int slot)
{
    return slot >= 0 && slot < kDeviceSlotCount ? m.devices[static_cast<std::size_t>(slot)].get() : nullptr;
}

IPortFlashDeviceBJFData* Gateway(const ModuleData& m)
{
    const int slot = m.FindIPortDeviceSlot(kGatewayDeviceType);
    return slot < 0 ? nullptr : dynamic_cast<IPortFlashDeviceBJFData*>(DeviceIn(m, slot));
}

bool HasNoDeviceList(ModuleData& m)
{
    const ModuleIdentity& id = *m.GetIdentity();
    return IsTypeWithoutIPort(id.GetEffectiveHardwareType()) || id.firmwareDate < kFirstWithIPort;
}

// The part of a fragment `number` (from 1) that lies inside a block of `length` bytes; 0 when none.
int FragmentSpan(int number, int length)
{
    // With a 114-byte block, fragment 1 spans 10 bytes, fragment 12 the last 4 (114 - 110), and
    // fragment 13 gives 0. A number below 1 would also give 10, so callers must check the lower
    // bound before they compute an offset from it.
    return std::clamp(length - kFragmentBytes * (number - 1), 0, kFragmentBytes);
}

// A result of 0 doubles as the sign that the type has no address bits; GetIPortDeviceAddressMask
// relies on this, so no listed type may map to 0.
std::uint8_t AddressMask(std::uint8_t type)
{
    switch (type) {
    case 80: return 0xE0;
    case 83: case 84: case 88: case 123: return 0x08;
    case 85: case 89: case 124: return 0x10;
    case 86: case 90: case 125: return 0x20;
    case 87: case 91: case 126: return 0x40;
    case 128: case 130: case 136: return 0x0F;
    case 129: case 131: case 137: return 0xF0;
    default: return 0;
    }
}

}  // namespace

// Works in two phases: under the lock it builds the request and resets the flash devices, then it
// talks to the bus with the lock released. An unknown module ends the call before anything is
// sent.
void StartIPortRead(AllModuleData& model, int segment, int module)
{
    std::optional<Telegram> request;
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, module);
        if (!m)
            return;
        // A module without a device list skips the request and the reset, but the two bus calls at
        // the end still run for it.
        if (!HasNoDeviceList(*m)) {
            request = CommandFrame(OwnSender(), segment, module, kLengthBits8 | kHeaderAnswerWanted, {0x6E, 0xF8, 0xF5});
            FinaliseTelegram(*request);
            for (auto& device : m->devices) {
                IPortFlashDeviceData* flash = Flash(device.get());
                if (!flash)
                    continue;
                // A transfer still bound to the device is given up first. If the module holds the
                // same slot, the module frees it; otherwise the slot record is cleared directly.
                // The device's own pointer must go in both cases, because the slot can then be
                // handed to another transfer.
                if (flash->transferSlot) {
                    if (m->transferSlot == flash->transferSlot)
                        m->FreeTransferSlot();
                    else
                        flash->transferSlot->SetFree();
                    flash->transferSlot = nullptr;
                }
                // Each block is marked to be read again, whatever it held before; the image bytes
                // themselves are not touched here.
                for (ImageBlock& block : flash->blocks)
                    block.flags = static_cast<std::uint16_t>((block.flags & ~kBlockReadMarks) | BlockFlag::kToRead);
                flash->state = (flash->state & ~kDeviceReadMarks) | DeviceState::kToRead;
            }
        }
    }
    // The append may wait for room in the queue, so it never runs under the model mutex.
    if (request)
        ModelBus().QueueAcknowledgedRequest(*request);
    ModelBus().SendEnterProgMode(segment, module);
    ModelBus().ReadIPortDevices(segment, module);
}

int GetIPortDeviceState(AllModuleData& model, int segment, int module, int slot, std::uint32_t& state)
{
    if (slot < 0 || slot >= kDeviceSlotCount)
        return 0;
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    state = 0;
    return m ? GetIPortDeviceStateUnlocked(*m, slot, state) : 0;
}

int GetIPortDeviceStateUnlocked(const ModuleData& m, int slot, std::uint32_t& state)
{
    const IPortDeviceData* device = DeviceIn(m, slot);
    // Pending and running bits are hidden from the caller: a state of 0x20114 is reported as
    // 0x20004.
    state = device ? device->state & kReportedStates : 0;
    return device ? device->type : 0;
}

int FindIPortDeviceSlotUnlocked(const AllModuleData& model, int segment, int module, std::uint8_t type)
{
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    // A missing module gives -1, so a caller that tests for a negative slot handles both cases
    // alike.
    return m ? m->FindIPortDeviceSlot(type) : -1;
}

int GetIPortDeviceAddressMask(AllModuleData& model, int segment, int module, int slot, std::uint8_t& mask)
{
    mask = 0;
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    const IPortDeviceData* device = m ? DeviceIn(*m, slot) : nullptr;
    if (!device || AddressMask(device->type) == 0)
        return 0;
    mask = AddressMask(device->type);
    return device->type;
}

int GetIPortDeviceBlockInfo(AllModuleData& model, int segment, int module, int slot, int& fragmentCount)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    const IPortDeviceData* device = m ? DeviceIn(*m, slot) : nullptr;
    // A device that is still waited for also reports its size, not just one already present.
    if (!device || !(device->state & (DeviceState::kPresent | DeviceState::kWaitingForDevice)))
        return 0;
    // dataLength is a signed 16-bit field. The cast keeps lengths above 32767 positive: a stored
    // -25536 comes out as 40000.
    const int length = static_cast<std::uint16_t>(device->dataLength);
    // Without data fragmentCount is left as the caller set it, so it may be read only when the
    // result is not 0.
    if (length != 0)
        fragmentCount = device->fragmentCount;
    return length;
}

void StoreIPortFragment(AllModuleData& model, int segment, int module, std::span<const std::uint8_t, 14> fragment)
{
    const std::uint8_t type = fragment[1];
    const int number = fragment[2];
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return;
    // The record names a type and not a slot, so every flash device of that type in the module
    // takes the fragment.
    for (auto& device : m->devices) {
        IPortFlashDeviceData* flash = Flash(device.get());
        if (!flash || flash->type != type || flash->dataLength == 0 || flash->blocks.empty())
            continue;
        // The number becomes a bit position in a 32-bit mask and an offset into the block, so it
        // must lie in 1 to 32 and within the device's own count before either is computed.
        if (number < 1 || number > flash->fragmentCount || number > 32)
            continue;
        // Fragments fill the first block only; small device data is held there as a whole.
        ImageBlock& block = flash->blocks.front();
        const int count = FragmentSpan(number, static_cast<int>(block.data.size()));
        std::copy_n(fragment.begin() + 4, count, block.data.begin() + kFragmentBytes * (number - 1));
        // One bit per fragment lets them arrive in any order, and a repeated fragment overwrites
        // its bytes without being counted twice.
        flash->receivedFragments |= 1u << (number - 1);
        // Three fragments give the mask 7. A count of 32 needs its own case, because shifting a
        // 32-bit value by 32 is undefined.
        const std::uint32_t all = flash->fragmentCount >= 32 ? ~0u : (1u << flash->fragmentCount) - 1;
        // Only when no bit is missing does the device change from waiting for a read to read
        // complete, together with its block.
        if ((flash->receivedFragments & all) == all) {
            flash->state = (flash->state & ~DeviceState::kToRead) | DeviceState::kDone | DeviceState::kReadComplete;
            block.flags = static_cast<std::uint16_t>((block.flags & ~BlockFlag::kToRead) | BlockFlag::kReceived);
        }
    }
}

bool GetIPortFragment(AllModuleData& model, int segment, int module, std::uint8_t type, int number,
                      std::span<std::uint8_t, 14> out)
{
    // The record is cleared and its header written before the module is looked up, so the caller
    // gets defined bytes even when the result is false. A short last fragment keeps zeros after
    // its data.
    std::ranges::fill(out, std::uint8_t{0});
    out[0] = 0xE5;
    out[1] = type;
    out[2] = static_cast<std::uint8_t>(number);
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return false;
    bool found = false;
    for (auto& device : m->devices) {
        IPortFlashDeviceData* flash = Flash(device.get());
        if (!flash || flash->type != type || flash->dataLength == 0 || flash->blocks.empty())
            continue;
        // Set before the number is checked: the result tells whether the module has such a device
        // with data, not whether the fragment exists. A number out of range returns true with zero
        // data.
        found = true;
        if (number < 1 || number > flash->fragmentCount || number > 32)
            continue;
        ImageBlock& block = flash->blocks.front();
        const int count = FragmentSpan(number, static_cast<int>(block.data.size()));
        std::copy_n(block.data.begin() + kFragmentBytes * (number - 1), count, out.begin() + 4);
        // A fragment counts as sent as soon as it is handed out here; no acknowledgement is
        // awaited.
        flash->sentFragments |= 1u << (number - 1);
        const std::uint32_t all = flash->fragmentCount >= 32 ? ~0u : (1u << flash->fragmentCount) - 1;
        // Once each fragment has been fetched at least once, the pending write turns into a
        // completed one for the device and the block.
        if ((flash->sentFragments & all) == all) {
            flash->state = (flash->state & ~DeviceState::kToWrite) | DeviceState::kWriteComplete;
            block.flags = static_cast<std::uint16_t>((block.flags & ~BlockFlag::kToWrite) | BlockFlag::kWritten);
        }
    }
    return found;
}

std::uint32_t HandleType178DeviceAnswer(AllModuleData& model, int segment, int module,
                                        std::span<const std::uint8_t> data, int kind)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    IPortFlashDeviceBJFData* gateway = m ? Gateway(*m) : nullptr;
    // The answer is handled with the mutex still held, so HandleAnswer must not lock the model
    // again through a function that takes the lock itself.
    return gateway ? gateway->HandleAnswer(data, kind) : 0;
}

bool StartType178DeviceTransfer(AllModuleData& model, int segment, int module, std::uint32_t callerValue)
{
    {
        auto lock = model.Lock();
        const ModuleData* m = model.GetModuleUnlocked(segment, module);
        IPortFlashDeviceBJFData* gateway = m ? Gateway(*m) : nullptr;
        // The gateway's scan is idle until it reported its address count.
        if (!gateway || gateway->addressCount != -1)
            return false;
        // The gateway is given its module, the caller's value, the running flag and an empty table
        // before the command goes out, so an early answer already finds the new scan set up.
        gateway->AttachToModule(segment, static_cast<int>(m->moduleId));
        gateway->callerValue = callerValue;
        gateway->scanFlags = (gateway->scanFlags & ~IPortFlashDeviceBJFData::kScanEnds) |
                              IPortFlashDeviceBJFData::kScanRunning;
        gateway->ResetTable();
    }
    // Sent after the lock is released, as HandleType178DeviceAnswer needs the same mutex to take
    // the answer.
    TransferLink().SendDaliTunnelCommand(segment, module, 2, 2, true);
    return true;
}

void ResetType178DeviceTransfer(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (IPortFlashDeviceBJFData* gateway = m ? Gateway(*m) : nullptr)
        gateway->ResetTable();
}

// Allocates a slot from the segment, fills it, binds it to the module and then starts the first
// step. Each failure after the binding has to undo it, or the module would stay tied to a dead
// transfer.
bool StartDeviceTransfer(AllModuleData& model, int segment, int module, int deviceSlot, int kind, TransferRecord* first)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!seg || !m)
        return false;
    TransferSlot* slot = seg->AllocTransferSlot(static_cast<int>(m->moduleId));
    if (!slot)
        return false;
    slot->kind = static_cast<std::uint8_t>(kind);
    // The own segment is stored as 0: if it is 7, a module there gets 0, while one in segment 9
    // gets 9.
    slot->segment = static_cast<int>(seg->id) == model.OwnSegment() ? 0 : static_cast<std::int32_t>(seg->id);
    slot->deviceSlot = deviceSlot;
    slot->subKind = 0;
    slot->value = 0;
    // The slot must be filled in before this call, since attaching may reject it; a module number
    // of 0 afterwards is the sign of that.
    m->AttachTransferSlot(*slot);
    // A device that cannot be reached frees the slot again at once.
    if (slot->module == 0) {
        // The slot is already free here, so only the module's pointer to it is left to clear.
        m->transferSlot = nullptr;
        return false;
    }
    IPortFlashDeviceData* flash = Flash(DeviceIn(*m, deviceSlot));
    // With a record to fill, the device composes it and a plain device fails, having no flash
    // class. Without one, the module carries on by itself from the filled slot.
    const bool started = first ? flash && flash->ComposeTransfer(first) : m->ContinueTransfer(0);
    // Nothing went out: a slot kept bound would hold the module's transfers back for good.
    if (!started && m->transferSlot == slot)
        m->FreeTransferSlot();
    return started;
}

bool StartDeviceTransferByType(AllModuleData& model, int segment, int module, std::uint8_t type, int subKind,
                               std::uint32_t option, std::int32_t value)
{
    auto lock = model.Lock();
    SegmentData* seg = model.GetSegmentUnlocked(segment);
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!seg || !m)
        return false;
    // The device is looked up before a slot is allocated, so a missing type leaves nothing to give
    // back.
    const int deviceSlot = m->FindIPortDeviceSlot(type);
    if (deviceSlot < 0)
        return false;
    TransferSlot* slot = seg->AllocTransferSlot(static_cast<int>(m->moduleId));
    if (!slot)
        return false;
    slot->subKind = subKind;
    slot->deviceSlot = deviceSlot;
    slot->segment = static_cast<int>(seg->id) == model.OwnSegment() ? 0 : static_cast<std::int32_t>(seg->id);
    // Sub-kind 0 begins as a plain read, and others first open their sub-kind. The value is passed
    // on for sub-kind 2 alone and is 0 otherwise.
    slot->kind = subKind != 0 ? SlotState::kOpenSubKind : SlotState::kStartRead;
    slot->value = subKind == 2 ? value : 0;
    m->AttachTransferSlot(*slot);
    m->transferOption = option;
    // The module number is tested first, so ContinueTransfer is not called on a slot that
    // attaching has freed.
    const bool sent = slot->module != 0 && m->ContinueTransfer(0);
    if (!sent) {
        m->transferOption = kNoTransferOption;
        // The slot is freed only if the module still holds it, as the failed start may have let go
        // of it already.
        if (m->transferSlot == slot)
            m->FreeTransferSlot();
    }
    return sent;
}

std::uint32_t GetTransferOptionUnlocked(const AllModuleData& model, int segment, int module)
{
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    // A missing module gives 0, which differs from kNoTransferOption, the word of a module with no
    // waiting view.
    return m ? m->transferOption : 0;
}

void ResetTransferOptionUnlocked(AllModuleData& model, int segment, int module)
{
    if (ModuleData* m = model.GetModuleUnlocked(segment, module))
        m->transferOption = kNoTransferOption;
}

std::uint32_t TakeTransferOption(AllModuleData& model, int segment, int module)
{
    auto lock = model.Lock();
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return 0;
    // Reading and resetting happen under one lock, so two callers cannot both take the same option
    // word.
    return std::exchange(m->transferOption, kNoTransferOption);
}

void RemoveIPortDevicesUnlocked(AllModuleData& model, int segment, int module, bool keepSlot, int type)
{
    ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return;
    for (auto& device : m->devices) {
        if (!device || (type != -1 && device->type != type))
            continue;
        // A slot must not keep pointing at a device that is gone.
        if (IPortFlashDeviceData* flash = Flash(device.get()); flash && flash->transferSlot && keepSlot)
            flash->transferSlot = nullptr;
        // The array position stays and merely becomes empty, so the slot numbers of the remaining
        // devices do not shift.
        device.reset();
    }
    if (!keepSlot)
        m->ReleaseTransferSlot();
    // Cleared even when no device matched the type, so the flag is down after each call that finds
    // the module.
    m->flags &= ~ModuleFlag::kIPortListReceived;
}
