// relaytimertexts.cpp — texts of the relay timer command: the relays it switches and for how long.
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "common/timecodes.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"

void DecodeRelayTimerText(const CommandInput& in, TextBuffer& out)
{
    std::string relays;
    for (int i = 0; i < 8; ++i)
        relays += (in.P(2) >> i & 1) ? '1' : '-';
    const double seconds = GetTimeCodeValue(in.P(1)) / 1000.0;
    out.Assign(FormatLangText(Text::kSequenceS, GroupedEight(relays), seconds));
}
