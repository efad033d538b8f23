// telegramtext.cpp — the telegram-to-text translator: placeholder, dispatch by code, raw fallback.
#include "telegramtexts/telegramtext.h"

#include <algorithm>

#include "protocol/telegram.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandtext.h"

namespace {
// Turns one command into a line of text. DecodeTelegramText finds the family by code and lets it
// write; a code without a family becomes raw numbers unless the placeholder is to stay.
// DecodeCommandRecordText lays a short record into a telegram area and goes the same way.
constexpr std::string_view kPlaceholder = "- ? -";
constexpr std::size_t kCommandByte = 5;
constexpr int kRecordLength = 8;
}  // namespace

void DecodeTelegramText(char* out, std::size_t outSize, std::span<const std::uint8_t> command, int length,
                        bool groupTarget, const DecodeContext& context, bool keepPlaceholder)
{
    if (!out || outSize == 0 || command.empty() || length == 0)
        return;
    TextBuffer text(out, outSize);
    // Must come before the decoder, as some return without writing.
    text.Assign(kPlaceholder);
    const CommandInput in{command, length, groupTarget, &context, keepPlaceholder};
    if (const CommandFamily* family = FindCode(CommandFamilies(), in.Code())) {
        family->decode(in, text);
        return;
    }
    if (!keepPlaceholder) {
        text.Clear();
        text.AppendFormat("{:3d}:{:3d}/{:3d}", in.Code(), in.P(1), in.P(2));
    }
}

void DecodeCommandRecordText(char* out, std::size_t outSize, std::span<const std::uint8_t, 3> record,
                             bool groupTarget, const DecodeContext& context, bool keepPlaceholder)
{
    Telegram area;
    std::ranges::copy(record, area.bytes.begin() + kCommandByte);
    // The span starts at the code but runs to the end of the area, so decoders can read past the
    // three bytes.
    DecodeTelegramText(out, outSize, std::span(area.bytes).subspan(kCommandByte), kRecordLength, groupTarget, context,
                       keepPlaceholder);
}
