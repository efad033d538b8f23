// decimaltext.cpp — reading decimal numbers typed by the user and printing them without needless decimals.
#include "common/decimaltext.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <fmt/format.h>

std::optional<double> ReadLeadingNumber(std::string_view text, std::size_t* used)
{
    std::size_t pos = text.find_first_not_of(" \t\n\v\f\r");
    if (pos == std::string_view::npos)
        return std::nullopt;
    const bool plus = text[pos] == '+';
    const std::size_t start = plus ? pos + 1 : pos;
    if (plus && start < text.size() && text[start] == '-')
        return std::nullopt;                       // "+-1" is no number
    double value = 0;
    const char* first = text.data() + start;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec == std::errc::invalid_argument)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves value alone here; strtod in the C locale tells too large (infinity)
        // from too small (zero or a denormal) and keeps the sign.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        const std::string number(first, end);
        value = strtod_l(number.c_str(), nullptr, cLocale);
    }
    if (used)
        *used = static_cast<std::size_t>(end - text.data());
    return value;
}

std::string FormatTrimmedDecimals(double x)
{
    const double hundredths = std::round(std::fabs(x) * 100);
    int decimals = 0;
    if (std::fmod(hundredths, 10) != 0)
        decimals = 2;
    else if (std::fmod(hundredths, 100) != 0)
        decimals = 1;
    return fmt::format("{:.{}f}", x, decimals);
}

int TruncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(x, kMin, kMax)));
}
