// moduledataiportsettings.cpp — the I-Port settings item and the devices that older firmware implies from it.
#include "database/moduledata.h"

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduleiportsettings.h"

namespace {

// One flag of the record: a bit of an item byte, perhaps inverted, read on later firmware only
// when `late`, and written back by the setter only when `written`.
struct FlagBit {
    std::uint8_t dataByte;
    std::uint8_t bit;
    bool inverted;
    bool late;
    bool written;
};

constexpr FlagBit kFlagBits[9] = {
    {2, 7, true, false, true},   {3, 7, true, false, false}, {3, 6, false, false, true},
    {3, 0, true, false, false},  {3, 1, true, false, false}, {5, 7, true, true, false},
    {5, 3, true, true, false},   {5, 1, true, true, true},   {5, 0, false, true, true},
};

// Mode options: which mode uses an option byte and which bit of the mode byte holds it.
struct ModeOption {
    std::uint8_t mode;
    std::uint8_t bit;
};
constexpr ModeOption kModeOptions[5] = {{2, 3}, {2, 1}, {2, 0}, {3, 0}, {5, 0}};

}  // namespace

bool ModuleData::GetIPortSettings(IPortSettings& record)
{
    record = IPortSettings{};
    if (!items[Item::kIPort].IsKnown())
        return false;
    const auto& d = items[Item::kIPort].data;
    record.mode = d[1] >> 4;
    for (std::size_t i = 0; i < std::size(kModeOptions); ++i)
        if (kModeOptions[i].mode == record.mode)
            record.options[i] = Bit(d[1], kModeOptions[i].bit);
    const bool late = !IsCoupler() && Firmware() >= kFirstWithIPortDeviceTemplates;
    for (std::size_t i = 0; i < std::size(kFlagBits); ++i) {
        const FlagBit& f = kFlagBits[i];
        if (!f.late || late)
            record.flags[i] = Bit(d[f.dataByte], f.bit) ^ (f.inverted ? 1 : 0);
    }
    return true;
}

void ModuleData::SetIPortSettings(const IPortSettings& record)
{
    if (IsCoupler())
        return;
    auto& d = items[Item::kIPort].data;
    std::uint8_t modeByte = static_cast<std::uint8_t>(record.mode << 4);
    for (std::size_t i = 0; i < std::size(kModeOptions); ++i)
        if (kModeOptions[i].mode == record.mode && record.options[i])
            modeByte |= static_cast<std::uint8_t>(1 << kModeOptions[i].bit);
    d[1] = modeByte;
    for (std::size_t i = 0; i < std::size(kFlagBits); ++i) {
        const FlagBit& f = kFlagBits[i];
        if (!f.written)
            continue;
        const bool set = (record.flags[i] != 0) != f.inverted;
        d[f.dataByte] = static_cast<std::uint8_t>((d[f.dataByte] & ~(1 << f.bit)) | (set ? 1 << f.bit : 0));
    }
    // The first flag owns the whole byte: 0x7F when set, 0xFF when not.
    d[2] |= 0x7F;
    MarkItemEdited(Item::kIPort);
}

void ModuleData::DeriveIPortDevicesFromSettings()
{
    const std::int32_t firmware = Firmware();
    if (IsCoupler() || identity.hardwareType == 31 || firmware < kFirstWithDerivedDevices ||
        firmware >= kFirstWithIPort || !items[Item::kIPort].IsKnown())
        return;
    const auto& d = items[Item::kIPort].data;
    // TODO: types 64 and 76 hold memory images; until the device factory knows them these calls
    // leave slot 0 empty.
    switch (d[6] >> 4) {
    case 3:
        SetIPortDevice(0, 64);
        return;
    case 4:
        SetIPortDevice(0, 76);
        return;
    default:
        break;
    }
    const bool sensorOff = Bit(d[3], firmware < kFirstWithNewSensorBit ? 7 : 0);
    const std::pair<std::uint8_t, bool> implied[] = {{112, !sensorOff}, {84, !Bit(d[5], 3)}, {80, !Bit(d[5], 7)}};
    for (const auto& [type, wanted] : implied) {
        if (!wanted || FindIPortDeviceSlot(type) >= 0)
            continue;
        for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
            if (!devices[slot] || devices[slot]->type == 0) {
                SetIPortDevice(slot, type);
                break;
            }
        }
    }
}
