// datetimetext.cpp — typed date and time texts, packed firmware dates and the asctime text, as calendar times.
#include "common/datetimetext.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <fmt/format.h>

#include "platform/localtime.h"

namespace {

// Reads up to three whole numbers joined by separator the way "%d<sep>%d<sep>%d" does;
// numbers that are not there stay 0.
std::array<int, 3> ReadJoinedNumbers(std::string_view text, char separator)
{
    std::array<int, 3> numbers{};
    std::size_t pos = 0;
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        if (n > 0) {
            // The separator must follow the number directly, so "5 .3" ends after the 5. Blanks
            // after a separator are skipped below.
            if (pos >= text.size() || text[pos] != separator)
                break;
            ++pos;
        }
        // from_chars takes neither leading blanks nor a plus sign, so both are stepped over here.
        // The min turns npos into the end of the text, which keeps the pointer below in range.
        pos = std::min(text.find_first_not_of(" \t\n\v\f\r", pos), text.size());
        if (pos < text.size() && text[pos] == '+')
            ++pos;
        const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), numbers[n]);
        // A missing number and one too large for int both end the reading. The numbers read before
        // it stay.
        if (ec != std::errc{}) {
            numbers[n] = 0;
            break;
        }
        pos = static_cast<std::size_t>(end - text.data());
    }
    return numbers;
}

// The numbers that start with the digits right before the first separator, or none.
std::array<int, 3> NumbersAround(std::string_view text, char separator)
{
    std::size_t start = text.find(separator);
    if (start == std::string_view::npos)
        return {};
    // Only digits are walked over, so in "on 14.12.2026" the reading starts at the 1 and the words
    // before it do not matter.
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    return ReadJoinedNumbers(text.substr(start), separator);
}

}  // namespace

std::int64_t ParseDateTimeText(std::string_view text)
{
    // Each search runs over the whole text, so the time may also stand before the date.
    // "14.12.2026 09:05" gives 14, 12, 2026 and 9, 5, 0. The numbers go on unchecked and a short
    // year is not expanded.
    const auto [day, month, year] = NumbersAround(text, '.');
    const auto [hour, minute, second] = NumbersAround(text, ':');
    return LocalCalendarTime(year, month, day, hour, minute, second, 0);
}

std::int64_t PackedDateToTime(std::int32_t packed)
{
    // The masks drop the top byte. 0x240C0E is year 1990 + 36 = 2026, month 12, day 14.
    const int year = 1990 + ((packed >> 16) & 0xFF);
    return LocalCalendarTime(year, (packed >> 8) & 0xFF, packed & 0xFF, 0, 0, 0, 0);
}

std::string FormatAscTime(const std::tm& t)
{
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Weekday and month index the tables below, so they must be checked first. Second 60 admits a
    // leap second, and 8099 is the year 9999, the last with four digits.
    const bool valid = t.tm_wday >= 0 && t.tm_wday < 7 && t.tm_mon >= 0 && t.tm_mon < 12 && t.tm_mday >= 1 &&
                       t.tm_mday <= 31 && t.tm_hour >= 0 && t.tm_hour < 24 && t.tm_min >= 0 && t.tm_min < 60 &&
                       t.tm_sec >= 0 && t.tm_sec <= 60 && t.tm_year >= 0 && t.tm_year <= 8099;
    if (!valid)
        return {};
    return fmt::format("{} {} {:2d} {:02d}:{:02d}:{:02d} {}\n", kDays[t.tm_wday], kMonths[t.tm_mon], t.tm_mday,
                       t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
}
