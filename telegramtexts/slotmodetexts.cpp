// slotmodetexts.cpp — texts of the commands that pick slots with modes for the key tables.
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/keytextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns slot commands into text. DecodeSlotModesText reads p1 as a command code first and, if it
// is none, as the modes for three tables; DecodeKeyTablesText reads p1 as modes throughout, for
// four.
std::string SlotsWithModes(int modes, int slots, int tables)
{
    return LangText(Text::kKeyTables_648) + ' ' + SlotList(slots) + TableModes(modes, tables);
}

}  // namespace

void DecodeSlotModesText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (p1) {
    case 0:
    case 1:
    case 2:
        // The cases 0 to 2 also bound the index into kTableActions.
        return out.Assign(FormatLangText(Text::kTables, SlotList(p2)) + " A=" + LangText(Text::kTableActions[p1]));
    case 250:
        return out.Assign(FormatLangText(Text::kUnlockKey, SlotList(p2, 4)));
    case 251:
        return out.Assign(FormatLangText(Text::kLockKey, SlotList(p2, 2)));
    case 252:
        return out.Assign(FormatLangText(Text::kUnlock, SlotList(p2)));
    case 253:
        // Bits 4 and 5 hold the table: 0x95 gives 1 + 1 = 2. Outside this range p2 is a plain slot
        // list.
        if (p2 >= 0x80 && p2 <= 0xBF)
            return out.Assign(FormatLangText(Text::kSlotsOfTable, SlotList(p2, 4), (p2 >> 4 & 3) + 1));
        return out.Assign(FormatLangText(Text::kLock, SlotList(p2, 5)));
    case 254:
        return out.Assign(FormatLangText(Text::kSlots, SlotList(p2)));
    // Writes nothing, so the text already in the buffer stays.
    case 255:
        return;
    default:   // modes of tables A to C
        return out.Assign(SlotsWithModes(p1, p2, 3));
    }
}

void DecodeKeyTablesText(const CommandInput& in, TextBuffer& out)
{
    out.Assign(SlotsWithModes(in.P(1), in.P(2), 4));
}
