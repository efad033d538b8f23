// numberedvaluetexts.cpp — texts of the commands that set numbered values 1 and 2 with a ramp.
#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"

// Describes a command that sets numbered value 1 or 2, the number following from the command code.
// Special values of the second byte, then of the first, select steps or switching off; the
// remaining ones give a colour temperature or the plain numbers.
void DecodeNumberedValueText(const CommandInput& in, TextBuffer& out)
{
    const int number = in.Code() == 0x0E ? 1 : 2;
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    // Tested before p1, so 0xFE here wins over every p1 case.
    if (p2 == 0xFE)
        return out.Assign(FormatLangText(Text::kOutput_931, number));
    switch (p1) {
    case 0xFC:
        // Integer arithmetic drops the half: p2 5 gives 12.
        return out.Assign(FormatLangText(Text::kOutputSteps, number, p2 * 5 / 2));
    case 0xFD:
        return out.Assign(FormatLangText(Text::kOutputOffRampS, number, RampSeconds(static_cast<std::uint8_t>(p2))));
    case 0xFE:
        return out.Assign(FormatLangText(Text::kOutputStep, number, p2 * 5 / 2));
    default:
        break;
    }
    if (p1 <= 50)
        return out.Assign(FormatLangText(Text::kOutputColourTemperatureRampS, number, p1 * 2.0, RampSeconds(static_cast<std::uint8_t>(p2))));
    out.Assign(FormatLangText(Text::kOutputValue_961, number, p1, p2));
}
