// datetimestamp.h — the date-time stamp that opens every line of the error logs.
#pragma once

#include <string>

#include "platform/localtime.h"

// "dd.mm.yyyy hh:mm:ss " with the trailing blank, e.g. "05.03.2024 07:08:09 ".
std::string FormatDateTimeStamp(const LocalTime& time);
