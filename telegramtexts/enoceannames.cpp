// enoceannames.cpp — radio (EnOcean) device types, manufacturers and channel assignments.
#include <cstdint>

#include <fmt/format.h>

#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

struct RadioTypeRow {
    std::uint8_t code;
    NameRef name;
    bool standsAlone = false;   // shown without the "EnOcean" prefix
};

constexpr RadioTypeRow kRadioTypes[] = {
    {1, UiText(Text::kOff_547)},          {2, UiText(Text::kOn_548)},  {3, UiText(Text::kToggle)}, {4, UiText(Text::kDim)}, {5, UiText(Text::kScene_551)},
    {6, Literal("wnd-handle")}, {7, Literal("wnd-handle(2)")},
    {8, UiText(Text::kMode)},          {9, UiText(Text::kWindowContact)},  {10, UiText(Text::kOutput)}, {11, UiText(Text::kRadioShutter)},
    {12, Literal("KIV-NFJ"), true},
    {0xE0, UiText(Text::kRadioTemperatureSensor)},       {0xE1, UiText(Text::kRadioHumiditySensor)}, {0xE2, UiText(Text::kOptions_558)}, {0xE3, UiText(Text::kRadioLightSensor)},
    {0xE4, UiText(Text::kRadioOccupancySensor)},       {0xE5, UiText(Text::kRadioRoomOperatingPanel)}, {0xE6, Literal("CO2")}, {0xE7, UiText(Text::kRadioEnergyMeter)},
    {0xE8, UiText(Text::kRadioWaterMeter)},       {0xE9, UiText(Text::kRadioGasMeter)},
    {0xFF, UiText(Text::kSource), true},
};
static_assert(std::ranges::is_sorted(kRadioTypes, {}, &RadioTypeRow::code));

// Registered names the program knows; the other ids of the published list show a neutral name.
constexpr int kLastManufacturerId = 65;
constexpr std::uint8_t kUnnamedManufacturers[] = {46, 47, 51, 55, 59, 61};
constexpr int kEnOceanGmbH = 11;

// The radio device list: five device entries, then the gateway's assignment table.
constexpr std::size_t kEntrySize = 36;
constexpr std::size_t kEntryCount = 5;
// Bytes 0-10 are the radio id, the EEP code, the manufacturer and one setting byte, so the
// five addresses land on entry bytes 14-15, 19-20, 24-25, 29-30 and 34-35.
constexpr std::size_t kAssignmentsInEntry = 11;
constexpr std::size_t kAssignmentSize = 5;
constexpr std::size_t kAssignmentsPerEntry = 5;
constexpr std::size_t kTableStart = kEntryCount * kEntrySize;   // 180
constexpr int kTableAddress = 336;                               // gateway address of the table's first byte
constexpr int kLastPairOffset = 112;                             // kinds reading two bytes
constexpr int kLastByteOffset = 113;

// Byte at pos of the record, 0 beyond it.
std::uint8_t ByteAt(std::span<const std::uint8_t> record, std::size_t pos)
{
    return pos < record.size() ? record[pos] : 0;
}

// Text of one assignment; empty when the kind has none or its address lies outside the table.
std::string AssignmentText(std::span<const std::uint8_t> record, std::size_t at)
{
    const int kind = ByteAt(record, at);
    const int offset = (ByteAt(record, at + 3) | ByteAt(record, at + 4) << 8) - kTableAddress;
    const bool readsPair = kind == 0 || kind == 1;
    // Addresses below the table would read the device entries in front of it.
    if (offset < 0 || offset > (readsPair ? kLastPairOffset : kLastByteOffset))
        return {};
    const int value = ByteAt(record, kTableStart + offset);
    switch (kind) {
    case 0:
    case 1: {
        const char letter = static_cast<char>(64 + ByteAt(record, kTableStart + offset + 1));
        return fmt::format("{} {}{}-{}{}", LangText(Text::kPanelKey), letter, value + 1, letter, value + (kind == 0 ? 4 : 8));
    }
    case 2:
    case 3:
        return fmt::format("{} {}", LangText(Text::kDim), value + 1);
    case 4:
    case 5:
    case 6:
    case 7:
        return GetEnOceanDeviceTypeName(value);
    case 253:
        return fmt::format("{} {}", LangText(Text::kOutput), value);
    case 254:
        return fmt::format("{} {}", LangText(Text::kMode), value);
    default:
        return {};
    }
}

}  // namespace

std::string GetEnOceanDeviceTypeName(int type)
{
    const int code = type & 0xFF;
    if (const RadioTypeRow* row = FindCode(kRadioTypes, code)) {
        std::string name = row->name.Text();
        if (!name.empty())
            return row->standsAlone ? name : "EnOcean " + name;
    }
    return fmt::format("EnOcean {:02X}", code);
}

std::optional<std::string> GetEnOceanManufacturerName(int id)
{
    if (id == 0)
        return std::string();
    if (id < 0 || id > kLastManufacturerId || std::ranges::find(kUnnamedManufacturers, id) != std::end(kUnnamedManufacturers))
        return std::nullopt;
    if (id == kEnOceanGmbH)
        return "EnOcean GmbH";
    return fmt::format("Manufacturer {}", id);
}

std::string FormatEnOceanChannels(int index, std::span<const std::uint8_t> record)
{
    std::string joined;
    if (index < 0 || static_cast<std::size_t>(index) >= kEntryCount)
        return joined;
    const std::size_t first = index * kEntrySize + kAssignmentsInEntry;
    for (std::size_t n = 0; n < kAssignmentsPerEntry; ++n) {
        const std::string text = AssignmentText(record, first + n * kAssignmentSize);
        if (text.empty())
            continue;
        if (!joined.empty())
            joined += ',';
        joined += text;
    }
    return joined;
}
