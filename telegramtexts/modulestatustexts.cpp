// modulestatustexts.cpp — texts of the module status telegrams (8-, 12- and 20-byte forms).
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns a module status telegram into text, with the length choosing the form and the first
// parameter the status. Each form has its own code table, because one code can mean different
// things: 253 clears memory in the 8-byte form but names the firmware in the 20-byte form. Codes
// whose text also depends on the second parameter are handled in code after the table lookup, and
// many unknown codes end as a raw line.
struct StatusText {
    std::uint8_t code;
    int textNo;
};

constexpr StatusText kShortTexts[] = {
    {247, Text::kStartUpdate}, {248, Text::kWriteBlock}, {249, Text::kServiceCommand}, {250, Text::kSelfTest}, {252, Text::kReadIdentity},
    {253, Text::kClearMemory}, {254, Text::kFactorySetting}, {255, Text::kRestart_1136},
};
constexpr StatusText kMediumTexts[] = {{122, Text::kSerialNumber_1149}, {125, Text::kIdentity}};
constexpr StatusText kLongTexts[] = {
    {119, Text::kChecksum}, {120, Text::kMemory_1156}, {122, Text::kSerialNumber_1149}, {124, Text::kDate}, {125, Text::kIdentity}, {126, Text::kHardware}, {127, Text::kFirmware_1150}, {253, Text::kFirmware_1150},
};
// Keeps each table in ascending order of code; a row added out of place stops the build.
static_assert(std::ranges::is_sorted(kShortTexts, {}, &StatusText::code));
static_assert(std::ranges::is_sorted(kMediumTexts, {}, &StatusText::code));
static_assert(std::ranges::is_sorted(kLongTexts, {}, &StatusText::code));

// A status the program has no text for: the raw line with the code and its size.
std::string RawLine(int dataBytes, int p1)
{
    // The code is padded to three digits and a blank ends the line: RawLine(20, 7) gives "CMD 110
    // 20 bytes 007 ".
    return fmt::format("CMD 110 {} bytes {:03d} ", dataBytes, p1);
}

void DecodeShortStatus(int p1, int p2, TextBuffer& out)
{
    if (p1 <= 200)
        return out.Assign(LangText(Text::kServiceCommand));
    // Only 201 to 245 get here, so the table and the steps below deal with 246 and up.
    if (p1 <= 245)
        return out.Assign(RawLine(8, p1));
    if (const StatusText* row = FindCode(kShortTexts, p1))
        return out.Assign(LangText(row->textNo));
    // 246 and 251 are the two codes from 246 to 255 without a table row. For 246, a step other
    // than 1 or 2 writes nothing and leaves the buffer as it was.
    if (p1 == 246) {
        if (p2 == 1 || p2 == 2)
            out.Assign(LangText(Text::kUpdateSteps[p2]));
        return;
    }
    // 251
    if (p2 == 1 || p2 == 2)
        return out.Assign(LangText(Text::kIdentitySteps[p2]));
    out.Assign(FormatLangText(Text::kReadBlock, p2));
}

void DecodeLongStatus(int p1, int p2, TextBuffer& out)
{
    if (const StatusText* row = FindCode(kLongTexts, p1))
        return out.Assign(LangText(row->textNo));
    switch (p1) {
    case 118:
        // Only the top bit decides: 0x80 reads as locked, 0x7F as unlocked.
        return out.Assign(LangText((p2 & 0x80) ? Text::kLocked_1158 : Text::kUnlocked));
    case 123:
        // Steps 1 and 2 have fixed texts; any other value is shown as a block number.
        if (p2 == 1 || p2 == 2)
            return out.Assign(LangText(Text::kDateSteps[p2]));
        return out.Assign(FormatLangText(Text::kBlock_1155, p2));
    default:
        return out.Assign(RawLine(20, p1));
    }
}

}  // namespace

void DecodeModuleStatusText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    switch (in.length) {
    case 8:
        return DecodeShortStatus(p1, in.P(2), out);
    case 12:
        if (const StatusText* row = FindCode(kMediumTexts, p1))
            return out.Assign(LangText(row->textNo));
        return out.Assign(RawLine(12, p1));
    case 20:
        return DecodeLongStatus(p1, in.P(2), out);
    default:
        return;
    }
}
