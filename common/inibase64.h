// inibase64.h — Base64 of the ini files: "-" pads, and the decoder accepts URL-safe and older alphabets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Standard alphabet, 4 characters for every started group of 3 bytes, "-" in place of "=".
std::string IniBase64Encode(std::span<const std::uint8_t> bytes);

// The reverse; "+", "-", "." count as 62 and "/", "_", "," as 63, any other character as 0.
std::vector<std::uint8_t> IniBase64Decode(std::string_view text);
