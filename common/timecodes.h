// timecodes.h — the one-byte time code of timed command parameters (30 ms steps that double every 32 codes).
#pragma once

#include <array>
#include <cstdint>

// Milliseconds of every code 0..255, built once on first use.
const std::array<std::uint32_t, 256>& GetTimeCodeTable();

std::uint32_t GetTimeCodeValue(std::uint8_t code);

// The code whose time is nearest to ms; a tie gives the higher code, ms at or above the
// longest time gives 255.
std::uint8_t FindNearestTimeCode(std::int64_t ms);
