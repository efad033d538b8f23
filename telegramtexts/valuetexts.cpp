// valuetexts.cpp — texts of values and status words, and of counted and computed values.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Group telegrams with sub-command 0x8C carry one 32-bit value, read as integer or float.
struct GroupValue {
    // Both ends belong to the range, and the channel's distance from firstCode becomes the number
    // shown.
    int firstCode;
    int lastCode;
    int textNo;
    bool isFloat;
};
// Codes between the ranges, such as 4 to 15, have no text.
constexpr GroupValue kGroupValues[] = {
    {0, 3, Text::kCounterValue, false},   {16, 17, Text::kMeterValue, false}, {20, 23, Text::kEnergyValue, false},
    {24, 27, Text::kPowerValue, true},  {28, 31, Text::kPulsesValue, false}, {32, 35, Text::kFlowValue, true},
};
// Keeps the rows in order at compile time for the range lookup.
static_assert(RangesAreSorted(kGroupValues));

void DecodeGroupValue(const CommandInput& in, TextBuffer& out)
{
    if (in.length == 8) {
        // Only p1 from 0x20 to 0x7F passes. The value has 12 bits, so p1 0x21 with p2 0x05 shows
        // 261; bit 4 of p1 is ignored.
        const int kind = in.P(1) >> 5;
        if (kind >= 1 && kind <= 3)
            out.Assign(FormatLangText(Text::kGroup_1070, (in.P(1) & 0x0F) << 8 | in.P(2)));
        return;
    }
    if (in.length != 12 || in.P(1) != 0x8C)
        return;
    const int channel = in.P(2);
    // Highest byte first. P(3) is widened to unsigned before the shift, so a byte from 0x80 up
    // does not land in the sign bit of an int.
    const std::uint32_t value = static_cast<std::uint32_t>(in.P(3)) << 24 | in.P(4) << 16 | in.P(5) << 8 | in.P(6);
    const GroupValue* row = FindCodeRange<GroupValue>(kGroupValues, channel);
    if (!row)
        return;
    // Numbers restart at 1 in each range: channel 22 in 20..23 is number 3.
    const int number = channel - row->firstCode + 1;
    // The same 32 bits are reinterpreted as a float, not converted from the integer.
    if (row->isFloat)
        return out.Assign(FormatLangText(row->textNo, number, static_cast<double>(std::bit_cast<float>(value))));
    out.Assign(FormatLangText(row->textNo, number, value));
}

// " 1i" .. " 4f" for the set bits 0..7, " --" for clear ones.
std::string InputFlags(int bits)
{
    static constexpr const char* kNames[] = {" 1i", " 2i", " 3i", " 4i", " 1f", " 2f", " 3f", " 4f"};
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += (bits >> i & 1) ? kNames[i] : " --";
    return text;
}

std::string NumberedBits(int bits, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (bits >> i & 1) ? ' ' + std::to_string(i + 1) : std::string(" -");
    return text;
}

// The status words of a module's own state; every other word shows its number.
std::string StatusWordText(int p1, int p2)
{
    // A case whose p2 is out of range breaks out of the switch and ends at the plain number. The
    // bound on p2 also keeps the index inside the two-entry state texts.
    switch (p1) {
    case 1:
        if (p2 == 0)
            return LangText(Text::kBeep_1078);
        break;
    case 2:
        if (p2 <= 1)
            return LangText(Text::kBeepStates[p2]);
        break;
    case 3:
        if (p2 == 0)
            return LangText(Text::kDisplayLight);
        break;
    case 4:
        if (p2 <= 1)
            return LangText(Text::kDisplayLightStates[p2]);
        break;
    case 11:
        // Only the low four bits may be set; 5 gives " 1 - 3 -", while 16 is shown as a number.
        if (p2 < 16)
            return LangText(Text::kChannels) + NumberedBits(p2, 4);
        break;
    case 12:
        if (p2 < 4)
            return LangText(Text::kRelays) + NumberedBits(p2, 2);
        break;
    case 13:
    case 14:
        return LangText(p1 == 13 ? Text::kFlags : Text::kAlarms) + InputFlags(p2);
    default:
        break;
    }
    // Both bytes form one number, so p1 3 with p2 5 shows 773.
    return FormatLangText(Text::kGroup_1070, p1 * 256 + p2);
}

}  // namespace

void DecodeStatusValueText(const CommandInput& in, TextBuffer& out)
{
    // Group telegrams are split off first, since their 12-byte form is one 32-bit value and not
    // three 16-bit ones.
    if (in.groupTarget)
        return DecodeGroupValue(in, out);
    if (in.length == 12)
        return out.Assign(FormatLangText(Text::kValues, in.P(1) * 256 + in.P(2), in.P(3) * 256 + in.P(4),
                                         in.P(5) * 256 + in.P(6)));
    if (in.length == 8)
        out.Assign(StatusWordText(in.P(1), in.P(2)));
}

void DecodeCountedValueText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    // Newer firmware packs a 12-bit value and a 4-bit number.
    const int value = (p1 & 0x0F) << 8 | p2;
    // The number is stored from zero: p1 0x2F gives number 3 and leaves 0xF as the top of the
    // value.
    const int number = (p1 >> 4) + 1;
    const bool newFirmware = in.context->targetNewFirmware;
    if (in.Code() == 0x29)
        return out.Assign(newFirmware ? FormatLangText(Text::kValueInput, value, number) : FormatLangText(Text::kValue_1089, p1 * 256 + p2));
    // 0xFFA is a marker and not a value: p1 0x2F with p2 0xFA names setpoint 3 without showing
    // 4090.
    if (newFirmware)
        return out.Assign(value == 0xFFA ? FormatLangText(Text::kSetpoint_1090, number) : FormatLangText(Text::kSetpointInput, value, number));
    // Older firmware uses all 16 bits as the value, and only 0xFFFF means that there is none.
    out.Assign(p1 == 0xFF && p2 == 0xFF ? LangText(Text::kNoValue) : FormatLangText(Text::kValue_1093, p1 * 256 + p2));
}
