// keytextparts.cpp — slot lists, key patterns, table modes and one-byte times of the key texts.
#include "telegramtexts/keytextparts.h"

#include "common/languagetext.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

// Builds the small pieces from which key texts are put together. Masks are read from bit 0
// upwards, so the leftmost symbol belongs to the lowest bit. Table modes take two bits each, and a
// one-byte time is cut at fixed limits into a value and a unit.
std::string SlotList(int bits, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (bits >> i & 1) ? static_cast<char>('1' + i) : '-';
        text += ' ';
    }
    return text;
}

std::string KeyPattern(int mask, int value)
{
    std::string symbols;
    for (int i = 0; i < 8; ++i) {
        const bool inMask = mask >> i & 1;
        const bool inValue = value >> i & 1;
        symbols += inMask ? (inValue ? '0' : '1') : (inValue ? 'I' : '-');
    }
    return GroupedEight(symbols);
}

std::string TableModes(int modes, int tables)
{
    std::string text;
    for (int i = 0; i < tables; ++i) {
        // With modes 0x24 and four tables, B gets mode 1 and C mode 2; A and D are left out.
        const int mode = modes >> (2 * i) & 3;
        if (mode != 0)
            text += std::string(" ") + static_cast<char>('A' + i) + '=' + LangText(Text::kTableModeTexts[mode]);
    }
    return text;
}

// Each range subtracts the end of the one before: 61 is 1 m, 151 is 1 h, 201 is 1 d.
KeyTime KeyTimeOf(int code)
{
    if (code <= 60)
        return {code, 's'};
    if (code <= 150)
        return {code - 60, 'm'};
    if (code <= 200)
        return {code - 150, 'h'};
    return {code - 200, 'd'};
}
