// flashdumptext.cpp — the flash dump's text: formatting a block and reading the edited text back.
#include "ui/iport/flashdumptext.h"

#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

std::string FormatFlashDump(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Breaks come before bytes 32, 64 and so on, so 32 bytes make one line with no trailing
        // break.
        if (i != 0 && i % kFlashDumpBytesPerLine == 0)
            text += '\n';
        text += fmt::format("{:02X} ", bytes[i]);
    }
    return text;
}

ParsedFlashDump ParseFlashDump(std::string_view text, std::span<std::uint8_t> into)
{
    ParsedFlashDump parsed;
    bool inRun = false;
    unsigned value = 0;
    // The inRun test makes several separators in a row store nothing instead of zero bytes.
    const auto endRun = [&] {
        if (inRun && parsed.runs < into.size())
            into[parsed.runs++] = static_cast<std::uint8_t>(value);
        inRun = false;
        value = 0;
    };
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            endRun();
            continue;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0' : std::toupper(c) - 'A' + 10;
        // Masking after each digit keeps the last two: "1A2" goes 01, 1A, A2.
        value = (value << 4 | static_cast<unsigned>(digit)) & 0xFF;
        inRun = true;
    }
    // Must be read before endRun clears the flag: "0A 1" gives true, "0A 1 " gives false. The call
    // after it stores a run that has no separator behind it.
    parsed.endsInRun = inRun;
    endRun();
    return parsed;
}

std::uint32_t ParseFlashAddress(const std::string& text)
{
    // Base 0 lets the prefix choose the number system; text that does not start with a number
    // gives 0.
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}
