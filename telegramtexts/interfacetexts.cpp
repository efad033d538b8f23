// interfacetexts.cpp — texts of the bus interface's own telegrams (0x7E) and of the programming-mode telegram (0x7F).
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Chooses the text of a telegram by its code, then by its length and first data byte, and writes
// it into the caller's buffer. DecodeInterfaceText splits by code; the report decoder knows the
// lengths 20 and 8 and shows raw numbers for other lengths. StateText builds the line that both
// report forms share, differing only in the prefix. Some combinations have no text and leave the
// buffer as it came in.
std::string StateText(int prefix, int p2)
{
    const std::string head = LangText(prefix);
    if (p2 >= 1 && p2 <= 5)
        return fmt::format("{}: {} {:02d}", head, LangText(Text::kHour), p2);
    if (p2 == 6 || p2 == 7)
        return fmt::format("{}: {} {}", head, LangText(p2 == 6 ? Text::kMinute : Text::kSecond), LangText(Text::kDay_1245));
    // Months follow the seven earlier codes, so p2 8 shows 01 and p2 19 shows 12.
    return fmt::format("{}: {} {:02d}", head, LangText(Text::kMonth_1246), p2 - 7);
}

void DecodeInterfaceReport(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    if (in.length == 20) {
        switch (p1) {
        case 113:
            return out.Assign(fmt::format("{}: {} {}", LangText(Text::kData_1198), LangText(Text::kStep), p2));
        case 127:
        case 128:
        case 253:
            return out.Assign(StateText(Text::kData_1198, p2));
        case 252:
            return out.Assign(fmt::format("{}: {} {:02d}", LangText(Text::kAnswer_1200), LangText(Text::kYear), p2));
        default:
            out.Clear();
            return out.AppendFormat("CMD 126 14 bytes  {:3d} {:3d}", p1, p2);
        }
    }
    // In the short form a first byte outside the two pairs writes nothing, so the buffer keeps its
    // content instead of getting the raw line below.
    if (in.length == 8) {
        if (p1 == 240 || p1 == 241)
            out.Assign(fmt::format("{}: {} {}", LangText(Text::kProgramming), LangText(Text::kStep), p2));
        else if (p1 == 254 || p1 == 255)
            out.Assign(StateText(Text::kProgramming, p2));
        return;
    }
    out.Clear();
    out.AppendFormat("CMD 126 {} bytes  {:3d}", in.DataCount(), p1);
}

// Shows the step byte and the serial only: the 20-byte form carries the module password
// behind the serial, and no text may show it.
void DecodeProgrammingMode(const CommandInput& in, TextBuffer& out)
{
    if (in.length == 12)
        out.Assign(FormatLangText(Text::kData_1248, in.P(1), in.P(2), in.P(3), in.P(4), in.P(5)));
    else if (in.length == 20)
        out.Assign(FormatLangText(Text::kData_1249, in.P(1)));
}

}  // namespace

// Any code other than 0x7E is read as the programming-mode telegram, so the caller must pass only
// these two codes here.
void DecodeInterfaceText(const CommandInput& in, TextBuffer& out)
{
    if (in.Code() == 0x7E)
        DecodeInterfaceReport(in, out);
    else
        DecodeProgrammingMode(in, out);
}
