// keyeventtexts.cpp — texts of key events: which key of which table did what.
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

// Splits the second data byte into a high nibble and a three-bit key number, and the low two bits
// of the first into the action. High nibbles 5 and 6 are panel keys, the others are table keys
// named by letter and digit.
void DecodeKeyEventText(const CommandInput& in, TextBuffer& out)
{
    const int action = in.P(1) & 3;
    const int high = in.P(2) >> 4;
    const int key = in.P(2) & 7;
    std::string text;
    if (high == 5 || high == 6) {
        // High 5 with key 6 gives j = 6, shown as 2 and 3.
        const int j = high * 8 + key - 40;
        text = FormatLangText(Text::kPanelKey_1130, j / 4 + 1, j % 4 + 1);
        if (action == 0)
            text += "(?\?\?)";
        else if (action < 3)
            text += LangText(action == 1 ? Text::kPressed_1131 : Text::kReleased_1132);
    } else {
        // High 2 with key 4 gives the character codes of C and 5.
        text = FormatLangText(Text::kKey_1134, 'A' + high, '1' + key);
        if (action < 3)
            text += LangText(Text::kTableActions[action]);
    }
    out.Assign(text);
}
