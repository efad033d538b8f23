// allmoduledataiportdevices.cpp — locked access to the records of a module's I-Port devices, and the device copy.
#include <algorithm>

#include "database/allmoduledata.h"
#include "database/iport/dkqdevicedata.h"

namespace {

// Reads, changes and copies the records of one I-Port device, which is found by segment, module
// and device type. The public accessors are thin: each hands a lambda to ReadDevice or
// ChangeDevice, which take the model's lock, look the device up and run the lambda on it. A change
// the device accepts also marks the module and its segment as edited. CopyIPortDeviceConfig checks
// both ends under the lock, lets it go, and then moves record after record through those same
// accessors, so each step locks and looks up for itself.
constexpr int kCopiedEntries = 6;   // panel entries and channels
constexpr int kCopiedPages = 4;

// device can be null while module is set: the module exists but holds no device of the wanted
// type. Both pointers lead into the model's own records, so use them no longer than the lock is
// held.
struct DeviceRef {
    ModuleData* module = nullptr;
    IPortDeviceData* device = nullptr;
};

// The caller must hold the model's lock. A missing module gives two nulls, and a negative slot
// becomes a null device before it can be used as an index.
DeviceRef FindDeviceUnlocked(const AllModuleData& model, int segment, int module, std::uint8_t type)
{
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (!record)
        return {};
    const int slot = record->FindIPortDeviceSlot(type);
    return {record, slot < 0 ? nullptr : record->devices[static_cast<std::size_t>(slot)].get()};
}

// False stands for three cases the caller cannot tell apart: no such module, no device of that
// type, or an op that itself answered false.
template <typename Op>
bool ReadDevice(AllModuleData& model, int segment, int module, std::uint8_t type, Op op)
{
    auto lock = model.Lock();
    IPortDeviceData* device = FindDeviceUnlocked(model, segment, module, type).device;
    return device && op(*device);
}

// The op runs under the lock and answers whether it took the change. On false the flags stay as
// they were, so a refused record does not make the module look edited.
template <typename Op>
void ChangeDevice(AllModuleData& model, int segment, int module, std::uint8_t type, Op op)
{
    auto lock = model.Lock();
    const DeviceRef found = FindDeviceUnlocked(model, segment, module, type);
    if (!found.device || !op(*found.device))
        return;
    // The marks are or-ed in, so those set earlier by other edits stay.
    found.module->flags |= ModuleFlag::kEditMarks;
    if (SegmentData* record = model.GetSegmentUnlocked(segment))
        record->flags |= SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;
}

// Gives null for a device of any other class, so callers must test the result before using it.
IPortFlashBlockDeviceDKQData* AsDkq(IPortDeviceData& device)
{
    return dynamic_cast<IPortFlashBlockDeviceDKQData*>(&device);
}

// The copy may put one of these two types in place of the other when its caller passes anyDisplay.
bool IsDisplayPanelType(std::uint8_t type)
{
    return type == 64 || type == 76;
}

}  // namespace

// When no device is found, the record stays as the caller passed it, so test the result before
// reading the record.
bool AllModuleData::GetIPortDeviceSettings(int segment, int module, std::uint8_t type, bool defaults, IPortSettingsRecord& record)
{
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.GetSettings(defaults, record); });
}

void AllModuleData::SetIPortDeviceSettings(int segment, int module, std::uint8_t type, const IPortSettingsRecord& record)
{
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.SetSettings(record); });
}

bool AllModuleData::GetIPortDevicePanelEntry(int segment, int module, std::uint8_t type, int index, bool defaults,
                                             IPortPanelEntryRecord& record)
{
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.GetPanelEntry(defaults, index, record); });
}

void AllModuleData::SetIPortDevicePanelEntry(int segment, int module, std::uint8_t type, int index, const IPortPanelEntryRecord& record)
{
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.SetPanelEntry(index, record); });
}

bool AllModuleData::GetIPortDeviceChannel(int segment, int module, std::uint8_t type, int index, bool defaults, IPortChannelRecord& record)
{
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.GetChannel(defaults, index, record); });
}

void AllModuleData::SetIPortDeviceChannel(int segment, int module, std::uint8_t type, int index, const IPortChannelRecord& record)
{
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.SetChannel(index, record); });
}

bool AllModuleData::GetIPortDevicePage(int segment, int module, std::uint8_t type, int page, bool defaults, IPortPageRecord& record)
{
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.GetDisplayPage(defaults, page, record); });
}

void AllModuleData::SetIPortDevicePage(int segment, int module, std::uint8_t type, int page, const IPortPageRecord& record)
{
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.SetDisplayPage(page, record); });
}

bool AllModuleData::GetIPortDeviceExtraRecord(int segment, int module, std::uint8_t type, bool defaults, IPortExtraRecord& record)
{
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.GetExtraRecord(defaults, record); });
}

void AllModuleData::SetIPortDeviceExtraRecord(int segment, int module, std::uint8_t type, const IPortExtraRecord& record)
{
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.SetExtraRecord(record); });
}

// The unnamed flag has no effect: the device is asked with false whatever the caller passes.
bool AllModuleData::GetIPortDeviceExtendedBlock(int segment, int module, std::uint8_t type, bool, IPortExtendedBlockRecord& record)
{
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.GetExtendedBlock(false, record); });
}

void AllModuleData::SetIPortDeviceExtendedBlock(int segment, int module, std::uint8_t type, const IPortExtendedBlockRecord& record)
{
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.SetExtendedBlock(record); });
}

bool AllModuleData::GetIPortDeviceExtSettings(int segment, int module, std::uint8_t type, bool defaults, IPortExtSettingsRecord& record)
{
    // Cleared before the lookup, so a missing module or device leaves an empty record and not the
    // caller's old content.
    record = IPortExtSettingsRecord{};
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.GetExtSettings(defaults, record); });
}

void AllModuleData::SetIPortDeviceExtSettings(int segment, int module, std::uint8_t type, const IPortExtSettingsRecord& record)
{
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) { return d.SetExtSettings(record); });
}

bool AllModuleData::GetIPortDeviceBlock(int segment, int module, std::uint8_t type, DkqBlockRecord& record)
{
    // A device of another class answers false here, just like a missing one.
    return ReadDevice(*this, segment, module, type, [&](IPortDeviceData& d) {
        IPortFlashBlockDeviceDKQData* dkq = AsDkq(d);
        return dkq && dkq->GetBlockRecord(record);
    });
}

void AllModuleData::SetIPortDeviceBlock(int segment, int module, std::uint8_t type, const DkqBlockRecord& record)
{
    // The failed cast makes the lambda answer false, so ChangeDevice sets no edit marks on a
    // module whose device has no such block.
    ChangeDevice(*this, segment, module, type, [&](IPortDeviceData& d) {
        IPortFlashBlockDeviceDKQData* dkq = AsDkq(d);
        return dkq && dkq->SetBlockRecord(record);
    });
}

void AllModuleData::SetIPortDeviceClock(int segment, int module, std::uint8_t type)
{
    ChangeDevice(*this, segment, module, type, [](IPortDeviceData& d) { return d.SetTimeStampNow(); });
}

// The source is settled first, because adding a device to the target would be wrong if there were
// nothing to copy. Each early return leaves the records uncopied.
void AllModuleData::CopyIPortDeviceConfig(int sourceSegment, int sourceModule, int targetSegment, int targetModule,
                                          std::uint8_t type, bool anyDisplay)
{
    std::uint8_t sourceType = 0;
    {
        auto lock = Lock();
        const ModuleData* source = GetModuleUnlocked(sourceSegment, sourceModule);
        if (!source)
            return;
        // Empty slots are skipped and the first match in slot order wins. With type 64 and
        // anyDisplay set, a source that holds a 76 matches too, and sourceType becomes 76.
        const auto found = std::ranges::find_if(source->devices, [&](const auto& d) {
            return d && (d->type == type || (anyDisplay && IsDisplayPanelType(d->type)));
        });
        if (found == source->devices.end())
            return;
        // Kept by value, since the iterator must not be used once the lock is released.
        sourceType = (*found)->type;
    }
    {
        auto lock = Lock();
        ModuleData* target = GetModuleUnlocked(targetSegment, targetModule);
        if (!target)
            return;
        // This may add the device, so the setters that follow have something to write to.
        const int slot = target->FindOrAddIPortDevice(type, false);
        if (slot < 0)
            return;
        const std::uint8_t targetType = target->devices[static_cast<std::size_t>(slot)]->type;
        // Differing types pass only between display panels: a 76 may go to a 64 when anyDisplay is
        // set, but not otherwise.
        if (targetType != sourceType && !(anyDisplay && IsDisplayPanelType(targetType)))
            return;
    }
    // Runs after both locks are released, because each accessor called from there takes the lock
    // again.
    CopyIPortDeviceRecords(sourceSegment, sourceModule, sourceType, targetSegment, targetModule, type);
}

// Each record goes over only when the source gives it: a record the source has not got would
// otherwise overwrite the target's own with zeros or with the previous record's bytes.
void AllModuleData::CopyIPortDeviceRecords(int sourceSegment, int sourceModule, std::uint8_t sourceType,
                                           int targetSegment, int targetModule, std::uint8_t targetType)
{
    const int ss = sourceSegment, sm = sourceModule, ts = targetSegment, tm = targetModule;
    const std::uint8_t st = sourceType, tt = targetType;
    if (IPortSettingsRecord r; GetIPortDeviceSettings(ss, sm, st, false, r))
        SetIPortDeviceSettings(ts, tm, tt, r);
    // Panel entries and channels share the index but are tested apart, so a device that has just
    // one of the two kinds still gets it copied.
    for (int i = 0; i < kCopiedEntries; ++i) {
        if (IPortPanelEntryRecord r; GetIPortDevicePanelEntry(ss, sm, st, i, false, r))
            SetIPortDevicePanelEntry(ts, tm, tt, i, r);
        if (IPortChannelRecord r; GetIPortDeviceChannel(ss, sm, st, i, false, r))
            SetIPortDeviceChannel(ts, tm, tt, i, r);
    }
    for (int page = 0; page < kCopiedPages; ++page)
        if (IPortPageRecord r; GetIPortDevicePage(ss, sm, st, page, false, r))
            SetIPortDevicePage(ts, tm, tt, page, r);
    if (IPortExtraRecord r; GetIPortDeviceExtraRecord(ss, sm, st, false, r))
        SetIPortDeviceExtraRecord(ts, tm, tt, r);
    if (IPortExtendedBlockRecord r; GetIPortDeviceExtendedBlock(ss, sm, st, false, r))
        SetIPortDeviceExtendedBlock(ts, tm, tt, r);
    if (IPortExtSettingsRecord r; GetIPortDeviceExtSettings(ss, sm, st, false, r))
        SetIPortDeviceExtSettings(ts, tm, tt, r);
    // Needs the DKQ class at both ends: another source yields no record, and another target
    // refuses it.
    if (DkqBlockRecord r; GetIPortDeviceBlock(ss, sm, st, r))
        SetIPortDeviceBlock(ts, tm, tt, r);
}
