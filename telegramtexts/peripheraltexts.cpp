// peripheraltexts.cpp — texts of the commands to the peripheral devices of a module.
#include "common/languagetext.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

void DecodePeripheralText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    if (in.length == 8) {
        if (p1 == 5 && p2 == 1)
            out.Assign(LangText(Text::kPeripheralOn));
        else if ((p1 & 0x0F) == 8)
            out.Assign(LangText(Text::kPeripheralReset));
    } else if (in.length == 20 && p1 == 7 && p2 == 1) {
        out.Assign(LangText(Text::kPeripheralOff));
    }
}
