// keypatterntexts.cpp — texts of the commands that carry an eight-key pattern of two masks.
#include <string>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/keytextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// "0" for a key in both masks, "1" for a key in one of them, "-" for neither.
std::string EitherMaskPattern(int first, int second)
{
    std::string symbols;
    for (int i = 0; i < 8; ++i) {
        const int count = (first >> i & 1) + (second >> i & 1);
        symbols += count == 2 ? '0' : count == 1 ? '1' : '-';
    }
    return GroupedEight(symbols);
}

}  // namespace

void DecodeKeyPatternText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    switch (in.Code()) {
    case 0x0C:
        return out.Assign(LangText(Text::kPress) + KeyPattern(p1, p2));
    case 0x0D:
        return out.Assign(LangText(Text::kRelease) + KeyPattern(p1, p2));
    case 0x11:
        return out.Assign(LangText(Text::kHold) + KeyPattern(p1, p2));
    case 0x13:
        return out.Assign(LangText(Text::kRelay) + ": " + KeyPattern(p1, p2));
    case 0x15:
        return out.Assign(LangText(Text::kBits) + EitherMaskPattern(p1, p2));
    default:   // 0x19
        return out.Assign(LangText(Text::kDoubleClick) + KeyPattern(p1, p2));
    }
}
