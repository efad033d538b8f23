// moduleinfoaccess.cpp — locked access to the OEM text and the coupler information item.
#include <algorithm>

#include "database/itemtable.h"
#include "database/access/moduleaccess.h"
#include "database/access/moduleinfoaccess.h"
#include "database/moduletexts.h"

namespace {

constexpr int kOemItems = 4;
constexpr int kOemItemChars = 12;
constexpr int kCouplerInfoFirstByte = 4;

}  // namespace

bool GetOemText(AllModuleData& model, int segment, int module, std::string& utf8)
{
    utf8.clear();
    return WithModule(model, segment, module, true, [&](ModuleData& m) {
        return ReadTextItems(m, Item::kOemFirst, kOemItems, kOemItemChars, utf8);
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
