// hextext.cpp — hexadecimal text to bytes.
#include "common/hextext.h"

#include <charconv>

int HexTextToBytes(std::string_view text, std::span<std::uint8_t> out)
{
    const std::size_t count = text.size() / 2;
    if (out.size() < count)
        return -1;
    for (std::size_t i = 0; i < count; ++i) {
        const char* first = text.data() + 2 * i;
        const char* last = first + 2;
        std::uint8_t byte = 0;  // unsigned: from_chars takes no sign and no "0x"
        const auto [end, error] = std::from_chars(first, last, byte, 16);
        if (error != std::errc{} || end != last)
            return -1;
        out[i] = byte;
    }
    return static_cast<int>(count);
}
