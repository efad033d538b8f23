// thresholdtexts.cpp — texts of the threshold commands, whose form changed with the newer firmware.
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Four symbols for the thresholds of p1's low nibble: "-" not addressed, "0" when the
// p2 bit (from firstBit on) is set, "1" when not.
std::string ThresholdPattern(int p1, int p2, int firstBit)
{
    // The nibble's lowest bit gives the first symbol. With p1 0x45, p2 0x10 and firstBit 4, bits 0
    // and 2 are addressed; p2 bit 4 is set and bit 6 is clear, so the symbols are 0-1- before
    // spacing.
    std::string symbols;
    for (int i = 0; i < 4; ++i) {
        if (!(p1 >> i & 1))
            symbols += '-';
        else
            symbols += (p2 >> (firstBit + i) & 1) ? '0' : '1';
    }
    return Spaced(symbols);
}

// The special forms of short set-threshold telegrams; false when none applies.
bool DecodeShortSetForms(int p1, int p2, bool newFirmware, TextBuffer& out)
{
    // This test and the 64..127 range below cannot both match, so a p1 of 0xFF that fits no form
    // here ends in false.
    if (p1 == 0xFF) {
        if (p2 == 0xFF) {
            out.Assign(LangText(Text::kAllValues));
            return true;
        }
        if (newFirmware && p2 <= 3) {
            out.Assign(FormatLangText(Text::kValue_717, p2 + 1));
            return true;
        }
        // 128..131 name the same numbers 1..4 as 0..3 do; 130 gives 3.
        if (newFirmware && p2 >= 128 && p2 <= 131) {
            out.Assign(FormatLangText(Text::kValue_717, p2 - 127));
            return true;
        }
    }
    if (newFirmware && p1 >= 64 && p1 <= 127) {
        // Bits 4 and 5 hold the regulator counted from zero, so 0x60 gives 3.
        const int regulator = (p1 >> 4 & 3) + 1;
        const std::string up = ThresholdPattern(p1, p2, 4);
        const std::string down = ThresholdPattern(p1, p2, 0);
        // Equal patterns are shown once; only differing ones need the text with both directions.
        out.Assign(up == down ? FormatLangText(Text::kBit, regulator, up) : FormatLangText(Text::kBit_719, regulator, up, down));
        return true;
    }
    return false;
}

}  // namespace

void DecodeThresholdText(const CommandInput& in, TextBuffer& out)
{
    // This length is decided before the command code is looked at, so both commands share the
    // text.
    if (in.length == 20)
        return out.Assign(LangText(Text::kReset_723));
    // Any other length leaves out untouched.
    if (in.length != 8)
        return;
    const bool set = in.Code() == Command::kSetThreshold;
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    const bool newFirmware = in.context->targetNewFirmware;
    // The short forms go first, because the general reading below would turn their p1 into a
    // regulator, a threshold and a sign.
    if (set && DecodeShortSetForms(p1, p2, newFirmware, out))
        return;
    if (!set && p1 == 0xFF && p2 == 0xFF)
        return out.Assign(LangText(Text::kAllFlags));
    const std::string head = newFirmware ? fmt::format("reg={}, thrs={}", (p1 >> 4 & 3) + 1, (p1 >> 2 & 3) + 1)
                                         : BitDigits(p1 >> 2, 5);
    const std::string sign = (p1 & 0x80) ? "-" : "+";
    // Ten bits of magnitude, with the sign apart in bit 7 of p1. On newer firmware p1 0x95 and p2
    // 0x2C give reg=2, thrs=2 and -300.
    const int value = (p1 & 3) << 8 | p2;
    if (newFirmware)
        return out.Assign(set ? fmt::format("{} {}{}", head, sign, value)
                              : fmt::format("{} prog. {}{}", head, sign, value));
    out.Assign(FormatLangText(set ? Text::kFormatSSD : Text::kProg, head, sign, value));
}
