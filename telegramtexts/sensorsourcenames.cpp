// sensorsourcenames.cpp — display names of value sources (sensors, meters, radio values, variables).
#include <cstdint>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Turns a source code into a display name. SourceName finds the row whose code range holds the
// code, and the row's form says how the name is put together from language texts, fixed parts and
// a number. By-presence sources take a second lookup in kPresenceNames and are named after a
// device of the module. The two public functions differ in whether the caller names a device type;
// compile-time checks keep the two tables in order and in step with each other.
enum class SourceForm : std::uint8_t {
    TextRange,     // language text textNo + (code - firstCode)
    Fixed,         // the prefix alone
    Framed,        // prefix, language text textNo, suffix
    FramedNumber,  // prefix, language text textNo, a blank, code - offset
    TextFormat,    // language text textNo as a format of code - offset
    ByPresence,    // the name of a device the module carries (kPresenceNames), a blank, text textNo
};

// One row covers firstCode to lastCode, both included. The form decides which of the other fields
// count; those it doesn't use keep their defaults.
struct SourceRow {
    int firstCode;
    int lastCode;
    SourceForm form;
    int textNo = 0;
    std::string_view prefix = {};
    std::string_view suffix = {};
    // Subtracted from the code to get the number shown: 55 turns the codes 56 to 59 into 1 to 4.
    int offset = 0;
};

using enum SourceForm;

// Ranges must ascend, which the assertion below checks. Codes between the ranges, such as 5, are
// legal input and get the unknown-code text.
constexpr SourceRow kSources[] = {
    {0, 4, TextRange, Text::kRadio},
    {13, 13, Framed, Text::kKeyPanel, "WK6/8/12 "},
    {16, 18, TextRange, Text::kInsideTemperature_577},
    {24, 25, TextRange, Text::kFlowTemperature},
    {32, 33, TextRange, Text::kBrightness_582},
    {39, 39, TextRange, Text::kRain},
    {50, 55, TextRange, Text::kBrightnessEast},
    {56, 59, FramedNumber, 337, "DMX ", {}, 55},
    {66, 66, Framed, Text::kKeyPanel, "WK6C "},
    {67, 67, Framed, Text::kKeyPanel, "WK6C(2) "},
    {68, 68, Framed, Text::kKeyPanel, "WJ6C "},
    {69, 69, Framed, Text::kKeyPanel, "WJ6C(2) "},
    {88, 91, ByPresence, Text::kSensor},
    {92, 92, Framed, Text::kTimeSwitch, "ZVJ "},
    {96, 96, Framed, Text::kChannel, "QJ2 ", " 1"},
    {97, 97, Framed, Text::kChannel, "QJ2 ", " 2"},
    {98, 98, Framed, Text::kChannel, "QJ2(2) ", " 1"},
    {99, 99, Framed, Text::kChannel, "QJ2(2) ", " 2"},
    {104, 110, TextRange, Text::kCarbonDioxide},
    {112, 112, Framed, Text::kKeyPanel, "KX/KXQ "},
    {113, 113, Framed, Text::kKeyPanel, "KXK "},
    {114, 114, Framed, Text::kKeyPanel, "KXK(2) "},
    {115, 115, Framed, Text::kKeyPanel, "KX(4) "},
    {116, 119, ByPresence, Text::kKeyPanel},
    {120, 120, Framed, Text::kSensor, "CVQ "},
    {121, 121, TextRange, Text::kFrequency},
    {122, 122, Fixed, 0, "CO2"},
    {128, 131, TextFormat, 599, {}, {}, 127},
    {132, 143, TextFormat, 600, {}, {}, 131},
    {144, 144, ByPresence, Text::kHeating},
    {145, 145, ByPresence, Text::kOptions},
    {146, 146, ByPresence, Text::kHeating},
    {147, 147, ByPresence, Text::kOptions},
    {148, 148, ByPresence, Text::kHeating},
    {149, 149, ByPresence, Text::kOptions},
    {150, 150, ByPresence, Text::kHeating},
    {151, 151, ByPresence, Text::kOptions},
    {152, 152, ByPresence, Text::kKeyPanel},
    {153, 153, Framed, Text::kKeyPanel, "DQ4 "},
    {160, 160, Framed, 603, {}, " 1"},
    {161, 161, Framed, 604, {}, " 1"},
    {162, 162, Framed, 603, {}, " 2"},
    {163, 163, Framed, 604, {}, " 2"},
    {164, 164, Framed, 603, {}, " 3"},
    {165, 165, Framed, 604, {}, " 3"},
    {166, 166, Framed, 603, {}, " 4"},
    {167, 167, Framed, 604, {}, " 4"},
    {224, 224, Framed, Text::kKeyPanel, "EnOcean ", " 1"},
    {225, 225, Framed, Text::kKeyPanel, "EnOcean ", " 2"},
    {226, 226, Framed, Text::kSensor, "EnOcean ", " 1"},
    {227, 227, Framed, Text::kSensor, "EnOcean ", " 2"},
    {228, 228, Framed, Text::kRadio, "EnOcean ", " 1"},
    {229, 229, Framed, Text::kRadio, "EnOcean ", " 2"},
    {230, 230, Fixed, 0, "EnOcean CO2"},
    {231, 231, Framed, Text::kHeating, "EnOcean "},
    {232, 232, Framed, Text::kKeyPanel, "EnOcean "},
    {233, 233, TextRange, Text::kClock_605},
    {255, 255, Fixed, 0, ""},
};
static_assert(RangesAreSorted(kSources));

// Which device names a source: the first of the two device types the module carries, else the fallback.
struct PresenceRow {
    std::uint8_t code;
    // Device types, not source codes, although second often equals the code.
    std::uint8_t first;
    std::uint8_t second;
    std::string_view fallback;
};

// Neighbouring codes can share a device pair: 144 and 145 both look for 123 or 144 and differ just
// in the text that follows the device name.
constexpr PresenceRow kPresenceNames[] = {
    {88, 123, 88, "W-/HZV/WGC"},       {89, 124, 89, "W-/HZV/WGC(2)"},
    {90, 125, 90, "WZV/WGC(3)"},       {91, 126, 91, "WZV/WGC(4)"},
    {116, 123, 116, "W-/HZV/WXK"},     {117, 124, 117, "W-/HZV/WXK(2)"},
    {118, 125, 118, "WZV/WXK(3)"},     {119, 126, 119, "WZV/WXK(4)"},
    {144, 123, 144, "W-/HZV/NSV"},     {145, 123, 144, "W-/HZV/NSV"},
    {146, 124, 146, "W-/HZV/NSV(2)"},  {147, 124, 146, "W-/HZV/NSV(2)"},
    {148, 125, 148, "NSV(3)"},         {149, 125, 148, "NSV(3)"},
    {150, 126, 150, "NSV(4)"},         {151, 126, 150, "NSV(4)"},
    {152, 64, 76, "WK4B/WK10B"},
};
static_assert(std::ranges::is_sorted(kPresenceNames, {}, &PresenceRow::code));

// Walks the codes of the by-presence rows and fails on the first one without a device row. A new
// by-presence range therefore needs its rows in kPresenceNames, or the build stops.
constexpr bool EveryPresenceSourceHasDevices()
{
    for (const SourceRow& row : kSources) {
        // The form is part of the loop condition, so rows of other forms are skipped without a
        // pass.
        for (int code = row.firstCode; row.form == ByPresence && code <= row.lastCode; ++code) {
            if (!FindCode(kPresenceNames, code))
                return false;
        }
    }
    return true;
}
static_assert(EveryPresenceSourceHasDevices());

// The name of a by-presence source: after deviceType when it is one of the row's two devices,
// else after the first of them the module carries.
std::string PresenceSourceName(int segment, int module, int code, int deviceType, int textNo)
{
    // No null check is needed: SourceName comes here with codes of by-presence rows alone, and the
    // assertion above proves a device row for each of them.
    const PresenceRow* device = FindCode(kPresenceNames, code);
    // A device type that doesn't belong to this source is ignored and the module's devices decide.
    // For code 88, type 123 or 88 names the source directly; type 124 doesn't.
    const bool named = deviceType != 0 && (deviceType == device->first || deviceType == device->second);
    const std::string name = named ? GetPeripheryName(deviceType, 0)
                                   : GetPeripheryNameIfPresent(segment, module, device->fallback, device->first, device->second);
    return fmt::format("{} {}", name, LangText(textNo));
}

// deviceType 0: no device of the module is the one asked about.
std::string SourceName(int segment, int module, int code, int deviceType)
{
    // Only the low byte is the code, so a caller may pass a wider value.
    const int byte = code & 0xFF;
    const SourceRow* row = FindCodeRange<SourceRow>(kSources, byte);
    if (!row)
        return FormatLangText(Text::kUnknownCode, byte);
    switch (row->form) {
    case TextRange:
        // Needs consecutive text numbers: code 17 in the range from 16 takes the text after
        // kInsideTemperature_577. Renumbering the texts would shift the names.
        return LangText(row->textNo + byte - row->firstCode);
    case Fixed:
        return std::string(row->prefix);
    case Framed:
        return fmt::format("{}{}{}", row->prefix, LangText(row->textNo), row->suffix);
    case FramedNumber:
        // Code 57 gives "DMX ", the text, a blank and 2.
        return fmt::format("{}{} {}", row->prefix, LangText(row->textNo), byte - row->offset);
    case TextFormat:
        // Here the language text itself holds the place for the number: code 143 passes 143 - 131
        // = 12.
        return FormatLangText(row->textNo, byte - row->offset);
    case ByPresence:
        return PresenceSourceName(segment, module, byte, deviceType, row->textNo);
    }
    // Each form returns above; this keeps the function defined for a value outside the
    // enumeration.
    return {};
}

}  // namespace

std::string GetSensorSourceName(int segment, int module, int code)
{
    return SourceName(segment, module, code, 0);
}

std::string GetDeviceSourceName(int segment, int module, int code, int deviceType)
{
    // The type is cut to its low byte like the code. A result of 0 acts as in GetSensorSourceName.
    return SourceName(segment, module, code, deviceType & 0xFF);
}
