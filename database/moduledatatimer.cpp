// moduledatatimer.cpp — the module's one timer that presses a key after a time.
#include "database/moduledata.h"

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduletimer.h"

namespace {

constexpr std::uint32_t kTimerUnitMs = 100;
// Data byte 2 names the key: its table in bits 4..5, the key in bits 0..2; 0xFF for no timer.
// Data bytes 4..5 hold the time in units.
constexpr std::uint8_t kNoTimer = 0xFF;
constexpr int kTimerTableShift = 4;
constexpr std::uint8_t kTimerTableBits = 0x03;
constexpr std::uint8_t kTimerKeyBits = 0x07;
constexpr int kTimerTimeAt = 4;

}  // namespace

bool ModuleData::GetTimer(TimerRecord& record)
{
    record = TimerRecord{};
    if (IsCoupler() || !items[Item::kTimer].IsKnown())
        return false;
    const ModuleItem& item = items[Item::kTimer];
    const std::uint8_t d2 = item.data[2];
    if (d2 == kNoTimer)
        return true;
    record.enabled = 1;
    record.keyTable = d2 >> kTimerTableShift & kTimerTableBits;
    record.key = d2 & kTimerKeyBits;
    record.timeMs = ItemU16(item, kTimerTimeAt) * kTimerUnitMs;
    return true;
}

bool ModuleData::SetTimer(const TimerRecord& record)
{
    if (IsCoupler())
        return false;
    ModuleItem& item = items[Item::kTimer];
    item.data[2] = record.enabled ? static_cast<std::uint8_t>((record.keyTable & kTimerTableBits) << kTimerTableShift |
                                                              (record.key & kTimerKeyBits))
                                  : kNoTimer;
    PutItemU16(item, kTimerTimeAt, static_cast<std::uint16_t>(record.timeMs / kTimerUnitMs));
    MarkItemEdited(Item::kTimer);
    return true;
}
