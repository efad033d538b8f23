// identitytext.cpp — serial numbers and firmware dates as text.
#include "telegramtexts/identitytext.h"

#include <fmt/format.h>

#include "telegramtexts/moduleidentity.h"

std::string FormatSerialNumber(std::span<const std::uint8_t, 6> serial)
{
    std::string text = fmt::format("{:02X}{:02X}{:02X}", serial[0], serial[1], serial[2]);
    if (serial[5] != kSerialWithoutSecondPart)
        text += fmt::format("-{:02X}{:02X}", serial[3], serial[4]);
    return text;
}

std::string FormatFirmwareDate(std::int32_t date)
{
    const int day = date & 0xFF;
    const int month = (date >> 8) & 0xFF;
    const int year = 1990 + ((date >> 16) & 0xFF);
    return fmt::format("{:06X} ({:02d}.{:02d}.{:4d})", date & 0xFFFFFF, day, month, year);
}
