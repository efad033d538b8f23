// busdatetime.cpp — the date and time stamp a module sends with command 0x22.
#include "common/busdatetime.h"

#include "platform/localtime.h"

std::optional<BusDateTime> DecodeBusDateTime(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kBusDateTimeLength || bytes[0] != Command::kDateTime)
        return std::nullopt;
    BusDateTime stamp;
    stamp.byte1 = bytes[1];
    // Byte 9 carries the weekday; the calendar conversion works it out itself.
    stamp.time = LocalCalendarTime(2000 + bytes[8], bytes[7], bytes[6], bytes[5], bytes[4], bytes[3], -1);
    stamp.value7 = bytes[10] & 0x7F;
    stamp.flag = (bytes[10] & 0x80) != 0;
    return stamp;
}
