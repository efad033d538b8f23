// relaytimertexts.cpp — texts of the relay timer command: the relays it switches and for how long.
#include <string>

#include "buscommunication/commandfamilytexts.h"
#include "buscommunication/commandtextparts.h"
#include "common/langformat.h"
#include "common/timecodes.h"

void DecodeRelayTimerText(const CommandInput& in, TextBuffer& out)
{
    std::string relays;
    for (int i = 0; i < 8; ++i)
        relays += (in.P(2) >> i & 1) ? '1' : '-';
    const double seconds = GetTimeCodeValue(in.P(1)) / 1000.0;
    out.Assign(FormatLangText(1027, GroupedEight(relays), seconds));
}
