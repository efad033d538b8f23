// iportcodes.cpp — packing and checking the four-digit I-Port access codes.
#include "ui/iport/iportcodes.h"

#include <algorithm>

namespace {

constexpr std::size_t kIPortCodeDigits = 4;

bool IsIPortCodeDigit(char c) { return c >= '1' && c <= '4'; }

}  // namespace

bool IsIPortCode(std::string_view text)
{
    // The length test also keeps out the empty text, which all_of alone would accept.
    return text.size() == kIPortCodeDigits && std::ranges::all_of(text, IsIPortCodeDigit) && text != "4444";
}

bool IsAcceptedIPortCodeInput(std::string_view text)
{
    return text.size() < kIPortCodeDigits || IsIPortCode(text);
}

std::uint8_t PackIPortCode(std::string_view text)
{
    if (!IsIPortCode(text))
        return kNoIPortCode;
    unsigned packed = 0;
    // Each step shifts the earlier digits up two bits: "1234" becomes 0, 1, 2, 3, binary 00011011,
    // so 27.
    for (char c : text)
        packed = packed << 2 | static_cast<unsigned>(c - '1');
    return static_cast<std::uint8_t>(packed);
}

std::string IPortCodeText(std::uint8_t code)
{
    if (code == kNoIPortCode)
        return {};
    std::string text;
    // Takes the bit pairs from the top down, so 27 gives "1234" back.
    for (int shift = 6; shift >= 0; shift -= 2)
        text += static_cast<char>('1' + (code >> shift & 3));
    return text;
}
