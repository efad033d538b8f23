// timedcommandtexts.cpp — texts of the timed commands over eight slots.
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/keytextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

// Builds one line from a flash kind, the slots marked in p2 and the delay decoded from p1. Code
// 0x09 covers eight slots, while the other codes cover three or four, depending on the target.
void DecodeTimedCommandText(const CommandInput& in, TextBuffer& out)
{
    const int code = in.Code();
    const int p2 = in.P(2);
    std::string head;
    int slots = 8;
    if (code == 0x09) {
        head = LangText(Text::kBlinkSlow);
    } else {
        // Only the target's outputs have slots here.
        slots = in.context->targetFourOutputs ? 4 : 3;
        // For codes other than 0x0A the high nibble of p2 is a share in steps of 8, so 0x50 shows
        // 40%.
        head = code == 0x0A ? LangText(Text::kBlinkFast) : fmt::format("{} ({}%)", LangText(Text::kFlash_655), (p2 >> 4) * 8);
    }
    const KeyTime time = KeyTimeOf(in.P(1));
    out.Assign(fmt::format("{} {} {} {}{}", head, SlotList(p2, slots), LangText(Text::kDelay), time.value, time.unit));
}
