// regulatortexts.cpp — texts of the regulator commands: set points, modes, value sources and values.
#include <cmath>
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns the two data bytes of a regulator command into text. DecodeRegulatorText takes the
// regulator from bit 6 of p1 and chooses by the low six bits: 7 and 15 lead to set points or
// modes, 63 to the value source, and the rest to RegulatorValueText. The helpers return strings,
// and the decoder alone writes to the buffer.
std::string SetPointText(const std::string& regulator, int p1, int p2)
{
    const bool bit3 = p1 & 0x08;
    if (p2 == 0xFE)
        return FormatLangText(bit3 ? Text::kSetpointDay : Text::kSetpointNight, regulator);
    std::string text = FormatLangText(bit3 ? Text::kSetpointFrost : Text::kSetpointComfort, regulator);
    // 0xFF means the set point without a value; otherwise p2 counts half steps, so 43 gives 21.5.
    if (p2 != 0xFF)
        text += ' ' + FormatLangText(Text::kSetpoint_747, p2 * 0.5);
    return text;
}

std::string SourceText(const std::string& regulator, int p2)
{
    std::string name;
    if (p2 == 15)
        name = LangText(Text::kOwnValue);
    else if (p2 <= 2)
        name = GetVariableName(p2, 1);
    else if (p2 <= 11)
        name = GetVariableName(p2 + 7, 1);
    else
        name = FormatLangText(Text::kVariable_757, p2);
    return FormatLangText(Text::kRegulatorSource, regulator, name);
}

std::string RegulatorValueText(const std::string& regulator, int p1, int p2)
{
    const bool negative = p1 & 0x08;
    if (p2 == 0xFE && (p1 & 7) == 7)
        return FormatLangText(Text::kRegulator_737, regulator, LangText(negative ? Text::kNone_735 : Text::kAny));
    // Eleven bits, the upper three from p1: p1 = 0x13 and p2 = 0x20 give 3 * 256 + 32 = 800.
    int value = (p1 & 7) << 8 | p2;
    std::string sign = negative ? "-" : "+";
    int nameNo = 0;
    switch (p1 & 0x30) {
    case 0x10:
        nameNo = Text::kMinus;
        break;
    case 0x30:
        nameNo = Text::kAdd;
        break;
    case 0x20:   // an offset around 1000
        nameNo = Text::kSet_740;
        sign.clear();
        // With a low part of 50 this gives 950 when bit 3 is set, else 1050.
        value = negative ? 1000 - value : value + 1000;
        break;
    default:   // a factor: 2 to the power of the low nibble times 200 / p2
        nameNo = Text::kPlus;
        sign.clear();
        // p1 = 2 and p2 = 100 give 2 * 4 = 8. Fractions are cut off, and p2 = 0 must not reach the
        // division.
        value = p2 == 0 ? 1 : static_cast<int>(std::ldexp(200.0 / p2, p1 & 0x0F));
        break;
    }
    return FormatLangText(Text::kRegulator_742, regulator, LangText(nameNo), sign, value);
}

}  // namespace

void DecodeRegulatorText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    const std::string regulator = (p1 & 0x40) ? "2" : "1";
    switch (p1 & 0x3F) {
    case 7:
        return out.Assign(SetPointText(regulator, p1, p2));
    case 15:
        // Both values are set points for code 15 too; tested later, they would be read as mode and
        // number.
        if (p2 == 0xFF || p2 == 0xFE)
            return out.Assign(SetPointText(regulator, p1, p2));
        return out.Assign(FormatLangText((p2 & 0x80) ? Text::kFormatSD : Text::kSet, regulator, (p2 & 0x0F) + 1));
    case 63:
        return out.Assign(SourceText(regulator, p2));
    default:
        return out.Assign(RegulatorValueText(regulator, p1, p2));
    }
}
