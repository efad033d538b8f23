// hextext.h — hexadecimal text to bytes, as digests are written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Each pair of hexadecimal digits (either case) becomes one byte; an odd last digit is not read.
// Returns text.size() / 2, or -1 for a character that is no hexadecimal digit or when `out`
// holds fewer bytes than that.
int HexTextToBytes(std::string_view text, std::span<std::uint8_t> out);
