// moduledatasettingsrecord.cpp — the module settings record, the status-message receivers and the segment coupler settings.
#include "database/moduledata.h"

#include <algorithm>

#include "database/itemtable.h"
#include "database/modulesettingsrecord.h"

namespace {

constexpr int kCouplerItem = 37;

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

bool ModuleData::GetStatusReceivers(StatusReceivers& record)
{
    record = StatusReceivers{};
    const ModuleItem& item = items[Item::kReceivers];
    if (IsCoupler() || !item.IsKnown())
        return false;
    record.count = item.data[1];
    while (record.validCount < kStatusReceiverMax && item.data[2 + record.validCount] != 0xFF) {
        record.ids[record.validCount] = item.data[2 + record.validCount];
        ++record.validCount;
    }
    return true;
}

bool ModuleData::GetSegmentCouplerSettings(CouplerSettings& record)
{
    record = CouplerSettings{};
    const ModuleItem& item = items[kCouplerItem];
    if (!item.IsKnown())
        return false;
    const auto& d = item.data;
    if (d[1] == 0xFF) {
        record.enabled = 1;
        record.couplerId = static_cast<std::uint8_t>(moduleId);
    } else {
        record.enabled = !(d[1] & 0x80);
        record.couplerId = d[1];
    }
    record.mode = d[2] & 7;
    if (record.mode == 7)
        record.mode = IsCoupler() && Firmware() >= kFirstWithCouplerMode0 ? 0 : 3;
    record.option = d[3] & 3;
    record.flag5 = !(d[3] & 8);
    record.byte4 = d[4] & 3;
    return true;
}
