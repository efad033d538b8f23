// radiodevicetext.cpp — reading a radio device entry and naming its profile and level.
#include "ui/iport/radiodevicetext.h"

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "ui/iport/iporttexts.h"

namespace {

constexpr std::size_t kRadioEntryLength = 36;

struct RadioEepName {
    std::uint32_t eep;
    int text;
};
constexpr RadioEepName kRadioEepNames[] = {
    {0xA50205, Text::kNotAssigned}, {0xA50402, Text::kTemperatureAndHumiditySensor}, {0xA50601, Text::kSensor}, {0xA50801, Text::kLightAndOccupancySensor}, {0xA50904, Text::kCO2Sensor}, {0xA51201, Text::kMeter_567},
    {0xA52001, Text::kWindowHandle}, {0xA53808, Text::kDimmer}, {0xA53F7F, Text::kUniversalProfile}, {0xD50001, Text::kBinaryInput}, {0xF60201, Text::kOff_547}, {0xF60301, Text::kToggle},
    {0xF61000, Text::kMechanicalHandle}, {0xF6FF01, Text::kMode},
};

// Walks from the last byte to the first, so bytes 05 02 A5 00 give 0x00A50205. A span longer than
// four bytes would lose its upper ones.
std::uint32_t RadioLittleEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

}  // namespace

RadioDeviceEntry ReadRadioDeviceEntry(std::span<const std::uint8_t> list, int index)
{
    const std::size_t at = static_cast<std::size_t>(index) * kRadioEntryLength;
    // The negative test must come first: a negative index wraps in the unsigned offset. An entry
    // cut off by the end of the list also yields a value-initialised result.
    if (index < 0 || at + kRadioEntryLength > list.size())
        return {};
    const auto entry = list.subspan(at, kRadioEntryLength);
    return {RadioLittleEndian(entry.subspan(0, 4)), RadioLittleEndian(entry.subspan(4, 4)),
            static_cast<int>(RadioLittleEndian(entry.subspan(8, 2)))};
}

std::string RadioEepText(std::uint32_t eep)
{
    for (const RadioEepName& name : kRadioEepNames) {
        if (name.eep != eep)
            continue;
        std::string text = LangText(name.text);
        if (!text.empty() && text != " ")
            return text;
        // A known profile whose language text is empty or a single space falls through to the
        // numeric form, such as EEP A5-02-05 for 0xA50205.
        break;
    }
    return fmt::format("EEP {:02X}-{:02X}-{:02X}", eep >> 16 & 0xFF, eep >> 8 & 0xFF, eep & 0xFF);
}

int RadioLevelPercent(std::uint8_t level)
{
    // The upper six bits only gate the result; the low two pick the quarter. So 0x03 gives 0,
    // while 0x06 gives (2 + 1) * 25 = 75.
    return (level & 0xFC) == 0 ? 0 : ((level & 3) + 1) * 25;
}
