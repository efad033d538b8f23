// langformat.cpp — checks the printf conversions of a language text against the arguments passed.
#include "common/langformat.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "common/logging.h"

namespace {

// Turns a printf format into the list of argument kinds its conversions read and compares it,
// place by place, with the kinds the caller passes. FormatConversionKinds walks the text, and
// ConversionKind judges each conversion by its letter and length modifier. PrintfText checks
// nothing itself, so FormatFitsArguments has to accept the format first.
bool IsOneOf(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

// The argument kind a conversion with this length modifier reads; false when none is allowed.
bool ConversionKind(char conversion, std::string_view length, FormatArg& kind)
{
    const bool plain = length.empty();
    if (IsOneOf(conversion, "diuoxX")) {
        // Arguments narrower than int are promoted to int when passed through "...", so h and hh
        // read the same kind as no modifier.
        if (plain || length == "h" || length == "hh")
            kind = FormatArg::Int;
        else if (length == "l" || length == "ll" || length == "z" || length == "j" || length == "t")
            kind = FormatArg::Long;
        else
            return false;
        return true;
    }
    if (IsOneOf(conversion, "eEfFgGaA")) {
        kind = FormatArg::Double;
        return plain || length == "l";
    }
    kind = conversion == 'c' ? FormatArg::Int : conversion == 's' ? FormatArg::String : FormatArg::Pointer;
    return plain && IsOneOf(conversion, "csp");  // everything else, "%n" above all, never fits
}

}  // namespace

bool FormatConversionKinds(const std::string& format, std::vector<FormatArg>& kinds)
{
    kinds.clear();
    const std::string_view f = format;
    std::size_t i = 0;
    // For a star printf reads an int of its own ahead of the value, so it takes a place in the
    // list: "%*.2f" yields Int, Double.
    const auto skipDigitsOrStar = [&] {
        if (i < f.size() && f[i] == '*') {
            ++i;
            kinds.push_back(FormatArg::Int);
            return;
        }
        while (i < f.size() && f[i] >= '0' && f[i] <= '9')
            ++i;
    };
    while ((i = f.find('%', i)) != std::string_view::npos) {
        ++i;
        if (i < f.size() && f[i] == '%') {
            ++i;
            continue;
        }
        while (i < f.size() && IsOneOf(f[i], "-+ #0'"))
            ++i;
        skipDigitsOrStar();
        if (i < f.size() && f[i] == '.') {
            ++i;
            skipDigitsOrStar();
        }
        const std::size_t lengthStart = i;
        // L is taken here only to be turned down by ConversionKind, which accepts it for no
        // conversion.
        while (i < f.size() && IsOneOf(f[i], "hlzjtL"))
            ++i;
        // A text that ends inside a conversion, such as "100%", is refused.
        if (i >= f.size())
            return false;
        FormatArg kind{};
        if (!ConversionKind(f[i], f.substr(lengthStart, i - lengthStart), kind))
            return false;
        kinds.push_back(kind);
        ++i;
    }
    return true;
}

bool FormatFitsArguments(const std::string& format, std::span<const FormatArg> args)
{
    std::vector<FormatArg> kinds;
    // The size test must come before std::equal, which reads as many entries of args as kinds
    // holds.
    if (!FormatConversionKinds(format, kinds) || kinds.size() > args.size())
        return false;
    return std::equal(kinds.begin(), kinds.end(), args.begin());
}

namespace {

FormatCallCheck formatCallCheck = nullptr;

}  // namespace

FormatCallCheck SetFormatCallCheck(FormatCallCheck check)
{
    return std::exchange(formatCallCheck, check);
}

void CheckFormatCall(int textNo, std::span<const FormatArg> args)
{
    if (formatCallCheck != nullptr)
        formatCallCheck(textNo, args);
}

std::string PrintfText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs a copy made beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // A negative length reports a formatting error and, like zero, leaves the text empty.
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // The extra byte is the closing NUL, which lands on the string's own terminator.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

void LogUnfitFormat(int textNo, const std::string& format)
{
    static auto log = FileLogger("langformat");
    log->warn("Language text {} does not fit the arguments passed: \"{}\"", textNo, format);
}
