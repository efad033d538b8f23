// datetimestamp.cpp — the date-time stamp of the error logs.
#include "common/datetimestamp.h"

#include <fmt/format.h>

std::string FormatDateTimeStamp(const LocalTime& time)
{
    return fmt::format("{:02}.{:02}.{:4} {:02}:{:02}:{:02} ", time.day, time.month, time.year,
                       time.hour, time.minute, time.second);
}
