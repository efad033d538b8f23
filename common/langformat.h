// langformat.h — formatting with a language text as the printf format, checked against the arguments.
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "common/languagetext.h"

// What a printf conversion reads from the argument list.
enum class FormatArg : char { Int, Long, Double, String, Pointer };

// True when every conversion of `format` reads an argument of the kind passed at its place;
// "%n", positional and unknown conversions never fit. Passing more arguments than the text
// uses is harmless to printf and fits.
bool FormatFitsArguments(const std::string& format, std::span<const FormatArg> args);

// The argument kinds the conversions of `format` read, in order; false when a conversion never fits.
bool FormatConversionKinds(const std::string& format, std::vector<FormatArg>& kinds);

// The test build checks every call against the table of format texts; the program installs nothing.
using FormatCallCheck = void (*)(int textNo, std::span<const FormatArg> args);
// Returns the check that was installed before.
FormatCallCheck SetFormatCallCheck(FormatCallCheck check);
void CheckFormatCall(int textNo, std::span<const FormatArg> args);

// printf into a std::string; only for formats checked by FormatFitsArguments.
std::string PrintfText(const char* format, ...);

// Logs a language text that does not fit the arguments the code passes.
void LogUnfitFormat(int textNo, const std::string& format);

namespace langformat_detail {

template <typename T>
consteval FormatArg KindOf()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::string> || std::is_same_v<std::decay_t<T>, const char*> ||
                  std::is_same_v<std::decay_t<T>, char*>)
        return FormatArg::String;
    else if constexpr (std::is_pointer_v<U>)
        return FormatArg::Pointer;
    else if constexpr (std::is_floating_point_v<U>) {
        static_assert(!std::is_same_v<U, long double>, "long double is not passed to language texts");
        return FormatArg::Double;
    } else {
        static_assert(std::is_integral_v<U> || std::is_enum_v<U>, "no printf conversion for this type");
        return sizeof(U) <= sizeof(int) ? FormatArg::Int : FormatArg::Long;
    }
}

template <typename T>
auto Passed(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value.c_str();
    else if constexpr (std::is_enum_v<T>)
        return static_cast<std::underlying_type_t<T>>(value);
    else
        return value;
}

}  // namespace langformat_detail

// Language text n formatted with the arguments when its conversions fit them; otherwise the
// text unformatted (and logged), so a faulty translation never reaches printf.
template <typename... Args>
std::string FormatLangText(int n, const Args&... args)
{
    const std::string format = LangText(n);
    constexpr FormatArg kinds[sizeof...(Args) + 1] = {langformat_detail::KindOf<Args>()..., FormatArg::Int};
    CheckFormatCall(n, std::span<const FormatArg>(kinds, sizeof...(Args)));
    if (!FormatFitsArguments(format, std::span<const FormatArg>(kinds, sizeof...(Args)))) {
        LogUnfitFormat(n, format);
        return format;
    }
    return PrintfText(format.c_str(), langformat_detail::Passed(args)...);
}
