// moduleinfoaccess.cpp — locked access to the OEM text, the settings record and the coupler items.
#include <algorithm>

#include "database/itemtable.h"
#include "database/access/moduleaccess.h"
#include "database/access/moduleinfoaccess.h"
#include "database/moduletexts.h"

namespace {

constexpr int kOemItems = 4;
constexpr int kOemItemChars = 12;
constexpr int kCouplerSettingsItem = 37;
constexpr int kCouplerInfoFirstByte = 4;

}  // namespace

bool GetOemText(AllModuleData& model, int segment, int module, std::string& utf8)
{
    utf8.clear();
    return WithModule(model, segment, module, true, [&](ModuleData& m) {
        return ReadTextItems(m, Item::kOemFirst, kOemItems, kOemItemChars, utf8);
    });
}

void SetSettingsRecord(AllModuleData& model, int segment, int module, const SettingsRecord& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (!m.IsCoupler()) {
            auto& d = m.items[Item::kSettingsRecord].data;
            d[0] = record.groupCount;
            d[1] = record.byte1;
            std::copy(record.groups.begin(), record.groups.end(), d.begin() + 2);
            m.MarkItemEdited(Item::kSettingsRecord);
        }
        return true;
    });
}

// Only the item's own bytes are taken: the record's last two bytes have no item bytes behind them.
bool GetCouplerInfo(AllModuleData& model, int segment, int module, CouplerInfo& record)
{
    record.fill(0);
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        const ModuleItem& item = m.items[Item::kCouplerInfo];
        if (!m.IsCoupler() || !item.IsKnown())
            return false;
        std::copy(item.data.begin() + kCouplerInfoFirstByte, item.data.end(), record.begin());
        return true;
    });
}

void SetSegmentCouplerSettings(AllModuleData& model, int segment, int module, const CouplerSettings& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (!IsSegmentCouplerType(m.GetIdentity()->hardwareType))
            return true;
        auto& d = m.items[kCouplerSettingsItem].data;
        d[1] = record.enabled ? record.couplerId : 254;
        d[2] = record.mode;
        d[3] = static_cast<std::uint8_t>(0xF0 | (record.option & 3) | (record.flag5 ? 0 : 0x08));
        d[4] = record.byte4;
        m.MarkItemEdited(kCouplerSettingsItem);
        return true;
    });
}
