// broadcastvaluetexts.cpp — texts of the values broadcast to groups, and of the gateway's coupler bytes.
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Formats values sent to a group: codes 0x51 and 0x52 as a named variable, other codes as a
// register value numbered code - 0x4F. Without a group target only the coupler bytes get a text, a
// hex dump as long as the frame's data.
void DecodeBroadcastVariable(const CommandInput& in, TextBuffer& out)
{
    const int raw = in.P(1) * 256 + in.P(2);
    std::string text = GetVariableName(in.Code() == 0x51 ? 3 : 4, -1) + ": ";
    // Tested before the mask below, which would show 0xFFFF as 32767.
    if (raw == 0xFFFF) {
        text += "---";
    } else {
        text += std::to_string(raw & 0x7FFF);
        if (raw >= 0x7FFF)
            text += ' ' + LangText(Text::kNumber_1107);
    }
    out.Assign(text);
}

}  // namespace

void DecodeBroadcastValueText(const CommandInput& in, TextBuffer& out)
{
    const int code = in.Code();
    if (in.groupTarget) {
        if (code == 0x51 || code == 0x52)
            return DecodeBroadcastVariable(in, out);
        // p1 is the high byte and the cast restores the sign: 0xFF, 0x9C gives -100.
        const auto value = static_cast<std::int16_t>(in.P(1) << 8 | in.P(2));
        return out.Assign(FormatLangText(Text::kRegisterValue, code - 0x4F, int{value}));
    }
    if (code != Command::kCouplerBytes)
        return;
    out.Assign("VRTK: VHW");
    for (int i = 1; i <= in.DataCount(); ++i)
        out.AppendFormat(" {:02X}", in.P(i));
}
