// inputrules.cpp — the checks a text field applies to its whole text after every edit.
#include "kivelements/inputrules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/textencoding.h"

namespace {

constexpr std::string_view kFileNameForbidden = "\\/:*?\"<>|";

bool Overlaps(double low, double high, const InputRules& rules)
{
    return high >= rules.minValue && low <= rules.maxValue;
}

// Whether digits typed so far, of this magnitude, can still grow into a value of the range: the
// value itself, or any value with more digits after these (more whole digits multiply it by ten
// each; fraction digits add less than one).
bool CanReachRange(double magnitude, bool negative, bool seenPoint, const InputRules& rules)
{
    const auto signedOverlaps = [&](double low, double high) {
        return negative ? Overlaps(-high, -low, rules) : Overlaps(low, high, rules);
    };
    if (seenPoint)
        return signedOverlaps(magnitude, std::floor(magnitude) + 1.0);
    const double limit = std::max(std::abs(static_cast<double>(rules.minValue)), std::abs(static_cast<double>(rules.maxValue)));
    const double fraction = rules.allowDecimals ? 1.0 : 0.0;
    for (double step = 1.0; magnitude * step <= limit || step == 1.0; step *= 10.0) {
        if (signedOverlaps(magnitude * step, (magnitude + 1.0) * step - 1.0 + fraction))
            return true;
        if (step > 1e10)
            break;
    }
    return false;
}

bool NumberKeepsRange(std::string_view text, const InputRules& rules)
{
    bool negative = false;
    bool seenPoint = false;
    bool seenDigit = false;
    double value = 0.0;
    double scale = 0.1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-') {
            if (i != 0 || rules.minValue >= 0)
                return false;
            negative = true;
            continue;
        }
        if (c == '.' || c == ',') {
            if (!rules.allowDecimals || seenPoint)
                return false;
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        seenDigit = true;
        if (seenPoint) {
            value += digit * scale;
            scale /= 10.0;
        } else {
            value = value * 10.0 + digit;
        }
    }
    return !seenDigit || CanReachRange(value, negative, seenPoint, rules);
}

}  // namespace

bool TextKeepsRules(std::string_view text, const InputRules& rules)
{
    if (rules.maxChars > 0 && CountUtf8Chars(text) - 1 > rules.maxChars)   // the count includes the zero
        return false;
    if (rules.maxBytes > 0 && text.size() >= static_cast<std::size_t>(rules.maxBytes))
        return false;
    if (rules.numeric && !NumberKeepsRange(text, rules))
        return false;
    if (rules.noFileNameChars && text.find_first_of(kFileNameForbidden) != std::string_view::npos)
        return false;
    return true;
}

bool NumberInRange(std::string_view text, const InputRules& rules)
{
    if (!rules.numeric || text.empty() || text == "-")
        return true;
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    const double value = std::strtod(number.c_str(), nullptr);
    return value >= rules.minValue && value <= rules.maxValue;
}
