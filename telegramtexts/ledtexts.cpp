// ledtexts.cpp — texts of the LED commands: single LEDs, LED timers, LED modes and the twelve LED states.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// LEDs of the module and of the key panels on its ports, by their number byte.
struct LedRange {
    int firstCode;
    int lastCode;
    std::string_view name;
    // When false, the name stands alone in the text and offset is not used.
    bool numbered;
    int offset;   // number = code - offset
};
// Rows must be sorted by code and must not overlap. The "ext. LED" rows fill the gaps between the
// named panels and share offset 64, so code 72 is number 8 and code 97 is number 33. Codes 0, 13
// to 64 and above 127 have no row.
constexpr LedRange kLeds[] = {
    {1, 12, "LED", true, 0},
    {65, 70, "WK10B LED", true, 64},
    {71, 71, "WK4B/WK10B corona", false, 0},
    {72, 73, "ext. LED", true, 64},
    {74, 79, "WK3C LED", true, 73},
    {80, 80, "WK3C corona", false, 0},
    {81, 93, "ext. LED", true, 64},
    {94, 95, "WK2 LED", true, 93},
    {96, 96, "WK2 corona", false, 0},
    {97, 98, "ext. LED", true, 64},
    {99, 100, "WK2(2nd) LED", true, 98},
    {101, 101, "WK2(2) cor./DK4", true, 100},
    {102, 104, "DK4", true, 100},
    {105, 105, "DK4 corona", false, 0},
    {106, 109, "DK4(2)", true, 105},
    {110, 110, "DK4(2) corona", false, 0},
    {111, 127, "ext. LED", true, 64},
};
static_assert(RangesAreSorted(kLeds));

std::string SingleLedText(int p1, int p2)
{
    // Indexed by p1 without a check here; DecodeLedText calls this only for p1 up to 3.
    static constexpr int kModes[] = {Text::kNormal, Text::kSwitch, Text::kInverted, Text::kPushButton_1012};
    const std::string mode = LangText(kModes[p1]);
    const LedRange* row = FindCodeRange<LedRange>(kLeds, p2);
    if (!row)
        return fmt::format(" {}", mode);   // an unknown LED: empty name
    if (!row->numbered)
        return fmt::format("{} {}", row->name, mode);
    return fmt::format("{} {}: {}", row->name, p2 - row->offset, mode);
}

// None for a sub-case without a text.
std::optional<std::string> SingleCommandText(int p1, int p2, int length)
{
    switch (p1) {
    case 16:
    case 18:
        if (p2 == 0)
            return LangText(Text::kOff_1028);
        if (p2 == 0xF0)
            return LangText(Text::kHalf);
        if (p2 == 0xFF)
            return LangText(Text::kFull);
        // No text here means that DecodeLedText leaves the buffer untouched.
        return std::nullopt;
    case 32:
        if (length != 8)
            return std::nullopt;
        switch (p2) {
        case 0:
            return FormatLangText(Text::kBrightness_1031, 25, 0, 25);
        case 15:
            return FormatLangText(Text::kColour_1032, 50, 33, 50);
        case 82:
            return FormatLangText(Text::kBrightness_1031, 75, 66, 75);
        case 95:
            return FormatLangText(Text::kColour_1032, 100, 100, 100);
        default:
            return FormatLangText(Text::kRed, p2);
        }
    case 36:
        return FormatLangText(Text::kBlue, p2);
    case 37:
        return FormatLangText(Text::kGreen, p2);
    case 38:
        return FormatLangText(Text::kWhite, p2);
    case 112:
        // Only the low nibble counts: 0 to 8 pick a symbol text, 9 to 15 are shown as plain
        // numbers.
        if ((p2 & 0x0F) <= 8)
            return LangText(Text::kWeather) + LangText(Text::kWeatherSymbols[p2 & 0x0F]);
        return LangText(Text::kWeather) + std::to_string(p2 & 0x0F);
    default:
        return std::nullopt;
    }
}

// The value an LED timer follows. Newer firmware numbers the variables differently.
std::string TimerSourceName(int v, bool newFirmware)
{
    const int form = newFirmware ? 1 : 0;
    // Used only for codes 40 to 47 of newer firmware: 43 gives a = 2 and b = 2, 47 gives a = 2 and
    // b = 4.
    const int a = (v - 40) % 2 + 1;
    const int b = (v - 40) / 2 + 1;
    if (v >= 16 && v <= 18)
        return GetVariableName(v - 16, form);
    if (v >= 19 && v <= 27)
        return GetVariableName(v - 9, form);
    if (v == 32 || v == 33)
        return GetVariableName(v - 29, form);
    if ((v == 38 || v == 39) && !newFirmware)
        return GetVariableName(v - 33, 0);
    // This test must stay ahead of the next one, because 40 to 42 mean keys on newer firmware and
    // variables on older. On older firmware 43 to 47 match neither and end as the plain value
    // text.
    if (v >= 40 && v <= 47 && newFirmware)
        return FormatLangText(Text::kKeyOfTable, a, b);
    if (v >= 40 && v <= 42)
        return GetVariableName(v - 33, 0);
    if (v >= 48 && v <= 51)
        return FormatLangText(Text::kVariable_352, v - 47);
    return LangText(Text::kValue);
}

std::string LedTimerText(int p1, int p2, bool newFirmware)
{
    const int n = p1 & 0x3F;
    // Tenths of a second up to 15, then half-second steps: 15 is 1.5 s, 16 is 2.0 s and 63 is 25.5
    // s. Only n = 0 gives exactly zero, so the comparison with 0 below is exact.
    const double seconds = n <= 15 ? n / 10.0 : (n - 12) * 0.5;
    const std::string name = TimerSourceName(p2 & 0x3F, newFirmware);
    std::string text = FormatLangText(seconds == 0 ? Text::kNow : Text::kInS, name, seconds);
    // The two top bits are flags beside the six-bit source number, and both texts can appear
    // together.
    if (p2 & 0x80)
        text += ' ' + LangText(Text::kNow_1050);
    if (p2 & 0x40)
        text += ' ' + LangText(Text::kLater);
    return text;
}

std::string LedModeText(int p1, int p2)
{
    static constexpr char kLetters[] = {'S', 'D', 'T', 'C', 'O'};
    // One entry for each value of the four bits 2 to 5 of p2, so the index cannot leave the table.
    // A p2 of 0x1C gives index 7 and 50 per cent.
    static constexpr int kPercents[] = {0, 10, 13, 20, 30, 40, 40, 50, 60, 60, 70, 80, 80, 90, 93, 100};
    std::string letters;
    // Bits 0 to 4 of p1 switch the letters; 0xC5 gives "S - T - -".
    for (int i = 0; i < 5; ++i) {
        letters += (p1 >> i & 1) ? kLetters[i] : '-';
        letters += ' ';
    }
    return FormatLangText(Text::kAtPerCent, letters, kPercents[p2 >> 2 & 0x0F]);
}

}  // namespace

// The first byte selects the form: 0 to 3 a single LED, 4 to 0x70 a single command, 0x80 to 0xBF a
// timer, 0xC0 to 0xFF a mode. 0x71 to 0x7F have no text. Only the timer form reads in.context,
// which must then be set.
void DecodeLedText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    std::optional<std::string> text;
    if (p1 <= 3)
        text = SingleLedText(p1, p2);
    else if (p1 < 0x71)
        text = SingleCommandText(p1, p2, in.length);
    else if (p1 >> 6 == 2)
        text = LedTimerText(p1, p2, in.context->targetNewFirmware);
    else if (p1 >> 6 == 3)
        text = LedModeText(p1, p2);
    if (text)
        out.Assign(*text);
}

void DecodeLedStatesText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    // The low nibble of p1 holds LEDs 9 to 12 and p2 holds LEDs 1 to 8. LEDs 10, 11 and 12 are
    // shown by their last digit, so p1 0x32 with p2 0x01 gives "1--------0--" and mode 3.
    const int states = (p1 & 0x0F) << 8 | in.P(2);
    std::string leds;
    for (int i = 0; i < 12; ++i)
        leds += (states >> i & 1) ? static_cast<char>('0' + (i + 1) % 10) : '-';
    // A high nibble of 15 carries no mode and shows dashes instead.
    out.Assign(fmt::format("LED: {} {}", leds, p1 < 240 ? FormatLangText(Text::kLedMode, p1 >> 4) : std::string("-----")));
}
