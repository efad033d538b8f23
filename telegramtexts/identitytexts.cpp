// identitytexts.cpp — texts of the identity and type answers of modules and devices.
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

constexpr int kSerialAnswerDevice = 57;   // periphery type whose serial answer has its own text

// The state bits of an identity answer.
std::string FlagText(int x)
{
    std::string text = LangText((x & 0x02) ? Text::kUp : Text::kDown) + ", " + LangText((x & 0x04) ? Text::kFast_660 : Text::kSlow_661);
    struct Flag {
        int bit;
        int textNo;
    };
    static constexpr Flag kFlags[] = {{0x10, Text::kStop}, {0x40, Text::kStep_663}, {0x80, Text::kPosition}, {0x01, Text::kMode_665}};
    for (const Flag& flag : kFlags) {
        if (x & flag.bit)
            text += ", " + LangText(flag.textNo);
    }
    return text;
}

// Up to eight decimal digits from the nibbles of p3..p6, high nibble first.
std::string NibbleDigits(const CommandInput& in)
{
    std::string digits;
    for (int i = 0; i < 8; ++i) {
        const int nibble = (i % 2 == 0) ? in.P(3 + i / 2) >> 4 : in.P(3 + i / 2) & 0x0F;
        if (nibble > 9)
            break;
        digits += static_cast<char>('0' + nibble);
    }
    return digits.empty() ? std::string("-") : digits;
}

std::string IdentityText(const CommandInput& in)
{
    return FormatLangText(Text::kDateWeek, in.P(3), in.P(4), in.P(5), in.P(6));
}

void DecodeMediumIdentity(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    if (p1 == 0 && p2 != 0xFE) {
        const int mode = p2 & 0x18;
        const std::string modeText = LangText(mode == 0x08 ? Text::kTableOn : mode == 0x10 ? Text::kTableToggle : Text::kTableUnchanged);
        std::string text = FormatLangText(Text::kTimeDaySlot, in.P(4), in.P(5), in.P(6), (p2 >> 6) + 1, modeText, (p2 & 7) + 1);
        if (p2 & 0x20)
            text += ' ' + LangText(Text::kMode_665);
        return out.Assign(text);
    }
    switch (p1) {
    case 0:   // p2 0xFE
        return out.Assign(IdentityText(in));
    case 106:
        return out.Assign(FormatLangText(Text::kDigits, LangText(Text::kDisplay_2412), NibbleDigits(in)));
    case 111:
        return out.Assign(FormatLangText(Text::kValue_669, GetPeripheryName(kSerialAnswerDevice, 0), in.P(4), in.P(5), in.P(6)));
    case 127:
        return out.Assign(IdentityText(in) + " (" + FlagText(p2) + ")");
    case 250:
        return out.Assign(IdentityText(in) + fmt::format(" Type#{}", p2));
    case 254:
        if (p2 == 0xFF)
            out.Assign(IdentityText(in));
        return;
    default:
        return;
    }
}

}  // namespace

void DecodeIdentityText(const CommandInput& in, TextBuffer& out)
{
    if (in.length == 12)
        return DecodeMediumIdentity(in, out);
    if (in.length == 20 && in.P(1) == 143) {
        out.Assign(FormatLangText(Text::kClock, in.P(3), in.P(4), in.P(5), in.P(6), in.P(7), in.P(9) * 256 + in.P(10)) + " (" +
                   FlagText(in.P(8)) + ")");
    }
}
