// commandtextparts.cpp — bit symbols, percentages, ramp seconds and prefixed texts of the command-family texts.
#include "telegramtexts/commandtextparts.h"

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/rampcodes.h"

// Small builders that the command-family texts combine. Bits become one symbol each, lowest bit
// first, so bits 0b101 with count 3 give "1-3", and two helpers spread such symbols out with
// blanks. The others convert a value or join two language texts.
std::string BitDigits(unsigned bits, int count)
{
    std::string symbols;
    for (int i = 0; i < count; ++i)
        symbols += (bits >> i & 1) ? static_cast<char>('1' + i) : '-';
    return symbols;
}

std::string Spaced(std::string_view symbols)
{
    std::string text;
    for (char c : symbols) {
        if (!text.empty())
            text += ' ';
        text += c;
    }
    return text;
}

std::string GroupedEight(std::string_view symbols)
{
    std::string text = Spaced(symbols);
    // Eight symbols make 15 characters here, and index 7 is the blank behind the fourth.
    if (text.size() > 7)
        text.insert(7, 1, ' ');   // behind the fourth symbol and its blank
    return text;
}

double BrightnessPercent(int value, bool fineSteps)
{
    return fineSteps ? value * 0.5 : value * 2.0;
}

double RampSeconds(std::uint8_t code)
{
    return GetRampTimeSeconds(code);
}

std::string PrefixedText(int prefixTextNo, int textNo)
{
    return fmt::format("{}: {}", LangText(prefixTextNo), LangText(textNo));
}
