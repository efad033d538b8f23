// statusmessagetexts.cpp — texts of the status messages modules send about outputs, inputs, variables and lamps.
#include <algorithm>
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns p1 and p2 of a status message into text. DecodeStatusMessageText first compares p1 as a
// whole with 251 to 255, then goes by its upper four bits, whose lower four often carry a number.
// The helpers build strings from p2, mostly bit by bit, and the context tells how brightness steps
// and output bits are to be read.
std::string TwoBits(int textNo, int p2)
{
    return LangText(textNo) + ": " + ((p2 & 1) ? "1" : "-") + ((p2 & 2) ? " 2" : " -");
}

// The switched states of p2, joined by ",". Modules with four outputs use bits 2 and 3 differently.
std::string StateList(int p2, bool fourOutputs)
{
    std::string list;
    const auto add = [&list](int textNo) {
        if (!list.empty())
            list += ',';
        list += LangText(textNo);
    };
    // Bits 0 and 1 are read as a pair: both set give one text, bit 0 alone another, and bit 1
    // alone adds nothing. Bits 4 and 5 work the same way, so 0x11 gives kBoth_965 and kPriority.
    if ((p2 & 0x03) == 0x03)
        add(Text::kLock_964);
    else if (p2 & 0x01)
        add(Text::kBoth_965);
    if (!fourOutputs) {
        if ((p2 & 0x0C) == 0x0C)
            add(Text::kUp_966);
        else if (p2 & 0x04)
            add(Text::kDown_967);
    } else if (p2 & 0x08) {
        add(Text::kUp_966);
    }
    if (p2 & 0x80)
        add(Text::kManual);
    // Bit 2 stands apart from bit 3 here, and its text comes after the manual one.
    if (fourOutputs && (p2 & 0x04))
        add(Text::kAutomatic_969);
    if ((p2 & 0x30) == 0x30)
        add(Text::kRelay);
    else if (p2 & 0x10)
        add(Text::kPriority);
    if (p2 & 0x40)
        add(Text::kInputs_971);
    return list;
}

std::string InputBits(int textNo, int p2)
{
    std::string text = LangText(textNo);
    // Lowest bit first, with a wider gap after four: 0x05 gives " 1 0 1 0  0 0 0 0".
    for (int i = 0; i < 8; ++i) {
        text += (p2 >> i & 1) ? " 1" : " 0";
        if (i == 3)
            text += ' ';
    }
    return text;
}

std::string LimitText(int p1, int p2)
{
    std::string text = FormatLangText(Text::kTimer_752, p1 & 0x0F);
    if (p2 == 0)
        text += LangText(Text::kStop_753);
    else if (p2 <= 48)
        text += LangText(Text::kStart);
    else if (p2 >= 50)
        text += LangText(Text::kRestart);
    return text;
}

std::string VariableText(int p1, int p2)
{
    std::string name;
    if (p2 >= 1 && p2 <= 3)
        name = GetVariableName(p2 - 1, 1);
    else if (p2 >= 4 && p2 <= 12)
        name = GetVariableName(p2 + 6, 1);
    else if (p2 == 255)
        name = LangText(Text::kVariable_756);
    else
        name = FormatLangText(Text::kVariable_757, p2);
    return FormatLangText(Text::kVariable_758, p1 & 0x0F, name);
}

std::string LampStates(int p1, int p2)
{
    static constexpr char kSymbols[] = {'0', '1', '?', '!'};   // by (bit 4 + i, bit i)
    std::string text = FormatLangText(Text::kLogic, (p1 & 0x0F) + 1);
    for (int i = 0; i < 4; ++i) {
        text += ' ';
        // p2 = 0x31 gives "! ? 0 0": bits 4 and 0 are both set, then bit 5 without bit 1.
        text += kSymbols[(p2 >> (4 + i) & 1) * 2 + (p2 >> i & 1)];
    }
    return text;
}

}  // namespace

void DecodeStatusMessageText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    const bool fine = in.context->sourceFineSteps;
    switch (p1) {
    case 251:
        return out.Assign(TwoBits(Text::kSum_763, p2));
    case 252:
        return out.Assign(TwoBits(Text::kCounter_762, p2));
    case 253:
        return out.Assign(TwoBits(Text::kValue_749, p2));
    case 254:
        return out.Assign(LangText(Text::kVariable_748) + ": " + BitDigits(p2, 6));
    case 255:
        return out.Assign(LangText(Text::kStaircase) + ": " + StateList(p2, in.context->targetFourOutputs));
    default:
        break;
    }
    switch (p1 & 0xF0) {
    case 0x30:
    case 0x40:
        return out.Assign(InputBits((p1 & 0xF0) == 0x30 ? Text::kOutputs_751 : Text::kInputs_971, p2));
    case 0x50:
        return out.Assign(LimitText(p1, p2));
    case 0x60:
        return out.Assign(VariableText(p1, p2));
    case 0x90:
        return out.Assign(LampStates(p1, p2));
    case 0xA0:
        // Bit 0 tells above from below and bits 1 to 3 count from zero: p1 = 0xA5 means above,
        // threshold 3.
        return out.Assign(FormatLangText((p1 & 1) ? Text::kThresholdAbove : Text::kThresholdBelow, (p1 >> 1 & 7) + 1, BrightnessPercent(p2, fine)));
    case 0x10:
    case 0x20:
    case 0x70:
    case 0x80: {
        // Indexed by the upper four bits of p1, where the outputs aren't consecutive: 0x70 is
        // output 3 and 0x80 output 4. Entries without a case above are filler.
        static constexpr int kOutputOfNibble[] = {0, 1, 2, 0, 0, 0, 0, 3, 4};
        // Output levels are capped at 100 percent, unlike the thresholds.
        return out.Assign(
            FormatLangText(Text::kOutputTo, kOutputOfNibble[p1 >> 4], std::min(BrightnessPercent(p2, fine), 100.0)));
    }
    default:
        // Unknown codes leave the buffer as it was.
        return;
    }
}
