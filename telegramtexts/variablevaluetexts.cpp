// variablevaluetexts.cpp — texts of variable values and of the beep commands that share their first code.
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns a telegram into either a beep or display text or a "name: value" line. The first variable
// code means a beep unless the telegram goes to a group. A beep telegram with an unlisted p1
// leaves out untouched.
void DecodeBeepText(int p1, int p2, TextBuffer& out)
{
    if (p1 <= 7)
        out.Assign(FormatLangText(Text::kBeepValues[p1], p2));
    else if (p1 == 253)
        out.Assign(LangText(Text::kDisplayOff));
    else if (p1 == 254)
        out.Assign(FormatLangText(Text::kDisplay, p2));
}

// The value is unsigned, and these four patterns are markers that must not appear as numbers.
std::string VariableValueText(int value)
{
    switch (value) {
    case 0xFFFF:
    case 0x8181:
        return "---";
    case 0x7F7F:
    case 0x7F00:
        return LangText(Text::kValue_1106);
    default:
        return std::to_string(value);
    }
}

}  // namespace

void DecodeVariableValueText(const CommandInput& in, TextBuffer& out)
{
    const int code = in.Code();
    if (code == Command::kVariableValue && !in.groupTarget)
        return DecodeBeepText(in.P(1), in.P(2), out);
    // Codes 0x40..0x42 carry variables 0..2, the following ones 10..18.
    const int number = code <= 0x42 ? code - 0x40 : code - 0x39;
    // Name and value are independent: code 0x43 with bytes 0x01 and 0x2C gives variable 10 and
    // 300.
    out.Assign(fmt::format("{}: {}", GetVariableName(number, -1), VariableValueText(in.P(1) * 256 + in.P(2))));
}
