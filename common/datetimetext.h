// datetimetext.h — typed date and time texts, packed firmware dates and the asctime text, as calendar times.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Seconds since 1970 of a "day.month.year" date and an "hour:minute:second" time found in
// text (each starts with the digits before the first '.' or ':'; missing numbers are 0),
// read as local standard time. -1 when the text holds no valid date.
std::int64_t ParseDateTimeText(std::string_view text);

// Seconds since 1970 of 00:00:00 local standard time of a packed date 0xYYMMDD
// (year 1990 + YY); -1 when it has none.
std::int64_t PackedDateToTime(std::int32_t packed);

// The C library's asctime text ("Mon Dec 14 09:05:00 2026" and a line break); empty when
// a field lies outside its range.
std::string FormatAscTime(const std::tm& brokenDownTime);
