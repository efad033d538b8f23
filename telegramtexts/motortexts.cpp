// motortexts.cpp — texts of the motor position and motor commands.
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns the two parameter bytes of the motor position and motor commands into text. The position
// text joins a motor selection, taken from the low three bits of the first byte, with a target
// chosen by that byte's high nibble. The command text picks its action by the same high nibble and
// then adds the motors as digits. Nothing is kept between calls; the result goes into the caller's
// buffer.
std::string MotorSelection(int p1)
{
    static constexpr const char* kSelections[] = {"1", "2", "1/2", "1-4", "3", "4", "3/4"};
    if ((p1 & 7) == 0)
        return LangText(Text::kNoSelection);
    return FormatLangText(Text::kOutputs_734, kSelections[(p1 & 7) - 1]);
}

std::string MotorTarget(int p1, int p2)
{
    // The high nibble decides how p2 is read: p1 0x13 with p2 30 selects "1/2" and gives a time of
    // 60.
    switch (p1 >> 4) {
    case 1:
        return FormatLangText(Text::kTimeS, p2 * 2);
    case 4:
        return FormatLangText(Text::kTimeMin, p2);
    case 7:
        // The bound keeps p2 inside the entries used here, 0 to 3.
        return p2 <= 3 ? LangText(Text::kMotorSwitchTexts[p2]) : std::string("---");
    case 8:
        return LangText(Text::kDelayOn);
    case 9:
        return LangText(Text::kDelayOff);
    case 14:
        return LangText(Text::kStaircase);
    default:
        return "---";
    }
}

}  // namespace

void DecodeMotorPositionText(const CommandInput& in, TextBuffer& out)
{
    out.Clear();
    out.AppendFormat("Pos. {} {}", MotorSelection(in.P(1)), MotorTarget(in.P(1), in.P(2)));
}

void DecodeMotorCommandText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (p1 >> 4) {
    case 1:
        out.Assign(FormatLangText(Text::kMotorUp, p2));
        break;
    case 2:
        out.Assign(FormatLangText(Text::kMotorDown, p2));
        break;
    case 3:
        // Each nibble counts in tens: p2 0x37 gives 30 and 70.
        out.Assign(FormatLangText(Text::kMotorTo, (p2 >> 4) * 10, (p2 & 0x0F) * 10));
        break;
    case 4:
        out.Assign(FormatLangText(Text::kMotorStop, p2));
        break;
    case 5:
        out.Assign(FormatLangText(Text::kMotorStep, p2));
        break;
    default:   // the motors alone, behind the placeholder
        break;
    }
    out.Append(BitDigits(p1, 4));
}
