// storedcommandtext.cpp — stored commands through the telegram texts, in the context of the module that holds them.
#include "database/storedcommandtext.h"

#include <array>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/telegramtext.h"

namespace {

constexpr std::uint8_t kEmptyCode = 0xFF;
constexpr std::size_t kCommandTextSize = 350;   // as long as a bus-monitor line

}  // namespace

bool FormatCommandText(int segment, int module, const KeyCommand& command, std::string& text)
{
    if (command.code == kEmptyCode) {
        text = LangText(Text::kNoCommand);
        return false;
    }
    const std::array<std::uint8_t, 3> record{command.code, command.param1, command.param2};
    const DecodeContext context = GetDecodeContextByAddress(segment, module, segment, module);
    std::array<char, kCommandTextSize> out{};
    DecodeCommandRecordText(out.data(), out.size(), record, false, context, true);
    text = out.data();
    return true;
}
