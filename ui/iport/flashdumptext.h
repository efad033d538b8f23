// flashdumptext.h — a device's memory block as editable hexadecimal text, and that text read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::size_t kFlashDumpBytesPerLine = 32;

// Every byte as "XX " (upper-case digits and a blank), 32 bytes a line, lines joined by "\n";
// the last line ends with its blank. Any length is shown whole.
std::string FormatFlashDump(std::span<const std::uint8_t> bytes);

struct ParsedFlashDump {
    std::size_t runs = 0;        // runs taken into the buffer
    bool endsInRun = false;      // the text ends right after a run of digits
};

// Runs of hexadecimal digits separated by any other characters, each the low 8 bits of its
// value, stored in order into `into`; runs beyond its end are ignored.
ParsedFlashDump ParseFlashDump(std::string_view text, std::span<std::uint8_t> into);

// Decimal, hexadecimal after "0x", octal after a leading "0"; reading stops at the first
// character that does not belong to the number.
std::uint32_t ParseFlashAddress(const std::string& text);
