// channeltexts.cpp — texts of channel codes, channel modes and regulator sources.
#include <array>
#include <cstdint>

#include <fmt/format.h>

#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Channel classes and their texts: the output number, or a language text and a number.
struct ChannelClassRow {
    std::uint8_t code;
    int textNo;
    int fixedNumber;   // 0: the channel's own number (n + numberOffset)
    int numberOffset;
};

constexpr ChannelClassRow kChannelClasses[] = {
    {16, Text::kOutput, 1, 0},
    {32, Text::kOutput, 2, 0},
    {48, Text::kRelay, 0, 1},
    {64, Text::kBinaryInput, 0, 1},
    {80, Text::kLogicSum, 0, 0},
    {112, Text::kOutput, 3, 0},
    {128, Text::kOutput, 4, 0},
};
static_assert(std::ranges::is_sorted(kChannelClasses, {}, &ChannelClassRow::code));

// The class of a channel code outside mode -1: the low channels of the high nibble 0 are outputs.
int ChannelClass(int code)
{
    if (code >= 64)
        return 240;
    const int n = code & 0x0F;
    switch (code >> 4) {
    case 0:
        return n == 1 ? 32 : n == 2 ? 112 : n == 3 ? 128 : 16;
    case 1:
        return 48;
    case 2:
        return 64;
    default:
        return 80;
    }
}

constexpr std::array<int, 4> kTableModes = {Text::kSwitch_1934, Text::kDim_1935, Text::kNotUsed_1937, Text::kSwitchMode};
constexpr std::array<int, 6> kChannelModes = {Text::kNormal, Text::kChannelMode, Text::kInverted,
                                                   Text::kChannelModeInverted, Text::kSwitched, Text::kDimmed};

}  // namespace

std::string GetRegulatorSourceText(int code)
{
    if (code >= 1 && code <= 4)
        return LangText(Text::kRegulatorSourceTexts[code]);
    if (code >= 8 && code <= 15)
        return fmt::format("{} {}", LangText(Text::kRelay), code - 7);
    return {};
}

std::string FormatChannelCodeText(int code, int mode)
{
    if (code == 15)
        return LangText(Text::kChannelCode);
    const int channelClass = mode == -1 ? (code >> 4 & 0x0F) * 16 : ChannelClass(code);
    const ChannelClassRow* row = FindCode(kChannelClasses, channelClass);
    if (!row)
        return {};
    const int number = row->fixedNumber != 0 ? row->fixedNumber : (code & 0x0F) + row->numberOffset;
    return fmt::format("{} {}", LangText(row->textNo), number);
}

std::string GetChannelModeText(int mode, bool table)
{
    const std::span<const int> texts = table ? std::span<const int>(kTableModes) : std::span<const int>(kChannelModes);
    if (mode < 0 || mode >= static_cast<int>(texts.size()))
        return {};
    return LangText(texts[mode]);
}
