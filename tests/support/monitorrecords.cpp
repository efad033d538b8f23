// monitorrecords.cpp — bus-monitor records from hexadecimal text.
#include "tests/support/monitorrecords.h"

#include <algorithm>
#include <string>
#include <vector>

#include "telegramtexts/monitor/monitorrecordfile.h"
#include "tests/support/filetext.h"
#include "tests/support/hexbytes.h"

// Builds monitor records from hexadecimal text and recording files from a numbered run of them.
// The number goes only into the time stamp, the telegram being the same throughout, so a test can
// recognise a record by its time.
MonitorRecord MonitorRecordFromHex(const char* hex, LocalTime time)
{
    MonitorRecord record;
    record.time = time;
    const std::vector<std::uint8_t> bytes = HexBytes(hex);
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.telegram.bytes.size()), record.telegram.bytes.begin());
    return record;
}

MonitorRecord NumberedMonitorRecord(std::size_t n)
{
    LocalTime time = kMonitorTestNoon;
    // Record 3661001 is stamped 13:01:01.001; the hour goes from 23 back to 12, so the times
    // repeat after 43200000 records.
    time.hour = static_cast<std::uint16_t>(12 + n / 3600000 % 12);
    time.minute = static_cast<std::uint16_t>(n / 60000 % 60);
    time.second = static_cast<std::uint16_t>(n / 1000 % 60);
    time.millisecond = static_cast<std::uint16_t>(n % 1000);
    return MonitorRecordFromHex("0A 00 00 00 0B 00", time);
}

void WriteMonitorRecordingFile(const std::filesystem::path& path, std::size_t count)
{
    std::string bytes;
    bytes.reserve(count * kMonitorRecordBytes);
    for (std::size_t n = 0; n < count; ++n) {
        // Scrambling changes the record in place, so each round builds its own before the raw
        // bytes are appended.
        MonitorRecord record = NumberedMonitorRecord(n);
        ScrambleMonitorRecord(record);
        bytes.append(reinterpret_cast<const char*>(&record), kMonitorRecordBytes);
    }
    WriteFileText(path, bytes);
}
