// devicetypenames.cpp — names of module hardware types, T-Port device codes and periphery devices.
#include <array>
#include <cstdint>

#include "common/langformat.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"
#include "telegramtexts/textmodel.h"

namespace {

struct ModuleTypeRow {
    std::uint8_t code;
    std::string_view shortName;
    std::string_view longName;
};

constexpr ModuleTypeRow kModuleTypes[] = {
    {4, "ZT1", "KIV-ZT1"},     {6, "TXYSJ", "KIV-TXYSJ"}, {7, "BJ12", "KIV-BJ12"},  {8, "FZ", "KIV-FZ"},
    {9, "VF", "KIV-VF"},       {10, "ZT", "KIV-ZT"},      {11, "ZTT", "KIV-ZTT"},   {12, "VH", "KIV-VH"},
    {14, "CJ", "KIV-CJ"},      {15, "VF+", "KIV-VF-Plus"}, {16, "MJVZ", "KIV-MJVZ"}, {17, "ZTV", "KIV-ZTV"},
    {18, "ZT24", "KIV-ZT24"},  {19, "WKD", "KIV-WKD"},    {20, "VFV", "KIV-VFV"},   {21, "NVB", "KIV-NVB"},
    {22, "NG2", "KIV-NG2"},    {23, "DXW", "KIV-DXW"},    {24, "NG11", "KIV-NG11"}, {25, "ZDX", "KIV-ZDX"},
    {26, "ZTZ", "KIV-ZTZ"},    {27, "ZDX24", "KIV-ZDX24"}, {28, "VFB", "KIV-VFB"},  {29, "VFZ", "KIV-VFZ"},
    {30, "VX6", "KIV-VX6"},    {31, "ZDQ", "KIV-ZDQ"},    {32, "PG", "KIV-PG"},     {33, "VHN", "KIV-VHN"},
    {34, "TFZ2", "KIV-TFZ2"},  {212, "VHZ", "KIV-VHZ"},
};
static_assert(std::ranges::is_sorted(kModuleTypes, {}, &ModuleTypeRow::code));

// Consecutive device codes firstCode..lastCode name consecutive language texts from firstText on.
struct DeviceCodeRange {
    int firstCode;
    int lastCode;
    int firstText;
};

constexpr DeviceCodeRange kDeviceCodes[] = {
    {38, 38, Text::kPortDevice},   {46, 46, Text::kExtension},   {195, 195, Text::kTransponderReader},
    {209, 213, Text::kTouchPanel}, {225, 232, Text::kMotionDetector}, {233, 233, Text::kRelay_475}, {252, 252, Text::kBinaryInput_465}, {255, 255, Text::kPushButton},
};
static_assert(RangesAreSorted(kDeviceCodes));

// The push-button panels on a T-Port are named by their number of buttons, as the installer
// sees them; the keypad layouts of each panel type hold the same counts.
struct PanelButtons {
    std::uint8_t code;
    int buttons;
};

constexpr PanelButtons kPushButtonPanels[] = {
    {193, 12}, {194, 6}, {196, 8}, {197, 12}, {198, 6}, {199, 6}, {200, 4},
};
static_assert(std::ranges::is_sorted(kPushButtonPanels, {}, &PanelButtons::code));

// plain is the usual wording, variant the second one (empty: same as plain).
struct PeripheryRow {
    std::uint8_t code;
    NameRef plain;
    NameRef variant;
};

constexpr PeripheryRow kPeripheryNames[] = {
    {5, Literal("NWX"), {}},
    {6, Literal("FC4"), {}},
    {16, UiText(Text::kInsideTemperature), UiText(Text::kOutsideTemperature)},
    {17, UiText(Text::kInsideTemperature2), UiText(Text::kOutsideTemperature2)},
    {18, UiText(Text::kInsideTemperature), {}},
    {19, UiText(Text::kInsideTemperature2), {}},
    {20, UiText(Text::kInsideTemperature), UiText(Text::kOutsideTemperatureOneKey)},
    {21, UiText(Text::kInsideTemperature2), UiText(Text::kOutsideTemperature2OneKey)},
    {22, UiText(Text::kInsideTemperature), UiText(Text::kInsideTemperatureOneKey)},
    {23, UiText(Text::kInsideTemperature2), UiText(Text::kInsideTemperature2OneKey)},
    {24, Literal("! WK3C !"), {}},
    {25, Literal("! WK3C (2) !"), {}},
    {26, Literal("KZ4L"), {}},
    {27, Literal("KZ4L(2)"), {}},
    {29, Literal("DK4(1)"), {}},
    {30, Literal("DK4(2)"), {}},
    {31, Literal("DQ4"), {}},
    {32, Literal("ZK"), {}},
    {33, Literal("WK2K"), {}},
    {34, Literal("NK2K"), {}},
    {36, Literal("ZCK"), {}},
    {40, Literal("QKJ"), {}},
    {42, Literal("PVJX"), {}},
    {48, Literal("! DXW 2K !"), {}},
    {49, Literal("! DXW 4K !"), {}},
    {50, Literal("! DXW 6K !"), {}},
    {52, Literal("! DXW WK !"), {}},
    {53, Literal("! ZHJF !"), {}},
    {54, Literal("KRX"), {}},
    {56, Literal("BDRF"), {}},
    {57, Literal("WSTV"), {}},
    {64, Literal("WK4B"), {}},
    {66, Literal("WK6C"), {}},
    {67, Literal("WK6C(2)"), {}},
    {68, Literal("WJ6C"), {}},
    {69, Literal("WJ6C(2)"), {}},
    {70, Literal("K4J"), {}},
    {71, Literal("K4J(2)"), {}},
    {72, Literal("WW"), {}},
    {73, Literal("WW(2)"), {}},
    {76, Literal("WK10B"), {}},
    {77, Literal("! WK6B !"), {}},
    {78, Literal("DKQ"), {}},
    {80, Literal("G3J"), {}},
    {83, Literal("TDJ"), {}},
    {84, Literal("GDJ"), {}},
    {85, Literal("TDJ(2)"), {}},
    {86, Literal("TDJ(3)"), {}},
    {87, Literal("TDJ(4)"), {}},
    {88, Literal("WGC"), {}},
    {89, Literal("WGC(2)"), {}},
    {90, Literal("WGC(3)"), {}},
    {91, Literal("WGC(4)"), {}},
    {92, Literal("ZVJ"), {}},
    {97, Literal("LSK"), {}},
    {100, Literal("QJ2"), {}},
    {101, Literal("QJ2(2)"), {}},
    {104, Literal("JP/PJF"), {}},
    {112, Literal("KX/KXQ"), {}},
    {113, Literal("KXK/CVQ"), Literal("KXK")},
    {114, Literal("KXK(2)"), {}},
    {115, Literal("! KX (4) !"), {}},
    {116, Literal("WXK"), {}},
    {117, Literal("WXK(2)"), {}},
    {118, Literal("WXK(3)"), {}},
    {119, Literal("WXK(4)"), {}},
    {120, Literal("CVQ"), {}},
    {122, Literal("CO2"), {}},
    {123, Literal("W-/HZV"), {}},
    {124, Literal("W-/HZV(2)"), {}},
    {125, Literal("WZV(3)"), {}},
    {126, Literal("WZV(4)"), {}},
    {128, UiText(Text::kBinaryInput_524), UiText(Text::kBinaryInputWithoutSupply)},
    {129, UiText(Text::kBinaryInput2), UiText(Text::kBinaryInput2WithoutSupply)},
    {130, UiText(Text::kPoweredBinaryInput), UiText(Text::kBinaryInputWithSupply)},
    {131, UiText(Text::kPoweredBinaryInput2), UiText(Text::kBinaryInput2WithSupply)},
    {132, UiText(Text::kKeyInput), UiText(Text::kKeyInputFourKeys)},
    {133, UiText(Text::kKeyInput2), UiText(Text::kKeyInput2FourKeys)},
    {134, UiText(Text::kPoweredKeyInput), UiText(Text::kKeyInputFourKeysWithSupply)},
    {135, UiText(Text::kPoweredKeyInput2), UiText(Text::kKeyInput2FourKeysWithSupply)},
    {136, UiText(Text::kSwitchInput), UiText(Text::kSwitchInputWithMode)},
    {137, UiText(Text::kSwitchInput2), UiText(Text::kSwitchInput2WithMode)},
    {140, Literal("GZ4C S0"), {}},
    {141, Literal("GZ4C(2) S0"), {}},
    {144, Literal("NSV"), {}},
    {146, Literal("NSV(2)"), {}},
    {148, Literal("! NSV (3) !"), {}},
    {150, Literal("! NSV (4) !"), {}},
    {154, Literal("UNQ"), {}},
    {176, Literal("! BEGA RGBW !"), {}},
    {177, Literal("! BEGA Seq. !"), {}},
    {178, Literal("BJF"), {}},
    {221, Literal("! JYV-SQ !"), {}},
    {222, Literal("! JYV-DL !"), {}},
    {255, UiText(Text::kSource), {}},
};
static_assert(std::ranges::is_sorted(kPeripheryNames, {}, &PeripheryRow::code));

// Value-source codes (of GetSensorSourceName) that a periphery device supplies.
struct PeripheryChannelRow {
    std::uint8_t code;
    std::uint8_t count;
    std::array<std::uint8_t, 7> sources;
};

constexpr PeripheryChannelRow kPeripheryChannels[] = {
    {31, 1, {153}},
    {64, 1, {152}},
    {66, 1, {66}},
    {67, 1, {67}},
    {68, 1, {68}},
    {69, 1, {69}},
    {76, 1, {152}},
    {88, 1, {88}},
    {89, 1, {89}},
    {90, 1, {90}},
    {91, 1, {91}},
    {97, 4, {116, 122, 144, 145}},
    {100, 2, {96, 97}},
    {101, 2, {98, 99}},
    {104, 7, {109, 106, 107, 108, 110, 104, 105}},
    {112, 1, {112}},
    {113, 1, {113}},
    {114, 1, {114}},
    {116, 1, {116}},
    {117, 1, {117}},
    {118, 1, {118}},
    {119, 1, {119}},
    {120, 1, {120}},
    {122, 1, {122}},
    {123, 4, {116, 145, 144, 88}},
    {124, 4, {117, 147, 146, 89}},
    {125, 1, {118}},
    {126, 1, {119}},
    {140, 1, {128}},
    {141, 1, {129}},
    {144, 2, {145, 144}},
    {146, 2, {147, 146}},
};
static_assert(std::ranges::is_sorted(kPeripheryChannels, {}, &PeripheryChannelRow::code));

}  // namespace

std::string_view GetModuleTypeName(int hardwareType, bool longForm)
{
    if (const ModuleTypeRow* row = FindCode(kModuleTypes, hardwareType))
        return longForm ? row->longName : row->shortName;
    return longForm ? "UnknownModuleType" : "?";
}

std::string GetDeviceCodeName(int deviceCode)
{
    const int code = deviceCode & 0xFF;
    if (const PanelButtons* panel = FindCode(kPushButtonPanels, code))
        return FormatLangText(Text::kPushButtonPanelButtons, panel->buttons);
    if (const DeviceCodeRange* row = FindCodeRange<DeviceCodeRange>(kDeviceCodes, code))
        return LangText(TextNumberOf(*row, code));
    return "?";
}

std::string GetPeripheryName(int code, int variant)
{
    const PeripheryRow* row = FindCode(kPeripheryNames, code & 0xFF);
    if (!row)
        return {};
    return (variant == 1 && !row->variant.Empty() ? row->variant : row->plain).Text();
}

std::span<const std::uint8_t> GetPeripheryChannels(int code)
{
    if (const PeripheryChannelRow* row = FindCode(kPeripheryChannels, code))
        return std::span(row->sources).first(row->count);
    return {};
}

std::string GetPeripheryNameIfPresent(int segment, int module, std::string_view fallback, int first, int second)
{
    if (segment != 0 && module != 0) {
        const TextModel& model = CurrentTextModel();
        for (int code : {first, second}) {
            if (model.HasIPortDevice(segment, module, code))
                return GetPeripheryName(code, 0);
        }
    }
    return std::string(fallback);
}
