// timecodes.cpp — the one-byte time code of timed command parameters (30 ms steps that double every 32 codes).
#include "common/timecodes.h"

#include <algorithm>

const std::array<std::uint32_t, 256>& GetTimeCodeTable()
{
    // A function-local static is built once, and every thread sees it complete.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> values{};
        for (std::uint32_t code = 0; code < values.size(); ++code) {
            const std::uint32_t group = code / 32;
            const std::uint32_t scale = 1u << group;
            values[code] = 960 * (scale - 1) + scale * (code % 32) * 30;
        }
        return values;
    }();
    return table;
}

std::uint32_t GetTimeCodeValue(std::uint8_t code)
{
    return GetTimeCodeTable()[code];
}

std::uint8_t FindNearestTimeCode(std::int64_t ms)
{
    const auto& table = GetTimeCodeTable();
    if (ms >= table.back())
        return 255;
    const auto above = std::ranges::lower_bound(table, ms, {}, [](std::uint32_t v) { return std::int64_t{v}; });
    const auto i = static_cast<std::uint8_t>(above - table.begin());
    if (i == 0)
        return 0;
    const std::int64_t below = table[i - 1];
    return ms - below < std::int64_t{table[i]} - ms ? static_cast<std::uint8_t>(i - 1) : i;
}
