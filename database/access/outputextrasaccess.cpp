// outputextrasaccess.cpp — locked access to the motor run times and the further output settings.
#include <algorithm>

#include "database/itembytes.h"
#include "database/access/moduleaccess.h"
#include "database/access/outputextrasaccess.h"

namespace {

// Converts motor run times and further output settings between caller records and the raw item
// bytes of a module. Both getters preset the record to zero and read through WithModule. Both
// setters work through EditModule, so the segment gains its edit marks when the conversion reports
// true. Run times use the same factor and byte positions in both directions, and the output extras
// are stored inverted, spread over the items of kExtraParts.
constexpr int kFirstMotorItem = 55;
// Two motors share one item: motors 0 and 1 lie in item 55, motors 2 and 3 in item 56.
constexpr int kMotorCount = 4;
constexpr std::uint16_t kNoTime = 0xFFFF;
// {item, first data byte, bytes} of the further output settings in record order.
constexpr struct {
    int item;
    int from;
    int count;
} kExtraParts[] = {{50, 2, 10}, {51, 2, 10}, {52, 2, 6}};

// Modules that count run times in 1/1.2 units say so with bit 7 of the configuration byte clear.
double RunTimeFactor(const ModuleData& m)
{
    // With an unknown configuration word the bit says nothing, so the factor stays 1.0.
    const ModuleItem& config = m.items[Item::kConfigWord];
    return config.IsKnown() && !Bit(config.data[2], 7) ? 1.2 : 1.0;
}

// Gives the byte of the up time; the down time follows two bytes later. Motor 3 thus uses bytes 6
// and 8 of item 56.
int UpTimeByte(int motor)
{
    return motor % 2 == 0 ? 2 : 6;
}

// Types whose first three motors are fixed by the hardware.
bool HasFixedMotors(std::uint8_t type)
{
    return type == 25 || type == 27 || type == 31;
}

// The product is cut toward zero before it is narrowed to 16 bits: 7 with factor 1.2 gives 8.4 and
// is stored as 8.
std::uint16_t ScaledTime(std::int32_t time, double factor)
{
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(time * factor));
}

bool HasOutputExtras(ModuleData& m)
{
    return m.Firmware() >= kFirstWithNewOutputs;
}

}  // namespace

// One known item is enough for true; the motors of an unknown item keep 0. A stored 120 with
// factor 1.2 reads as 100.
bool GetMotorRunTimes(AllModuleData& model, int segment, int module, MotorRunTimes& record)
{
    record.fill(0);
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        const double factor = RunTimeFactor(m);
        bool known = false;
        for (int motor = 0; motor < kMotorCount; ++motor) {
            const ModuleItem& item = m.items[kFirstMotorItem + motor / 2];
            if (!item.IsKnown())
                continue;
            known = true;
            const std::uint16_t up = ItemU16(item, UpTimeByte(motor));
            const std::uint16_t down = ItemU16(item, UpTimeByte(motor) + 2);
            // An unset time leaves the preset 0, the value the setter turns back into kNoTime.
            if (up != kNoTime)
                record[motor] = static_cast<std::int32_t>(static_cast<std::int16_t>(up) / factor);
            if (down != kNoTime)
                record[motor + 4] = static_cast<std::int32_t>(static_cast<std::int16_t>(down) / factor);
        }
        return known;
    });
}

void SetMotorRunTimes(AllModuleData& model, int segment, int module, const MotorRunTimes& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (m.IsCoupler())
            return false;
        const double factor = RunTimeFactor(m);
        const bool fixed = HasFixedMotors(m.GetIdentity()->hardwareType);
        for (int motor = 0; motor < kMotorCount; ++motor) {
            // For fixed types the given times of motors 0 to 2 are ignored and stored as unset;
            // motor 3 still takes its own.
            const bool zero = fixed && motor < 3;
            const std::int32_t upTime = zero ? 0 : record[motor];
            const std::int32_t downTime = zero ? 0 : record[motor + 4];
            const std::uint16_t up = upTime == 0 ? kNoTime : ScaledTime(upTime, factor);
            std::uint16_t down = downTime == 0 ? kNoTime : ScaledTime(downTime, factor);
            // A motor without a down time of its own gets 0 when it has an up time, else none.
            if (down == kNoTime)
                down = up >= 1 && up <= 0x7FFF ? 0 : kNoTime;
            const int index = kFirstMotorItem + motor / 2;
            ModuleItem& item = m.items[index];
            PutItemU16(item, UpTimeByte(motor), up);
            PutItemU16(item, UpTimeByte(motor) + 2, down);
            // The item names its first motor in byte 1, so item 55 gets 0 and item 56 gets 2.
            if (motor % 2 == 0)
                item.data[1] = static_cast<std::uint8_t>(motor);
            m.MarkItemEdited(index);
        }
        return true;
    });
}

bool GetOutputExtras(AllModuleData& model, int segment, int module, OutputExtras& record)
{
    record.fill(0);
    return WithModule(model, segment, module, false, [&](ModuleData& m) {
        if (!HasOutputExtras(m))
            return false;
        // The bytes are gathered apart from the record, so an unknown item midway leaves the
        // caller with zeros and not with half of the settings.
        OutputExtras raw;
        auto out = raw.begin();
        for (const auto& part : kExtraParts) {
            const ModuleItem& item = m.items[part.item];
            if (!item.IsKnown())
                return false;
            out = std::copy_n(item.data.begin() + part.from, part.count, out);
        }
        if (std::ranges::all_of(raw, [](std::uint8_t b) { return b == 0xFF; }))
            return true;
        std::ranges::transform(raw, record.begin(), [](std::uint8_t b) { return static_cast<std::uint8_t>(255 - b); });
        return true;
    });
}

void SetOutputExtras(AllModuleData& model, int segment, int module, const OutputExtras& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (m.IsCoupler())
            return false;
        // The module is marked before the firmware test, so a module without these items still
        // counts as edited, and so does its segment.
        m.flags |= ModuleFlag::kEditMarks;
        if (!HasOutputExtras(m))
            return true;
        OutputExtras raw;
        std::ranges::transform(record, raw.begin(), [](std::uint8_t b) { return static_cast<std::uint8_t>(255 - b); });
        // A record of all 255 inverts to all zeros; it is stored as all 0xFF, which reads back as
        // zeros.
        if (std::ranges::all_of(raw, [](std::uint8_t b) { return b == 0; }))
            raw.fill(0xFF);
        auto in = raw.begin();
        for (const auto& part : kExtraParts) {
            std::copy_n(in, part.count, m.items[part.item].data.begin() + part.from);
            in += part.count;
            m.MarkItemEdited(part.item);
        }
        return true;
    });
}
