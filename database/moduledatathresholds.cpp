// moduledatathresholds.cpp — the threshold registers in the current (four per module) and the older (one) layout.
#include "database/moduledata.h"

#include "database/itembytes.h"
#include "database/modulethresholds.h"

namespace {

// Translates one threshold register between the module's items and a ThresholdRegisterRecord, in
// one of two layouts chosen by the firmware. From kFirstWithExtendedRegulators on, a register is
// spread over a limit item and a value item, both found by the register number; older firmware has
// register 0 alone, held in the first limit item. The getter reports the layout it used in
// record.layout, while the setter ignores that field and decides from the firmware again.
constexpr int kCurrentRegisters = 4;

}  // namespace

bool ModuleData::GetThresholdRegister(int reg, ThresholdRegisterRecord& record)
{
    // Whatever the layout does not fill keeps this 0xFF, such as the fifth limit of a current
    // register.
    FillRecord(record, 0xFF);
    record.layout = 0;
    if (IsCoupler())
        return false;
    if (Firmware() >= kFirstWithExtendedRegulators) {
        if (reg < 0 || reg >= kCurrentRegisters)
            return false;
        const ModuleItem& a = items[Item::kThresholdLimitFirst + reg];
        const ModuleItem& b = items[Item::kThresholdValueFirst + reg];
        if (!a.IsKnown() || !b.IsKnown())
            return false;
        for (int i = 0; i < 4; ++i)
            record.limits[i] = ItemU16(a, 2 + 2 * i);
        record.mode = a.data[10];
        record.values[0] = ItemU16(a, 12);
        record.values[1] = ItemU16(b, 2);
        record.values[2] = ItemU16(b, 4);
        for (int i = 0; i < 4; ++i) {
            // One byte carries both numbers: 0x3A gives high 3 and low 10.
            record.high[i] = b.data[6 + i] >> 4;
            record.low[i] = b.data[6 + i] & 0xF;
        }
        return true;
    }
    record.layout = 1;
    const ModuleItem& a = items[Item::kThresholdLimitFirst];
    if (reg != 0 || !a.IsKnown())
        return false;
    for (int i = 0; i < 5; ++i)
        record.limits[i] = ItemU16(a, 2 + 2 * i);
    // Byte 10 is read twice: the fifth limit above already took bytes 10..11.
    record.mode = a.data[10];
    record.values[0] = ItemU16(a, 12);
    // The older item holds no high and low values, so they are made up: high is 0 only with
    // exactly one key table, low is the limit's own index.
    const std::uint8_t flag = GetIdentity()->GetKeyTableCount() != 1;
    for (int i = 0; i < 5; ++i) {
        record.high[i] = flag;
        record.low[i] = static_cast<std::uint8_t>(i);
    }
    return true;
}

bool ModuleData::SetThresholdRegister(int reg, const ThresholdRegisterRecord& record)
{
    if (IsCoupler())
        return false;
    if (Firmware() >= kFirstWithExtendedRegulators) {
        if (reg < 0 || reg >= kCurrentRegisters)
            return false;
        const int ia = Item::kThresholdLimitFirst + reg;
        const int ib = Item::kThresholdValueFirst + reg;
        // Tested before the first write, so a refusal leaves both items untouched.
        if ((items[ia].status | items[ib].status) & ItemStatus::kNotPresent)
            return false;
        ModuleItem& a = items[ia];
        ModuleItem& b = items[ib];
        for (int i = 0; i < 4; ++i)
            PutItemU16(a, 2 + 2 * i, record.limits[i]);
        a.data[10] = record.mode;
        PutItemU16(a, 12, record.values[0]);
        PutItemU16(b, 2, record.values[1]);
        PutItemU16(b, 4, record.values[2]);
        for (int i = 0; i < 4; ++i)
            b.data[6 + i] = static_cast<std::uint8_t>(record.high[i] << 4 | (record.low[i] & 0xF));
        b.data[10] = 0xFF;
        MarkItemEdited(ia);
        MarkItemEdited(ib);
        return true;
    }
    if (reg != 0)
        return false;
    ModuleItem& a = items[Item::kThresholdLimitFirst];
    // The older firmware keeps no mode: its byte is the high byte of the fifth limit, which
    // therefore keeps both its bytes (an unused 0xFFFF must not turn into a limit of 255).
    for (int i = 0; i < 5; ++i)
        PutItemU16(a, 2 + 2 * i, record.limits[i]);
    PutItemU16(a, 12, record.values[0]);
    MarkItemEdited(Item::kThresholdLimitFirst);
    return true;
}
