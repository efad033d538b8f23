// outputvaluetexts.cpp — texts of the command that sets two outputs at once, and of its sub-commands.
#include <algorithm>
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Texts of one output's value byte.
struct OutputPartTexts {
    int off;
    int percent;   // formatted with the percentage
    int full;
    int other;     // 201..251
    bool otherIsFormat;   // the first output's text is printed as a format without arguments
    int up;        // 0xFC
    int down;      // 0xFD
    int stop;      // 0xFE
};
constexpr OutputPartTexts kFirstOutput{Text::kMinimum_993, Text::kLevel_998, Text::kLastValue, Text::kOff_999, true, Text::kMaximum_994, Text::kUnchanged, Text::kMemoryValue};
constexpr OutputPartTexts kSecondOutput{Text::kMinimum_1000, Text::kLevel_1005, Text::kLastValue_1002, Text::kOff_1006, false, Text::kMaximum_1001, Text::kUnchanged_1003, Text::kMemoryValue_1004};

// Nothing for 0xFF: that output keeps its value.
std::string OutputPart(const OutputPartTexts& texts, int value)
{
    if (value == 0)
        return LangText(texts.off);
    if (value < 200)   // always half-percent steps, whatever the target's resolution
        return FormatLangText(texts.percent, std::min(value * 0.5, 100.0));
    if (value == 200)
        return LangText(texts.full);
    if (value <= 251)
        return texts.otherIsFormat ? FormatLangText(texts.other) : LangText(texts.other);
    switch (value) {
    case 0xFC:
        return LangText(texts.up);
    case 0xFD:
        return LangText(texts.down);
    case 0xFE:
        return LangText(texts.stop);
    default:
        return {};
    }
}

// A ramp sub-command: its own text for "no ramp", else the text formatted with the seconds.
std::string RampSubCommand(int p2, int noRampText, int rampText)
{
    return p2 == 0xFF ? LangText(noRampText) : FormatLangText(rampText, RampSeconds(static_cast<std::uint8_t>(p2)));
}

}  // namespace

void DecodeTwoOutputValuesText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    if (p1 == 0xFE && p2 == 0xFE)
        return out.Assign(LangText(Text::kAllOn));
    if (p1 == 0xE4 && p2 == 0)
        return out.Assign(LangText(Text::kAllOff));
    if (p1 == 0 && p2 == 0xE4)
        return out.Assign(LangText(Text::kAllUnchanged));
    if (p1 == 0xFF && p2 == 0xFF)
        return out.Assign(LangText(Text::kTest_980));
    switch (p1) {
    case 0xF4:
        return out.Assign(FormatLangText(Text::kKeys, BitDigits(p2, 8)));
    case 0xF5:
        return out.Assign(FormatLangText(Text::kOutputs_982, BitDigits(p2, 4)));
    case 0xF6:
        return out.Assign(p2 != 0 ? FormatLangText(Text::kDelayS, p2) : LangText(Text::kNoDelay));
    case 0xF7:   // bits 4..7, a clear bit names its output
        return out.Assign(FormatLangText(Text::kLocked, BitDigits(~p2 >> 4 & 0x0F, 4)));
    case 0xF8:
        return out.Assign(RampSubCommand(p2, Text::kRampOff, Text::kRampS));
    case 0xF9:
        return out.Assign(FormatLangText(Text::kLevel_992, std::min(p2 * 0.5, 100.0)));
    case 0xFA:
        return out.Assign(RampSubCommand(p2, Text::kDimRampOff, Text::kDimRampS));
    case 0xFB:
        return out.Assign(RampSubCommand(p2, Text::kFadeOff, Text::kFadeS));
    default:
        break;
    }
    out.Assign(OutputPart(kFirstOutput, p1) + ' ' + OutputPart(kSecondOutput, p2));
}
