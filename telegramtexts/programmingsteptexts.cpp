// programmingsteptexts.cpp — texts of three programming step codes (0x79, 0x7A, 0x7B) in their frame forms.
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Describes the three programming step codes, each with a decoder of its own chosen by the command
// code. The decoders first look at the frame length, because the same parameter bytes mean
// different things in different frames, and then at the parameters. Combinations without a wording
// of their own mostly fall back to a plain line with the command number and the values.
void DecodeCheck(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    if (in.length == 8 && p1 == 0xAA && p2 == 0x55)
        return out.Assign(LangText(Text::kTestPattern));
    out.Clear();
    out.AppendFormat("CMD 121 {} bytes  {:3d} {:3d}", in.DataCount(), p1, p2);
}

void DecodePortStep(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (in.length) {
    case 6:
        out.Clear();
        return out.AppendFormat("CMD 122 {} bytes  {:3d}", 0, p1);
    case 12:
        return out.Assign(LangText(Text::kMemoryCleared));
    case 20:
        // Only 0 and 1 index the fault texts; larger values go on to the panel key text, with the
        // prefix changing at 64.
        if (p1 <= 1)
            return out.Assign(PrefixedText(Text::kData_1198, Text::kProgrammingFaults[p1]));
        return out.Assign(PrefixedText(p1 >= 64 ? Text::kData_1198 : Text::kAnswer_1200, Text::kPanelKey));
    default:
        break;
    }
    // Reached by lengths other than 6, 12 and 20.
    if (p1 <= 1)
        return out.Assign(PrefixedText(Text::kProgramming, Text::kProgrammingFaults[p1]));
    out.Clear();
    // Above 245 the letter is 320 - p1: p1 254 with p2 0x83 prints B3.2, the low seven bits giving
    // the 3 and the top bit the 2.
    if (p1 <= 245)
        return out.AppendFormat("CMD 122 2 bytes  {:3d}", p1);
    // 246..255 name the ports J down to A.
    out.AppendFormat("{}: {} {}{}.{}", LangText(Text::kProgramming), LangText(Text::kPanelKey), static_cast<char>(320 - p1),
                     p2 & 0x7F, (p2 & 0x80) ? 2 : 1);
}

void DecodeStateStep(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (in.length) {
    // Only this length goes on to the switch over p1 below.
    case 8:
        break;
    case 12:
        out.Clear();
        return out.AppendFormat("CMD 123 6 bytes  {:3d}", p1);
    case 20:
        return out.Assign(PrefixedText(Text::kData_1198, Text::kModuleSettings_1238));
    default:
        // Other lengths leave the buffer as the caller passed it.
        return;
    }
    switch (p1) {
    case 251:
        return out.Assign(FormatLangText(Text::kCode_1241, p2));
    case 253:
        return out.Assign(LangText(Text::kCodesCleared));
    case 254:
        return out.Assign(FormatLangText(Text::kCode, p2));
    case 255:
        return out.Assign(PrefixedText(Text::kProgramming, Text::kModuleSettings_1238));
    default:
        out.Clear();
        return out.AppendFormat("CMD 123 2 bytes  {:3d}", p1);
    }
}

}  // namespace

void DecodeProgrammingStepText(const CommandInput& in, TextBuffer& out)
{
    switch (in.Code()) {
    case 0x79:
        return DecodeCheck(in, out);
    case 0x7A:
        return DecodePortStep(in, out);
    default:   // 0x7B
        return DecodeStateStep(in, out);
    }
}
