// decimaltext.h — reading decimal numbers typed by the user and printing them without needless decimals.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The number at the start of text after blanks, as strtod reads it but independent of the
// locale: a sign, digits with '.' as decimal point, an exponent, "inf" or "nan".
// `used` receives the characters read, blanks included. No number: std::nullopt.
std::optional<double> ReadLeadingNumber(std::string_view text, std::size_t* used = nullptr);

// x with two decimals when its hundredths matter, one when its tenths do, else none
// (0.25 -> "0.25", 1.4 -> "1.4", -2.0 -> "-2").
std::string FormatTrimmedDecimals(double x);

// x truncated toward zero and held to the range of int; NaN gives 0.
int TruncateToInt(double x);
