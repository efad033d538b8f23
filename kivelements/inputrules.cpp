// inputrules.cpp — the checks a text field applies to its whole text after every edit.
#include "kivelements/inputrules.h"

#include "common/textencoding.h"

namespace {

constexpr std::string_view kFileNameForbidden = "\\/:*?\"<>|";

bool NumberKeepsRange(std::string_view text, const InputRules& rules)
{
    bool negative = false;
    bool seenPoint = false;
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
        if (seenPoint) {
            value += digit * scale;
            scale /= 10.0;
        } else {
            value = value * 10.0 + digit;
        }
        const double signedValue = negative ? -value : value;
        if (signedValue < rules.minValue || signedValue > rules.maxValue)
            return false;
    }
    return true;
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
