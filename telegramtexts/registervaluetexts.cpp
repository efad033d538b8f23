// registervaluetexts.cpp — texts of the register values: four registers of four values each.
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"

void DecodeRegisterValueText(const CommandInput& in, TextBuffer& out)
{
    const int k = in.Code() - 0x30;
    if (k == 0 && !in.groupTarget) {
        // Data byte 5 even in short frames: the monitor's telegram area always holds it.
        const int p5 = in.P(5);
        return out.Assign(FormatLangText(Text::kSlotPage, (p5 & 7) + 1, p5 >> 6));
    }
    const int value = in.P(1) * 256 + in.P(2);
    const std::string valueText = value == 0xFFFF ? std::string("---") : std::to_string(value);
    out.Assign(FormatLangText(Text::kPanelKey_1095, k / 4 + 1, k % 4 + 1, valueText));
}
