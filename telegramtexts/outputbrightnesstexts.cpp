// outputbrightnesstexts.cpp — texts of the brightness commands of outputs 1 to 4: ramps, relative changes, flicker.
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Describes a brightness command for one of four outputs, the output following from the command
// code. The second byte is looked at first: four of its values select a fixed text, a flicker or a
// level, and any other is taken as a ramp time. The first byte then gives the brightness, a colour
// temperature or a special action, on a scale that depends on the target's resolution.
int OutputOfCode(int code)
{
    switch (code) {
    case 0x04:
        return 1;
    case 0x05:
        return 2;
    case 0x03:
        return 3;
    default:   // 0x23
        return 4;
    }
}

// The speed of a flicker or of a timed switch, from a two-bit field.
std::string SpeedText(int field, bool flicker)
{
    // The same field reads differently for the two uses: 3 has no flicker speed, while a timed
    // switch gives the same text for 0 and 3.
    switch (field) {
    case 0:
        return flicker ? LangText(Text::kSlow) : LangText(Text::kFast);
    case 1:
        return flicker ? LangText(Text::kSlow_932) : LangText(Text::kSlow);
    case 2:
        return flicker ? LangText(Text::kFast) : LangText(Text::kSlow_932);
    default:
        return flicker ? std::string("?") : LangText(Text::kFast);
    }
}

std::string FlickerText(int output, int p1)
{
    static constexpr int kDepths[] = {-1, 25, 50, 100};
    // Three fields share p1: 0x96 gives 6 from the low nibble, depth 25 from bits 4 and 5, and the
    // fast text from the top two bits.
    return FormatLangText(Text::kOutputFlickerDepth, output, p1 & 0x0F, SpeedText(p1 >> 6, true), kDepths[p1 >> 4 & 3]);
}

// p1 252 and 254 switch for a time: 6 or 60 s units, 31 units standing for 40.
std::string TimedSwitchText(int output, int p1, int p2)
{
    // p2 0x7F, for example, has all five low bits set and bit 5 for the 60 s unit, so 40 units
    // make 2400 seconds.
    const int units = (p2 & 0x1F) == 31 ? 40 : p2 & 0x1F;
    const int seconds = ((p2 & 0x20) ? 60 : 6) * units;
    const std::string name = p1 == 252 ? LangText(Text::kMemory) : std::string();
    return FormatLangText(Text::kOutput_957, output, name, seconds) + ' ' + SpeedText(p2 >> 6, false);
}

std::string RampText(int output, int p1, int p2, bool fine)
{
    const double ramp = RampSeconds(static_cast<std::uint8_t>(p2));
    // Full brightness is 200 on the fine scale and 50 on the coarse one, so the tests below must
    // run in ascending order.
    const int full = fine ? 200 : 50;
    if (p1 == 0)
        return FormatLangText(Text::kOutputRampS, output, ramp);
    if (p1 == full)
        return FormatLangText(Text::kOutputOnRampS, output, ramp);
    if (p1 < full)
        return FormatLangText(Text::kOutputToRampS, output, BrightnessPercent(p1, fine), ramp);
    if (p1 < 200)   // beyond the coarse scale
        return FormatLangText(Text::kOutputToRampS, output, 100.0, ramp);
    // Maps 200 to 250 onto 0 to 100. On the fine scale 200 never gets here, as it already meant
    // fully on.
    if (p1 <= 250)
        return FormatLangText(Text::kOutputColourTemperatureRampS, output, p1 * 2.0 - 400, ramp);
    switch (p1) {
    case 251:
        return FormatLangText(Text::kOutputToggleRampS, output, ramp);
    case 253:
        return FormatLangText(Text::kOutputOffRampS, output, ramp);
    case 252:
    case 254:
        return TimedSwitchText(output, p1, p2);
    default:   // 255
        return FormatLangText(Text::kOutputValue, output, p1, p2);
    }
}

}  // namespace

void DecodeOutputBrightnessText(const CommandInput& in, TextBuffer& out)
{
    const int output = OutputOfCode(in.Code());
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    const bool fine = in.context->targetFineSteps;
    // These values are taken out before RampText, which would otherwise read them as ramp times.
    switch (p2) {
    case 0xFE:
        return out.Assign(FormatLangText(Text::kOutput_931, output));
    case 0xFD:
        return out.Assign(FlickerText(output, p1));
    case 0xFC:
        return out.Assign(FormatLangText(Text::kOutputLevel, output, BrightnessPercent(p1, fine)));
    case 0xFB:
        return out.Assign(FormatLangText(Text::kOutputLevel_936, output, BrightnessPercent(p1, fine)));
    default:
        return out.Assign(RampText(output, p1, p2, fine));
    }
}
