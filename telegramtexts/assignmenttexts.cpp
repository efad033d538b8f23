// assignmenttexts.cpp — texts of the numbered assignment command (8- and 20-byte forms).
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Decodes the assignment command by frame length: 8 bytes carry a mode in p2, 20 bytes a key or
// group in p1, and each packs two nibbles into that byte. Values outside the accepted ranges leave
// the caller's placeholder in out.
void DecodeShortAssignment(const CommandInput& in, TextBuffer& out)
{
    if (in.P(1) != 1)
        return;
    const int p2 = in.P(2);
    std::string name;
    int number = 0;   // 0: the form without a number
    switch (p2 >> 4) {
    case 0:
        name = LangText(Text::kNormal);
        break;
    case 1:
        name = LangText(Text::kPulse);
        number = p2 & 0x0F;
        break;
    case 2:
        name = LangText(Text::kBlink_1010);
        number = p2 & 0x0F;
        break;
    default:
        return;
    }
    if (name.empty())
        return;
    if (p2 >> 4 == 0)
        return out.Assign(FormatLangText(Text::kMode_1013, name));
    // Modes 1 and 2 need a number from 1 to 6: p2 = 0x13 gives pulse with number 3, while 0x17
    // gives no text.
    if (number >= 1 && number <= 6)
        out.Assign(FormatLangText(Text::kMode_1014, name, number));
}

void DecodeLongAssignment(const CommandInput& in, TextBuffer& out)
{
    const int high = in.P(1) >> 4;
    const int low = in.P(1) & 0x0F;
    // For example, 0x23 is key 4 of group 2, 0x61 is key 2 of panel 2, and 0x35 is group 3 as a
    // whole.
    if (high >= 1 && high <= 4 && low <= 4)
        out.Assign(FormatLangText(Text::kGroupKey, high, low + 1));
    else if (high >= 5 && high <= 8 && low <= 1)
        out.Assign(FormatLangText(Text::kPanelKey_1016, high - 4, low + 1));
    else if (high >= 1 && high <= 4 && low == 5)
        out.Assign(FormatLangText(Text::kGroup_1017, high));
}

}  // namespace

void DecodeAssignmentText(const CommandInput& in, TextBuffer& out)
{
    if (in.length == 8)
        DecodeShortAssignment(in, out);
    else if (in.length == 20)
        DecodeLongAssignment(in, out);
}
