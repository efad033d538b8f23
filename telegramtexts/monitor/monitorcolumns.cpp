// monitorcolumns.cpp — date, time and hex columns of the monitor's lines.
#include "telegramtexts/monitor/monitorcolumns.h"

#include <algorithm>

#include <fmt/format.h>

#include "protocol/telegramclass.h"
#include "protocol/telegramframe.h"

// Records come from files and foreign couplers too: a field shows only the digits its column has
// room for, so every date and time column keeps its width.
std::string FormatMonitorDate(const LocalTime& time)
{
    return fmt::format("{:02d}.{:02d}.{:4d} ", time.day % 100, time.month % 100, time.year % 10000);
}

std::string FormatMonitorTime(const LocalTime& time)
{
    return fmt::format("{:02d}:{:02d}:{:02d}:{:03d} ", time.hour % 100, time.minute % 100, time.second % 100,
                       time.millisecond % 1000);
}

bool IsStrayBytesRecord(const Telegram& telegram)
{
    const auto& b = telegram.bytes;
    return b[0] == 0 && b[1] == kGarbageHeader && b[3] == 0;
}

void FormatTelegramHex(const Telegram& telegram, int repeatCount, std::uint8_t ownBusId, std::string& out)
{
    const auto& b = telegram.bytes;
    if (IsStrayBytesRecord(telegram)) {
        const int count = std::min<int>(b[2], kMaxGarbageBytes);
        out += "  ";
        for (int i = 0; i < count; ++i)
            out += fmt::format("{:02X} ", b[static_cast<std::size_t>(6 + i)]);
        return;
    }
    out += b[0] == ownBusId ? "\u2192" : "\u2007";
    const int length = GetTelegramLength(telegram);
    for (int i = 0; i < kMaxTelegramLength; ++i) {
        if (i >= length) {
            out += "   ";
            continue;
        }
        out += i == 5 ? "  " : i == 6 ? "-" : " ";
        out += fmt::format("{:02X}", b[static_cast<std::size_t>(i)]);
    }
    out += repeatCount <= 0 ? " \u2502 " : repeatCount == 1 ? " \u253C " : " \u256A ";
}
