// moduledataoutputs.cpp — a module's output configuration in both firmware layouts.
#include "database/moduledata.h"

#include <algorithm>

#include "database/itembytes.h"
#include "database/moduleoutputs.h"

namespace {

// Converts a module's output settings between OutputRecord and the item bytes, choosing the layout
// by firmware version. Older firmware packs both outputs into one byte of its own item; newer
// firmware has one byte per output, followed by shared and optional bytes. GetOutputs and
// SetOutputs use the same code tables in opposite directions, so a change to one side needs its
// match in the other. In both layouts a motor takes the first two outputs as a pair.
constexpr std::uint8_t kMotorMode = 4;

// Current layout: mode <-> low three bits of the output byte.
constexpr std::uint8_t kModeCodes[] = {1, 3, 6, 4, 5};

std::uint8_t ModeFromCode(int code)
{
    // The position in the table is the mode, so code 6 gives mode 2; codes not listed fall back to
    // mode 0.
    const auto* it = std::ranges::find(kModeCodes, code);
    return it == std::end(kModeCodes) ? 0 : static_cast<std::uint8_t>(it - std::begin(kModeCodes));
}

// Curve and ramp <-> bits 3..5 of the output byte: 1..4 with the ramp, 0 and 5..7 without.
std::uint8_t CurveCode(std::uint8_t curve, bool ramp)
{
    // Curves outside 1..3 become code 4 with the ramp or 0 without, and both read back as curve 0.
    if (curve < 1 || curve > 3)
        return ramp ? 0x20 : 0;
    // Curve 2 gives 0x10 with the ramp and 0x30 without; the low two bits of the code hold the
    // curve either way.
    return static_cast<std::uint8_t>((ramp ? curve : curve + 4) * 8);
}

// Motor option <-> the pair's second output byte (without the motor mode bits).
constexpr std::uint8_t kMotorOptionCodes[] = {0x3D, 0x2D, 0x35};

// Older layout: mode <-> a three-bit field of item 5's byte (mode 0 -> 1, 2 -> 0, 3 -> 4).
int OldModeFromCode(int code)
{
    switch (code) {
    case 0: return 2;
    case 1: return 0;
    case 4: return 3;
    default: return -1;
    }
}

int OldCodeFromMode(int mode)
{
    switch (mode) {
    case 0: return 1;
    case 2: return 0;
    case 3: return 4;
    default: return -1;
    }
}

// Hardware types whose first two outputs always drive a motor.
bool IsFixedMotorType(std::uint8_t type)
{
    return type == 25 || type == 27 || type == 31;
}

void MakeMotorPair(OutputRecord& record)
{
    record.kind = 2;
    record.outputs[0].mode = kMotorMode;
    record.outputs[1].mode = kMotorMode;
}

}  // namespace

bool ModuleData::GetOutputs(OutputRecord& record)
{
    // Defaults are filled in before any check, so the record holds them even when the result is
    // false.
    record = OutputRecord{};
    record.motorMode = 3;
    record.dimmingCurve = 1;
    const int count = GetIdentity()->GetOutputCount();
    for (int o = 0; o < count; ++o)
        record.outputs[o].curve = 3;
    if (IsCoupler())
        return false;
    const std::int32_t firmware = Firmware();

    if (firmware < kFirstWithNewOutputs) {
        const ModuleItem& item = items[Item::kOutputsOld];
        if (!item.IsKnown())
            return false;
        const std::uint8_t x = item.data[1];
        if (x == 0xFF)
            return true;
        // Low bits 5 mark a motor pair in the older layout: 0x05 is option 0, 0x15 option 1 and
        // 0x55 option 2.
        if ((x & 7) == 5) {
            MakeMotorPair(record);
            record.motorOption = !(x & 0x10) ? 0 : (x & 0x40) ? 2 : 1;
            return true;
        }
        record.kind = 1;
        // Each output has three bits, the first lowest: 0x21 gives modes 0 and 3. Unlisted codes
        // leave the default mode.
        for (int o = 0; o < 2; ++o)
            if (const int mode = OldModeFromCode(x >> (3 * o) & 7); mode >= 0)
                record.outputs[o].mode = static_cast<std::uint8_t>(mode);
        record.optionFlag = (x & 0xC0) == 0x80 && firmware >= kFirstWithOutputOptionFlag;
        return true;
    }

    const bool fixedMotor = IsFixedMotorType(identity.hardwareType);
    const ModuleItem& item = items[Item::kOutputs];
    if (!item.IsKnown()) {
        // Fixed motor types can be answered without the item, since their pair is known from the
        // hardware type alone.
        if (!fixedMotor)
            return false;
        MakeMotorPair(record);
        return true;
    }
    const auto& d = item.data;
    // One output byte whose low nibble is not 0xF is enough to count the outputs as configured.
    if (std::any_of(d.begin() + 2, d.begin() + 6, [](std::uint8_t b) { return (b & 0xF) != 0xF; }))
        record.kind = 1;
    for (int o = 0; o < count; ++o) {
        OutputChannel& out = record.outputs[o];
        const std::uint8_t x = d[2 + o];
        out.mode = ModeFromCode(x & 7);
        if ((x & 0xC0) == 0x80)
            record.optionFlag = 1;
        const int curveBits = x >> 3 & 7;
        record.rampFlag = curveBits >= 1 && curveBits <= 4;
        out.curve = static_cast<std::uint8_t>(curveBits & 3);
        // When the first output is a motor, the second byte describes the pair: motor mode in bits
        // 6..7 and option in bits 3..5, where 5 is option 1, 6 is option 2 and the rest option 0.
        if (o == 1 && record.outputs[0].mode == kMotorMode) {
            record.kind = 2;
            if (!IsCoupler() && firmware >= kFirstWithMotorMode)
                record.motorMode = d[3] >> 6 & 3;
            const int option = d[3] >> 3 & 7;
            record.motorOption = option == 5 ? 1 : option == 6 ? 2 : 0;
            out.mode = kMotorMode;
        }
        // A set bit means enabled, hence the inversion; 0xFF means the byte was never filled in
        // and the defaults stay.
        if (d[6] != 0xFF)
            out.disabled = !Bit(d[6], 4 + o);
        if (firmware >= kFirstWithOutputMinimum)
            out.extra = d[7 + o] == 0xFF ? 0 : d[7 + o];
    }
    if (d[6] != 0xFF) {
        record.flag = Bit(d[6], 3);
        record.dimmingCurve = d[6] & 3;
    }
    record.extra = d[12];
    if (d[13] != 0xFF && firmware >= kFirstWithDaliAddressing) {
        record.optionValues[0] = d[13] >> 4 & 7;
        record.optionValues[1] = d[13] & 0xF;
    }
    // Runs last so that the hardware type overrides whatever the output bytes said.
    if (fixedMotor)
        MakeMotorPair(record);
    return true;
}

bool ModuleData::SetOutputs(const OutputRecord& record)
{
    if (IsCoupler())
        return false;
    const std::int32_t firmware = Firmware();
    const bool motorPair = record.outputs[0].mode == kMotorMode;

    if (firmware < kFirstWithNewOutputs) {
        std::uint8_t& x = items[Item::kOutputsOld].data[1];
        if (record.kind == 0) {
            x = 0xFF;
        } else if (motorPair) {
            x = record.motorOption == 1 ? 0x15 : record.motorOption == 2 ? 0x55 : 5;
        } else if (const int first = OldCodeFromMode(record.outputs[0].mode); first >= 0) {
            const int second = record.outputs[1].mode;
            // The second output's code sits three bits up: mode 0 is 1 << 3 = 8, mode 3 is 4 << 3
            // = 0x20, and mode 2 adds nothing.
            x = static_cast<std::uint8_t>(first | (second == 0 ? 8 : 0) | (second == 3 ? 0x20 : 0));
            if (record.optionFlag && firmware >= kFirstWithOutputOptionFlag)
                x |= 0x80;
        }
        MarkItemEdited(Item::kOutputsOld);
        return true;
    }

    auto& d = items[Item::kOutputs].data;
    const int count = GetIdentity()->GetOutputCount();
    const bool hasOutputs = record.kind == 1 || record.kind == 2;
    for (int o = 0; o < 4; ++o) {
        const OutputChannel& out = record.outputs[o];
        // Bytes of outputs the module lacks are still written, as 0xFF, so no old setting survives
        // there.
        if (o >= count || !hasOutputs) {
            d[2 + o] = 0xFF;
        } else if (o == 1 && motorPair && firmware >= kFirstWithMotorMode) {
            const std::uint8_t option = record.motorOption < 3 ? kMotorOptionCodes[record.motorOption] : kMotorOptionCodes[0];
            d[3] = static_cast<std::uint8_t>((record.motorMode & 3) << 6 | option);
        } else {
            const std::uint8_t mode = out.mode < std::size(kModeCodes) ? kModeCodes[out.mode] : kModeCodes[0];
            std::uint8_t x = static_cast<std::uint8_t>(mode | CurveCode(out.curve, record.rampFlag != 0));
            // Bit 7 set with bit 6 clear is the pattern GetOutputs tests for the option flag.
            if (o == 0 && mode != kModeCodes[kMotorMode] && record.optionFlag)
                x |= 0x80;
            d[2 + o] = x;
        }
    }
    // Starts with all four outputs enabled; disabling output 1 gives 0xD0. Bit 2 stays clear, so
    // the finished byte can't be 0xFF, which the reader takes as unset.
    std::uint8_t shared = 0xF0;
    for (int o = 0; o < 4; ++o)
        if (record.outputs[o].disabled)
            shared &= static_cast<std::uint8_t>(~(1 << (4 + o)));
    d[6] = static_cast<std::uint8_t>(shared | (record.flag ? 8 : 0) | (record.dimmingCurve & 3));
    if (firmware >= kFirstWithOutputMinimum)
        for (int o = 0; o < 4; ++o)
            d[7 + o] = record.outputs[o].extra;
    d[12] = record.extra;
    // Values 2 and 5 give 0x25. Bit 7 is never set by them, which keeps 0xFF free to mean no
    // values.
    d[13] = record.optionFlag && firmware >= kFirstWithDaliAddressing
                ? static_cast<std::uint8_t>((record.optionValues[0] & 7) << 4 | (record.optionValues[1] & 0xF))
                : 0xFF;
    MarkItemEdited(Item::kOutputs);
    return true;
}
