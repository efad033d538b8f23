// monitorrecords.cpp — bus-monitor records from hexadecimal text.
#include "tests/support/monitorrecords.h"

#include <algorithm>
#include <vector>

#include "tests/support/hexbytes.h"

MonitorRecord MonitorRecordFromHex(const char* hex, LocalTime time)
{
    MonitorRecord record;
    record.time = time;
    const std::vector<std::uint8_t> bytes = HexBytes(hex);
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.telegram.bytes.size()), record.telegram.bytes.begin());
    return record;
}
