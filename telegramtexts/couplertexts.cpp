// couplertexts.cpp — texts of the segment and coupler commands, and of the empty command.
#include "common/langformat.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"

namespace {

constexpr int kLinkCheck = 0x55;   // both check bytes of a healthy coupler answer

void DecodeCouplerState(const CommandInput& in, TextBuffer& out)
{
    const int p2 = in.P(2);
    if (in.length != 8)
        return out.Assign(PrefixedText(kExtendedFormPrefix, 679));
    switch (p2) {
    case 252:
        return out.Assign(PrefixedText(kShortFormPrefix, 679));
    case 253:
        return out.Assign(FormatLangText(680));
    case 254:
        return out.Assign(FormatLangText(681));
    case 255:
        return out.Assign(FormatLangText(685));
    default:
        return out.Assign(FormatLangText(686, p2));
    }
}

}  // namespace

void DecodeCouplerText(const CommandInput& in, TextBuffer& out)
{
    const bool fromModule = in.context->SourceIsModule();
    const bool longFrame = in.length == 20;
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (p1) {
    case 1:
        if (!fromModule && p2 >= 1 && p2 <= 4)
            return out.Assign(LangText(673 + p2));
        return out.Assign(LangText(673));
    case 2:
        return out.Assign(LangText(fromModule ? 673 : 678));
    case 3:
        return DecodeCouplerState(in, out);
    case 4:
        return out.Assign(longFrame ? FormatLangText(682) : FormatLangText(687));
    case 127:
        if (longFrame)
            out.Assign(FormatLangText(688));
        return;
    case 255:
        if (longFrame)
            out.Assign(FormatLangText(684));
        return;
    default:
        break;
    }
    if (longFrame) {
        if (p1 == 0xFC)
            out.Assign(PrefixedText(kLongFormPrefix, 679));
        else if (p1 == 8)
            out.Assign(in.P(6) == kLinkCheck && in.P(11) == kLinkCheck ? LangText(673) : FormatLangText(683));
    } else if (in.length == 8 && p2 == 0xFF) {
        out.Assign(LangText(673));
    }
}

void DecodeEmptyCommandText(const CommandInput&, TextBuffer& out)
{
    out.Assign(LangText(672));
}
