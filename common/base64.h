// base64.h — standard Base64 ("=" padding, no line breaks) for the gateway's telegram lines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Writes the text and a terminating zero. Returns the text length, or -1 when `out` is smaller
// than 4 * ceil(data.size() / 3) + 1.
int Base64Encode(std::span<const std::uint8_t> data, std::span<char> out);

// Decodes a text whose length is a multiple of 4; '=' counts as 0 and, at the end of the last
// group, takes one ('xxx=') or two ('xx==') bytes off the result. Writes a zero after the data.
// Returns the bytes decoded, or -1 for a bad length, a character outside the alphabet, or an
// `out` without room for the data and the zero.
int Base64Decode(std::string_view text, std::span<std::uint8_t> out);
