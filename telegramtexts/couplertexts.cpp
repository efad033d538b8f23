// couplertexts.cpp — texts of the segment and coupler commands, and of the empty command.
#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Chooses the text of a coupler command from p1, then from the frame length, p2 and whether the
// source is a module. Code 3 has a decoder of its own, and codes without a case go on to checks
// that look at the length first. Combinations that match nothing keep the placeholder.
constexpr int kLinkCheck = 0x55;   // both check bytes of a healthy coupler answer

void DecodeCouplerState(const CommandInput& in, TextBuffer& out)
{
    const int p2 = in.P(2);
    // Only the 8-byte form is told apart by p2; other lengths get the same answer text.
    if (in.length != 8)
        return out.Assign(PrefixedText(Text::kAnswer_1200, Text::kCouplerData));
    switch (p2) {
    case 252:
        return out.Assign(PrefixedText(Text::kProgramming, Text::kCouplerData));
    case 253:
        return out.Assign(LangText(Text::kReadRequest));
    case 254:
        return out.Assign(LangText(Text::kWriteRequest));
    case 255:
        return out.Assign(LangText(Text::kAnswer));
    default:
        return out.Assign(FormatLangText(Text::kBlock, p2));
    }
}

}  // namespace

void DecodeCouplerText(const CommandInput& in, TextBuffer& out)
{
    // Read before any case is chosen, so in.context must be set for every coupler frame.
    const bool fromModule = in.context->SourceIsModule();
    const bool longFrame = in.length == 20;
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (p1) {
    case 1:
        // The range check keeps p2 within the entries 1 to 4 of the text table.
        if (!fromModule && p2 >= 1 && p2 <= 4)
            return out.Assign(LangText(Text::kModuleKeyTexts[p2]));
        return out.Assign(LangText(Text::kModuleKey));
    case 2:
        return out.Assign(LangText(fromModule ? Text::kModuleKey : Text::kExternalKey));
    case 3:
        return DecodeCouplerState(in, out);
    case 4:
        return out.Assign(longFrame ? LangText(Text::kStatusRequest) : LangText(Text::kShortStatus));
    // Codes 127 and 255 return for short frames too, so an 8-byte frame with p1 127 and p2 0xFF
    // keeps the placeholder and does not reach the check at the end.
    case 127:
        if (longFrame)
            out.Assign(LangText(Text::kLongStatus));
        return;
    case 255:
        if (longFrame)
            out.Assign(LangText(Text::kResetRequest));
        return;
    default:
        break;
    }
    if (longFrame) {
        // Only p1 values without a case above get here.
        if (p1 == 0xFC)
            out.Assign(PrefixedText(Text::kData_1198, Text::kCouplerData));
        else if (p1 == 8)
            out.Assign(in.P(6) == kLinkCheck && in.P(11) == kLinkCheck ? LangText(Text::kModuleKey) : LangText(Text::kIdentityRequest));
    } else if (in.length == 8 && p2 == 0xFF) {
        out.Assign(LangText(Text::kModuleKey));
    }
}

void DecodeEmptyCommandText(const CommandInput&, TextBuffer& out)
{
    out.Assign(LangText(Text::kNoCommand));
}
