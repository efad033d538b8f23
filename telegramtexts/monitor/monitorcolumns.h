// monitorcolumns.h — the fixed-width columns of a bus-monitor line: date, time and the telegram in hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/localtime.h"
#include "protocol/telegram.h"

// Byte widths the in-place column changes rely on.
inline constexpr std::size_t kMonitorDateWidth = 11;      // "dd.mm.yyyy "
inline constexpr std::size_t kMonitorTimeWidth = 13;      // "hh:mm:ss:mmm "
inline constexpr std::size_t kMonitorHexWidth = 69;       // a telegram's hex column
// Every line is cut to this many bytes.
inline constexpr std::size_t kMonitorLineRoom = 349;

// "dd.mm.yyyy ", always 11 bytes: a field out of range shows its last digits.
std::string FormatMonitorDate(const LocalTime& time);
// "hh:mm:ss:mmm ", always 13 bytes, likewise.
std::string FormatMonitorTime(const LocalTime& time);

// Appends the hex column: a direction mark ("→" from the program's own bus id, else a figure
// space of the same width), the bytes within the telegram's length, spaces for the rest and a
// mark of how often the queue had sent it (│ none, ┼ once, ╪ more). A stray-bytes record
// gives two spaces and its bytes (at most 14, whatever its count byte claims).
void FormatTelegramHex(const Telegram& telegram, int repeatCount, std::uint8_t ownBusId, std::string& out);

// Whether the telegram area is a record of stray bytes.
bool IsStrayBytesRecord(const Telegram& telegram);
