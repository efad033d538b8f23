// hexbytes.h — byte strings written as hexadecimal text in tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "80 04 72" or "800472" -> bytes; spaces are ignored.
std::vector<std::uint8_t> HexBytes(std::string_view text);

// Bytes -> "80 04 72" (upper case, one space between bytes).
std::string HexText(std::span<const std::uint8_t> bytes);

// The characters of a text as bytes, without a terminator.
std::span<const std::uint8_t> TextBytes(std::string_view text);
