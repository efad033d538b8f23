// moduledatatimer.cpp — the module's one timer that presses a key after a time.
#include "database/moduledata.h"

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduletimer.h"

namespace {

constexpr std::uint32_t kTimerUnitMs = 100;

}  // namespace

bool ModuleData::GetTimer(TimerRecord& record)
{
    record = TimerRecord{};
    if (IsCoupler() || !items[Item::kTimer].IsKnown())
        return false;
    const ModuleItem& item = items[Item::kTimer];
    const std::uint8_t d2 = item.data[2];
    if (d2 == 0xFF)
        return true;
    record.enabled = 1;
    record.keyTable = d2 >> 4 & 3;
    record.key = d2 & 7;
    record.timeMs = ItemU16(item, 4) * kTimerUnitMs;
    return true;
}
