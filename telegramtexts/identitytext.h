// identitytext.h — a module's serial number and firmware date as the views show them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// "1A930F-1234": three byte pairs, then a dash and two more unless the sixth byte marks a
// serial number without a second part.
std::string FormatSerialNumber(std::span<const std::uint8_t, 6> serial);

// "1E0801 (01.08.2020)": the packed date 0xYYMMDD in hex, then day, month and 1990 + YY.
std::string FormatFirmwareDate(std::int32_t date);
