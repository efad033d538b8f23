// hexbytes.cpp — hexadecimal byte strings for test tables.
#include "tests/support/hexbytes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/hextext.h"

// Converts between hexadecimal test text and bytes; malformed text is reported as a test failure
// that quotes it, but the caller still gets a vector back.
std::vector<std::uint8_t> HexBytes(std::string_view text)
{
    std::string digits;
    for (const char c : text) {
        if (c != ' ')
            digits += c;
    }
    EXPECT_EQ(digits.size() % 2, 0u) << text;
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    EXPECT_EQ(HexTextToBytes(digits, bytes), static_cast<int>(bytes.size())) << text;
    return bytes;
}

std::string HexText(std::span<const std::uint8_t> bytes)
{
    return fmt::format("{:02X}", fmt::join(bytes, " "));
}

std::span<const std::uint8_t> TextBytes(std::string_view text)
{
    // The span points into the caller's characters and must not outlive them.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
