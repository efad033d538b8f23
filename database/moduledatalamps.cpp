// moduledatalamps.cpp — the status lamps (three per item) and the logic sums that share their command.
#include "database/moduledata.h"

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/modulelamps.h"

namespace {

constexpr int kModuleLampCount = 12;
constexpr int kModuleLampsPerItem = 3;

}  // namespace

bool ModuleData::GetLamp(int lamp, LampRecord& record)
{
    record = LampRecord{};
    if (lamp < 0 || lamp >= kModuleLampCount || IsCoupler())
        return false;
    const ModuleItem& item = items[Item::kLampFirst + lamp / kModuleLampsPerItem];
    if (!item.IsKnown())
        return false;
    const int at = 2 + 4 * (lamp % kModuleLampsPerItem);
    record.mode = item.data[at];
    if (record.mode & 0x80)
        return true;
    record.command = {item.data[at + 1], item.data[at + 2]};
    for (int i = 0; i < 3; ++i)
        record.states[i] = item.data[at + 3] >> (2 * i) & 3;
    return true;
}

bool ModuleData::GetSums(SumsRecord& record)
{
    record = SumsRecord{};
    if (IsCoupler() || !items[Item::kSums].IsKnown())
        return false;
    const auto& d = items[Item::kSums].data;
    const int count = GetIdentity()->GetSumCount();
    for (int i = 0; i < count && i < kSumCountMax; ++i) {
        record.operations[i] = d[2 + 2 * i] >> 4;
        record.ledMasks[i] = static_cast<std::uint16_t>((d[2 + 2 * i] & 0xF) << 8 | d[3 + 2 * i]);
    }
    return true;
}
