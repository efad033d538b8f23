// sensorsourcenames.cpp — display names of value sources (sensors, meters, radio values, variables).
#include <cstdint>

#include <fmt/format.h>

#include "common/langformat.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/nametables.h"

namespace {

enum class SourceForm : std::uint8_t {
    TextRange,     // language text textNo + (code - firstCode)
    Fixed,         // the prefix alone
    Framed,        // prefix, language text textNo, suffix
    FramedNumber,  // prefix, language text textNo, a blank, code - offset
    TextFormat,    // language text textNo as a format of code - offset
    ByPresence,    // the name of a device the module carries (kPresenceNames), a blank, text textNo
};

struct SourceRow {
    int firstCode;
    int lastCode;
    SourceForm form;
    int textNo = 0;
    std::string_view prefix = {};
    std::string_view suffix = {};
    int offset = 0;
};

using enum SourceForm;

constexpr SourceRow kSources[] = {
    {0, 4, TextRange, 572},
    {13, 13, Framed, 336, "WK6/8/12 "},
    {16, 18, TextRange, 577},
    {24, 25, TextRange, 580},
    {32, 33, TextRange, 582},
    {39, 39, TextRange, 584},
    {50, 55, TextRange, 585},
    {56, 59, FramedNumber, 337, "DMX ", {}, 55},
    {66, 66, Framed, 336, "WK6C "},
    {67, 67, Framed, 336, "WK6C(2) "},
    {68, 68, Framed, 336, "WJ6C "},
    {69, 69, Framed, 336, "WJ6C(2) "},
    {88, 91, ByPresence, 338},
    {92, 92, Framed, 339, "ZVJ "},
    {96, 96, Framed, 337, "QJ2 ", " 1"},
    {97, 97, Framed, 337, "QJ2 ", " 2"},
    {98, 98, Framed, 337, "QJ2(2) ", " 1"},
    {99, 99, Framed, 337, "QJ2(2) ", " 2"},
    {104, 110, TextRange, 591},
    {112, 112, Framed, 336, "KX/KXQ "},
    {113, 113, Framed, 336, "KXK "},
    {114, 114, Framed, 336, "KXK(2) "},
    {115, 115, Framed, 336, "KX(4) "},
    {116, 119, ByPresence, 336},
    {120, 120, Framed, 338, "CVQ "},
    {121, 121, TextRange, 598},
    {122, 122, Fixed, 0, "CO2"},
    {128, 131, TextFormat, 599, {}, {}, 127},
    {132, 143, TextFormat, 600, {}, {}, 131},
    {144, 144, ByPresence, 601},
    {145, 145, ByPresence, 602},
    {146, 146, ByPresence, 601},
    {147, 147, ByPresence, 602},
    {148, 148, ByPresence, 601},
    {149, 149, ByPresence, 602},
    {150, 150, ByPresence, 601},
    {151, 151, ByPresence, 602},
    {152, 152, ByPresence, 336},
    {153, 153, Framed, 336, "DQ4 "},
    {160, 160, Framed, 603, {}, " 1"},
    {161, 161, Framed, 604, {}, " 1"},
    {162, 162, Framed, 603, {}, " 2"},
    {163, 163, Framed, 604, {}, " 2"},
    {164, 164, Framed, 603, {}, " 3"},
    {165, 165, Framed, 604, {}, " 3"},
    {166, 166, Framed, 603, {}, " 4"},
    {167, 167, Framed, 604, {}, " 4"},
    {224, 224, Framed, 336, "EnOcean ", " 1"},
    {225, 225, Framed, 336, "EnOcean ", " 2"},
    {226, 226, Framed, 338, "EnOcean ", " 1"},
    {227, 227, Framed, 338, "EnOcean ", " 2"},
    {228, 228, Framed, 572, "EnOcean ", " 1"},
    {229, 229, Framed, 572, "EnOcean ", " 2"},
    {230, 230, Fixed, 0, "EnOcean CO2"},
    {231, 231, Framed, 601, "EnOcean "},
    {232, 232, Framed, 336, "EnOcean "},
    {233, 233, TextRange, 605},
    {255, 255, Fixed, 0, ""},
};
static_assert(RangesAreSorted(kSources));

// Which device names a source: the first of the two device types the module carries, else the fallback.
struct PresenceRow {
    std::uint8_t code;
    std::uint8_t first;
    std::uint8_t second;
    std::string_view fallback;
};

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

constexpr bool EveryPresenceSourceHasDevices()
{
    for (const SourceRow& row : kSources) {
        for (int code = row.firstCode; row.form == ByPresence && code <= row.lastCode; ++code) {
            if (!FindCode(kPresenceNames, code))
                return false;
        }
    }
    return true;
}
static_assert(EveryPresenceSourceHasDevices());

}  // namespace

std::string GetSensorSourceName(int segment, int module, int code)
{
    const int byte = code & 0xFF;
    const SourceRow* row = FindCodeRange<SourceRow>(kSources, byte);
    if (!row)
        return fmt::format("Unknown (0x{:02X})", byte);
    switch (row->form) {
    case TextRange:
        return LangText(row->textNo + byte - row->firstCode);
    case Fixed:
        return std::string(row->prefix);
    case Framed:
        return fmt::format("{}{}{}", row->prefix, LangText(row->textNo), row->suffix);
    case FramedNumber:
        return fmt::format("{}{} {}", row->prefix, LangText(row->textNo), byte - row->offset);
    case TextFormat:
        return FormatLangText(row->textNo, byte - row->offset);
    case ByPresence: {
        const PresenceRow* device = FindCode(kPresenceNames, byte);
        return fmt::format("{} {}",
                           GetPeripheryNameIfPresent(segment, module, device->fallback, device->first, device->second),
                           LangText(row->textNo));
    }
    }
    return {};
}
