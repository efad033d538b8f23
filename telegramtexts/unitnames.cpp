// unitnames.cpp — scale units, step values and powers of two as text.
#include <cstdint>

#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns small numeric codes into display text from tables fixed at compile time. Units are found
// by code in rows that pair a symbol with a long name, while step values and powers of two are
// found by position. Unknown codes never fail: units answer "?" and the other two a single space.
struct UnitRow {
    std::uint8_t code;
    std::string_view symbol;
    NameRef longName;
};

constexpr UnitRow kUnits[] = {
    {0, " ", UiText(Text::kNoUnit)},
    {1, "°C", Literal("°C  Celsius")},
    {5, "lx", Literal("Lux")},
    {6, "%", UiText(Text::kPerCent)},
    {7, "%", UiText(Text::kPerCentRelativeHumidity)},
    {8, "‰", UiText(Text::kPerMille)},
    {9, "m/s", Literal("m/s  Wind")},
    {10, "V", UiText(Text::kVolt)},
    {11, "mA", Literal("mA  Milliampere")},
    {12, "°", UiText(Text::kDegree)},
    {13, "IAQ", UiText(Text::kAirQuality)},
};
// A row added out of code order stops the build; gaps such as 2 to 4 are fine.
static_assert(std::ranges::is_sorted(kUnits, {}, &UnitRow::code));

// Step codes 1..21; code 22 is a language text.
constexpr std::string_view kStepValues[] = {"2",   "3",   "5",    "7",    "10",   "15",   "20",
                                            "30",  "50",  "70",   "100",  "150",  "200",  "300",
                                            "500", "700", "1000", "1500", "2000", "3000", "5000"};

// Code 2 stands for "4" and code 8 for "256", so the text is two to the power of the code.
constexpr int kFirstPower = 2;
constexpr std::string_view kPowersOfTwo[] = {"4", "8", "16", "32", "64", "128", "256"};

}  // namespace

std::string GetUnitSymbol(int unit)
{
    const UnitRow* row = FindCode(kUnits, unit);
    return std::string(row ? row->symbol : "?");
}

std::string GetUnitLongName(int unit)
{
    const UnitRow* row = FindCode(kUnits, unit);
    return row ? row->longName.Text() : "?";
}

std::string GetStepValueText(int code)
{
    if (code >= 1 && code <= static_cast<int>(std::size(kStepValues)))
        return std::string(kStepValues[code - 1]);
    // The language text sits right behind the table, so adding a step value would also move its
    // code.
    if (code == static_cast<int>(std::size(kStepValues)) + 1)
        return LangText(Text::kStepValue);
    return " ";
}

std::string GetPowerOfTwoText(int code)
{
    const int index = code - kFirstPower;
    // Codes 0 and 1 give a negative index, which is why the lower bound is checked too.
    if (index >= 0 && index < static_cast<int>(std::size(kPowersOfTwo)))
        return std::string(kPowersOfTwo[index]);
    return " ";
}
