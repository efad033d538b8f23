// delayedkeytexts.cpp — texts of the commands that send a key of table A to D after a time.
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/keytextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

char TableOfCode(int code)
{
    switch (code) {
    case 0x1B:
        return 'B';
    case 0x1C:
        return 'C';
    case 0x1D:
        return 'D';
    default:   // 0x08
        return 'A';
    }
}

}  // namespace

void DecodeDelayedKeyText(const CommandInput& in, TextBuffer& out)
{
    const char table = TableOfCode(in.Code());
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    if (p1 == 0)
        return out.Assign(FormatLangText(Text::kLED_651, table));
    if (p1 == 253 || p1 == 254)
        return out.Assign(p2 == 0xFF ? LangText(Text::kAllLEDs) : FormatLangText(Text::kLED_650, p2));
    const std::string head = FormatLangText(Text::kOutput_652, table) + ' ' + LangText(Text::kElement) + ' ';
    const KeyTime time = KeyTimeOf(p1);
    out.Assign(fmt::format("{}{} {} {}{}", head, SlotList(p2), LangText(Text::kElement_656), time.value, time.unit));
}
