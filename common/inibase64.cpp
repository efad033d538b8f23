// inibase64.cpp — Base64 of the ini files with "-" padding and a lenient decoder.
#include "common/inibase64.h"

#include <algorithm>

#include "common/base64.h"

namespace {

// Encoding goes through the shared Base64Encode and then swaps the padding character. Decoding has
// its own loop: whole groups of four characters first, then a padded or short last group. SixBits
// gives a value for any character, so decoding has no failure result.
constexpr char kPad = '-';

std::uint32_t SixBits(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+' || c == '-' || c == '.')
        return 62;
    if (c == '/' || c == '_' || c == ',')
        return 63;
    return 0;
}

}  // namespace

std::string IniBase64Encode(std::span<const std::uint8_t> bytes)
{
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = Base64Encode(bytes, text);
    // A negative length from Base64Encode becomes an empty text.
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    std::ranges::replace(text, '=', kPad);
    return text;
}

std::vector<std::uint8_t> IniBase64Decode(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    const std::size_t length = text.size();
    if (length == 0)
        return bytes;
    // "-" is also the digit 62, so only a final one marks padding.
    const bool partial = length % 4 != 0 || text.back() == kPad;
    // Subtracting one keeps a padded last group out of the main loop: length 8 ending in "-" gives
    // 7 / 4 * 4 = 4.
    const std::size_t fullChars = (partial ? length - 1 : length) / 4 * 4;
    bytes.reserve(fullChars / 4 * 3 + 2);
    for (std::size_t i = 0; i < fullChars; i += 4) {
        const std::uint32_t v = SixBits(text[i]) << 18 | SixBits(text[i + 1]) << 12 |
                                SixBits(text[i + 2]) << 6 | SixBits(text[i + 3]);
        bytes.push_back(static_cast<std::uint8_t>(v >> 16));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    // Text the encoder never makes (a lone trailing character) decodes to nothing more.
    const std::size_t left = length - fullChars;
    if (!partial || left < 2)
        return bytes;
    const std::uint32_t first = SixBits(text[fullChars]) << 18 | SixBits(text[fullChars + 1]) << 12;
    bytes.push_back(static_cast<std::uint8_t>(first >> 16));
    // "QUI-" yields two bytes, 0x41 and 0x42, while "QQ--" yields one. The test of left below
    // covers unpadded "QQ", which has no third character to read.
    const bool second = length % 4 == 3 || text[length - 2] != kPad;
    if (second && left >= 3) {
        const std::uint32_t v = first | SixBits(text[fullChars + 2]) << 6;
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}
