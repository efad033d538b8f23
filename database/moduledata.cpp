// moduledata.cpp — a module record: init and reset, item status bits, identity, I-Port device slots.
#include "database/moduledata.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "database/iport/bjfdevicedata.h"
#include "database/iport/transferslot.h"
#include "database/iport/iportdevicefactory.h"
#include "database/modulerecordpool.h"

namespace {

// Manages the life of a module record: its memory from a shared pool, its first and later resets,
// item status bits, the identity and the I-Port device slots. Init sets the ids and runs Reset,
// which empties the record, while ResetStates ends only session state and keeps item contents. The
// identity is decoded on first use, and the device slots rely on it because the module's firmware
// decides whether a display panel keeps its fragments. Records have no lock of their own, so
// callers hold the model mutex throughout.
constexpr std::uint32_t kProjectRecordBase = kItemCount * 16 + 10 + kDeviceSlotCount * 3;
// 419 * 16 = 6704, plus 10 and 5 * 3, gives 6729. A changed item or slot count stops the build
// here before it can shift the record size unnoticed.
static_assert(kProjectRecordBase == 6729);

// A DALI gateway talks to its module through tunnel telegrams and needs the module's address.
void AttachToModule(IPortDeviceData& device, const ModuleData& module)
{
    if (auto* gateway = dynamic_cast<IPortFlashDeviceBJFData*>(&device))
        gateway->AttachToModule(static_cast<int>(module.segment), static_cast<int>(module.moduleId));
}

// Display-panel variants that lose their fragments on modules without fragment transfers.
bool IsDisplayPanelVariant(std::uint8_t type)
{
    return (type >= 83 && type <= 87) || type == 66;
}

// Atomic because it is read and replaced without the model mutex; null until a query is installed.
std::atomic<bool (*)()> busConnectedQuery{nullptr};

ModuleRecordPool& RecordPool()
{
    // Never destroyed: a model that outlives this file's statics still gives its records back.
    static auto* pool = new ModuleRecordPool(sizeof(ModuleData), alignof(ModuleData));
    return *pool;
}

}  // namespace

void* ModuleData::operator new(std::size_t size)
{
    // No record type derives from this one, so every `new` asks for one record.
    (void)size;
    return RecordPool().Take();
}

// The destructor has already run here, so only the raw memory goes back to the pool.
void ModuleData::operator delete(void* record) noexcept
{
    RecordPool().Give(record);
}

// Clears what Reset leaves alone: identity, pending action and login timer. Reset then drops the
// decoded flag, so GetIdentity decodes again once the identity item is known.
void ModuleData::Init(std::uint32_t segmentId, std::uint32_t id)
{
    identity = ModuleIdentity{};
    pendingAction = 0;
    loginTimer = {};
    segment = segmentId;
    moduleId = id;
    Reset();
}

void ModuleData::Reset()
{
    flags = 0;
    pollDueTime = 0;
    pollInterval = 1;
    liveValues.fill(0xFFFF);
    ownStamp.fill(0xFF);
    items.fill(ModuleItem{});
    // These two bytes must follow the fill above, which would wipe them.
    items[Item::kSettingsRecord].data[0] = 0x00;
    items[Item::kSettingsRecord].data[1] = 0x0C;
    password.fill(0xFF);
    newPassword.fill(0xFF);
    pendingParam = 0xFF;
    // Comes before the devices are destroyed, because freeing the slot also unbinds it from its
    // device. ReleaseTransferSlot would let a waiting transfer start in the middle of the reset.
    FreeTransferSlot();
    for (auto& device : devices)
        device.reset();
    transferOption = 0x10000;
    timedKeySlots = TimedKeySlotTable{};
    analogChannels = {};
    counters = {};
    live = LiveStates{};
}

// The mask is one byte wide, so a caller can pick only flags in bits 0..7; the others named below
// are cleared on every call. Mask 0 keeps the item status and the stamp mark, while any other
// value counts as the end of the connection.
void ModuleData::ResetStates(std::uint8_t mask)
{
    flags &= ~(static_cast<std::uint32_t>(mask) | ModuleFlag::kWriting | ModuleFlag::kWriteComplete |
               ModuleFlag::kReadComplete | ModuleFlag::kReadUnderWay | ModuleFlag::kLoggedIn);
    pendingAction = 0;
    loginTimer = {};
    if (mask != 0) {
        // The connection ends, and with it the bus session in which the change stamp was written:
        // the next session's first change keeps the stamp it replaces again.
        flags &= ~ModuleFlag::kStampWritten;
        for (ModuleItem& item : items) {
            item.status &= static_cast<std::uint16_t>(~ItemStatus::kToRequest);
            // The content stays usable, as GetIdentity shows by accepting both bits, but no longer
            // counts as received in this session.
            if (item.status & ItemStatus::kReceived)
                item.status = static_cast<std::uint16_t>((item.status & ~ItemStatus::kReceived) | ItemStatus::kFromFile);
        }
    }
    for (auto& device : devices)
        if (device)
            device->ResetStates(mask);
    flags |= ModuleFlag::kStateChanged;
}

void ModuleData::SetItemStatusBits(int first, int last, std::uint16_t mask)
{
    if (last == kItemCount)
        last = kItemCount - 1;
    // A range partly outside the table is refused whole, not clipped: last = 420 changes nothing.
    if (first < 0 || last >= kItemCount || last < first)
        return;
    for (int i = first; i <= last; ++i)
        items[i].status |= mask;
}

void ModuleData::ClearItemStatusBits(int first, int last, std::uint16_t mask)
{
    if (last == kItemCount)
        last = kItemCount - 1;
    if (first < 0 || last >= kItemCount || last < first)
        return;
    for (int i = first; i <= last; ++i)
        items[i].status &= static_cast<std::uint16_t>(~mask);
}

bool ModuleData::AnyItemHas(std::uint16_t mask) const
{
    return std::ranges::any_of(items, [mask](const ModuleItem& item) { return (item.status & mask) != 0; });
}

bool ModuleData::HasItemToWrite() const
{
    // The hint may be out of date, so its bit is tested again and a miss falls through to the full
    // search. It starts at 0 and only takes positions found below, so it is a valid index.
    if (items[toWriteHint].status & ItemStatus::kToWrite)
        return true;
    const auto marked =
        std::ranges::find_if(items, [](const ModuleItem& item) { return (item.status & ItemStatus::kToWrite) != 0; });
    if (marked == items.end())
        return false;
    // Written even though the method is const, so callers that only read need the mutex as well.
    toWriteHint = static_cast<std::uint16_t>(marked - items.begin());
    return true;
}

ModuleIdentity* ModuleData::GetIdentity()
{
    const ModuleItem& answer = items[Item::kIdentity];
    if (!(flags & ModuleFlag::kIdentityDecoded) && (answer.status & (ItemStatus::kReceived | ItemStatus::kFromFile))) {
        // Set before decoding, so a failed decode is marked invalid and not tried again on every
        // call. The pointer returned is never null; before the item is known it shows the identity
        // as it stands.
        flags |= ModuleFlag::kIdentityDecoded;
        if (!identity.Decode(answer.data))
            flags |= ModuleFlag::kIdentityInvalid;
    }
    return &identity;
}

bool ModuleData::GetLiveValueBlock(std::span<std::uint8_t, 24> out) const
{
    // Twelve 16-bit words fill the 24 bytes exactly, in the machine's own byte order.
    std::memcpy(out.data(), liveValues.data(), out.size());
    return true;
}

void ModuleData::SetPassword(const ModulePassword& value, PasswordKind which)
{
    (which == PasswordKind::Current ? password : newPassword) = value;
}

// With two devices of one type the lowest slot wins.
int ModuleData::FindIPortDeviceSlot(std::uint8_t deviceType) const
{
    for (int slot = 0; slot < kDeviceSlotCount; ++slot)
        if (devices[slot] && devices[slot]->type == deviceType)
            return slot;
    return -1;
}

bool ModuleData::SetIPortDevice(int slot, std::uint8_t deviceType)
{
    if (slot < 0 || slot >= kDeviceSlotCount)
        return false;
    // The old device goes first, even if nothing replaces it: type 0, 0xFF or one the factory does
    // not make leaves the slot empty, and the result is then false.
    devices[slot].reset();
    if (deviceType != 0 && deviceType != 0xFF) {
        devices[slot] = CreateIPortDevice(deviceType);
        if (devices[slot]) {
            AttachToModule(*devices[slot], *this);
            if (IsDisplayPanelVariant(deviceType) && !GetIdentity()->SupportsIPortFragments())
                devices[slot]->ClearFragmentCount();
        }
    }
    // Raised for an emptied slot too, since removing a device is also a change.
    flags |= ModuleFlag::kDeviceMarks;
    return devices[slot] != nullptr;
}

int ModuleData::FindOrAddIPortDevice(std::uint8_t deviceType, bool initialise)
{
    if (deviceType == 0 || deviceType == 0xFF)
        return -1;
    // Types 32 and 36 stand in for the panels 0x21 and 0x22: a panel met before a device of the
    // asked type refuses the stand-in.
    const bool standIn = deviceType == 32 || deviceType == 36;
    for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
        IPortDeviceData* device = devices[slot].get();
        if (!device)
            continue;
        // Slot order decides: with 0x21 in slot 0 and 32 in slot 1, asking for 32 gives -1; the
        // other way round it gives slot 0.
        if (standIn && (device->type == 0x21 || device->type == 0x22))
            return -1;
        if (device->type != deviceType)
            continue;
        if (initialise) {
            device->MarkPresent();
            if (flags & (ModuleFlag::kReadRunning | ModuleFlag::kFullReadRequested))
                device->MarkForRead();
        }
        return slot;
    }
    const auto empty = std::ranges::find_if(devices, [](const auto& d) { return d == nullptr; });
    if (empty == devices.end())
        return -1;
    // Built outside the slots, so a type the factory refuses leaves the table as it was.
    std::unique_ptr<IPortDeviceData> device = CreateIPortDevice(deviceType);
    if (!device)
        return -1;
    AttachToModule(*device, *this);
    ModuleIdentity* id = GetIdentity();
    if (IsDisplayPanelVariant(deviceType) && (id->GetFirmwareDate() < kFirstWithIPortFragments || id->IsCouplerOrInterface()))
        device->ClearFragmentCount();
    if (initialise) {
        device->MarkPresent();
        // Unlike a device already in its slot, a new one is also marked for read during the
        // read-back after programming.
        if (flags & (ModuleFlag::kReadBackAfterProgramming | ModuleFlag::kReadRunning |
                     ModuleFlag::kFullReadRequested))
            device->MarkForRead();
    }
    *empty = std::move(device);
    return static_cast<int>(empty - devices.begin());
}

std::uint32_t ModuleData::GetProjectRecordSize() const
{
    std::uint32_t size = kProjectRecordBase;
    // Only devices with data add to the base: one with 100 bytes adds 102, making 6831.
    for (const auto& device : devices)
        if (device && device->dataLength != 0)
            size += static_cast<std::uint32_t>(device->dataLength) + 2;
    return size;
}

void SetBusConnectedQuery(bool (*query)())
{
    busConnectedQuery.store(query);
}

bool IsBusConnected()
{
    // Loaded once, so the pointer tested is the one called even if another thread replaces the
    // query in between.
    bool (*query)() = busConnectedQuery.load();
    return query != nullptr && query();
}
