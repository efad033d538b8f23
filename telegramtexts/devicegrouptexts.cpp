// devicegrouptexts.cpp — texts of dynamic groups and of the device texts a module reports.
#include <algorithm>
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

struct PlainText {
    std::uint8_t code;
    int textNo;
    int number;   // the text's argument; 0: the text has none
};
constexpr PlainText kPlainTexts[] = {
    {2, Text::kOwnSensor, 0},  {3, Text::kExternalSensor, 0},  {8, Text::kInput_1113, 1},  {9, Text::kInput_1113, 2},  {10, Text::kOutput_1114, 1}, {11, Text::kOutput_1114, 2},
    {12, Text::kCounter, 1}, {13, Text::kMeter, 1}, {14, Text::kClock_1117, 0}, {15, Text::kCounter, 2}, {16, Text::kMeter, 2}, {253, Text::kNoDevice, 0},
};
static_assert(std::ranges::is_sorted(kPlainTexts, {}, &PlainText::code));

// Source names are shown as a 30-byte field holds them.
constexpr std::size_t kSourceNameField = 30;

std::string ShortSourceName(int code)
{
    const std::string name = GetSensorSourceName(0, 0, code);
    char field[kSourceNameField];
    TextBuffer cut(field, sizeof field);
    cut.Assign(name);
    return std::string(cut.View());
}

}  // namespace

void DecodeDeviceGroupText(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    if (const PlainText* plain = FindCode(kPlainTexts, p1))
        return out.Assign(plain->number == 0 ? LangText(plain->textNo) : FormatLangText(plain->textNo, plain->number));
    switch (p1) {
    case 1:
        return out.Assign(FormatLangText(Text::kSource_1109, p2));
    case 4:
        return out.Assign(FormatLangText(Text::kSensor_1112, ShortSourceName(p2)));
    case 31:
        return out.Assign(FormatLangText(Text::kPeriphery, GetPeripheryName(p2, 0)));
    case 128:
        if (p2 <= 4)
            out.Assign(LangText(Text::kRadioStates[p2]));
        return;
    case 129:
    case 130:
    case 131:
        return out.Assign(FormatLangText(Text::kRadioDeviceGroups[p1 - 129], GetEnOceanDeviceTypeName(p2)));
    case 251:
        return out.Assign(FormatLangText(Text::kDevice_1127, p2));
    case 254:
        return out.Assign(FormatLangText(Text::kDevices, p2));
    default:
        return;
    }
}
