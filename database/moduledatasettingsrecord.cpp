// moduledatasettingsrecord.cpp — the module settings record, the status-message receivers and the segment coupler settings.
#include "database/moduledata.h"

#include <algorithm>

#include "database/itemtable.h"
#include "database/modulesettingsrecord.h"
#include "database/segmentdata.h"

namespace {

// The receivers' data bytes 2..13 hold ids up to the first 0xFF.
constexpr std::uint8_t kNoReceiver = 0xFF;
// The first id a status message may go to: a server's.
constexpr int kFirstStatusReceiverId = 1;

// Data byte 1: the coupler's id, 0xFF for the module's own; bit 7 set switches the coupler off,
// which a store writes as 254.
constexpr std::uint8_t kCouplerOwnId = 0xFF;
constexpr std::uint8_t kCouplerOffBit = 0x80;
constexpr std::uint8_t kCouplerOffId = 254;
// Data byte 2: the mode in bits 0..2; 7 reads as mode 0 on couplers from kFirstWithCouplerMode0
// on, else as mode 3.
constexpr std::uint8_t kCouplerModeBits = 0x07;
constexpr std::uint8_t kCouplerModeUnset = 7;
// Data byte 3: the option in bits 0..1, and bit 3 clear for flag 5; a store sets the high nibble.
constexpr std::uint8_t kCouplerOptionBits = 0x03;
constexpr std::uint8_t kCouplerFlag5ClearBit = 0x08;
constexpr std::uint8_t kCouplerAlwaysSetBits = 0xF0;
// Data byte 4: bits 0..1 read; a store writes the record's byte as it is.
constexpr std::uint8_t kCouplerByte4Bits = 0x03;

}  // namespace

bool ModuleData::GetSettingsRecord(SettingsRecord& record)
{
    record = SettingsRecord{};
    const ModuleItem& item = items[Item::kSettingsRecord];
    if (IsCoupler() || !item.IsKnown())
        return false;
    record.groupCount = item.data[0];
    record.byte1 = item.data[1];
    std::copy(item.data.begin() + 2, item.data.end(), record.groups.begin());
    return true;
}

void ModuleData::SetSettingsRecord(const SettingsRecord& record)
{
    if (IsCoupler())
        return;
    auto& d = items[Item::kSettingsRecord].data;
    d[0] = record.groupCount;
    d[1] = record.byte1;
    std::copy(record.groups.begin(), record.groups.end(), d.begin() + 2);
    MarkItemEdited(Item::kSettingsRecord);
}

bool ModuleData::GetStatusReceivers(StatusReceivers& record)
{
    record = StatusReceivers{};
    const ModuleItem& item = items[Item::kReceivers];
    if (IsCoupler() || !item.IsKnown())
        return false;
    record.count = item.data[1];
    while (record.validCount < kStatusReceiverMax && item.data[2 + record.validCount] != kNoReceiver) {
        record.ids[record.validCount] = item.data[2 + record.validCount];
        ++record.validCount;
    }
    return true;
}

void ModuleData::SetStatusReceivers(const StatusReceivers& record)
{
    if (IsCoupler() || Firmware() < kFirstWithIndicatorReceivers)
        return;
    auto& d = items[Item::kReceivers].data;
    int room = d[1];
    if (record.count < room) {
        d[1] = record.count;
        room = record.count;
    }
    std::fill(d.begin() + 2, d.end(), kNoReceiver);
    const int wanted = std::min({static_cast<int>(record.validCount), room, kStatusReceiverMax});
    for (int i = 0; i < wanted; ++i) {
        const std::uint8_t id = record.ids[i];
        // The servers at ids 1-4 take status messages too: the settings view offers them.
        if (id < kFirstStatusReceiverId || id > kLastModuleId)
            break;
        d[2 + i] = id;
    }
    MarkItemEdited(Item::kReceivers);
}

bool ModuleData::GetSegmentCouplerSettings(CouplerSettings& record)
{
    record = CouplerSettings{};
    const ModuleItem& item = items[Item::kCouplerSettings];
    if (!item.IsKnown())
        return false;
    const auto& d = item.data;
    if (d[1] == kCouplerOwnId) {
        record.enabled = 1;
        record.couplerId = static_cast<std::uint8_t>(moduleId);
    } else {
        record.enabled = !(d[1] & kCouplerOffBit);
        record.couplerId = d[1];
    }
    record.mode = d[2] & kCouplerModeBits;
    if (record.mode == kCouplerModeUnset)
        record.mode = IsCoupler() && Firmware() >= kFirstWithCouplerMode0 ? 0 : 3;
    record.option = d[3] & kCouplerOptionBits;
    record.flag5 = !(d[3] & kCouplerFlag5ClearBit);
    record.byte4 = d[4] & kCouplerByte4Bits;
    return true;
}

void ModuleData::SetSegmentCouplerSettings(const CouplerSettings& record)
{
    if (!IsSegmentCouplerType(GetIdentity()->hardwareType))
        return;
    auto& d = items[Item::kCouplerSettings].data;
    d[1] = record.enabled ? record.couplerId : kCouplerOffId;
    d[2] = record.mode;
    d[3] = static_cast<std::uint8_t>(kCouplerAlwaysSetBits | (record.option & kCouplerOptionBits) |
                                     (record.flag5 ? 0 : kCouplerFlag5ClearBit));
    d[4] = record.byte4;
    MarkItemEdited(Item::kCouplerSettings);
}
