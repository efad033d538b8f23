// monitorrecords.h — bus-monitor records written as hexadecimal text in tests.
#pragma once

#include <cstddef>
#include <filesystem>

#include "protocol/monitorrecord.h"

// A record seen at noon of Tuesday 7 January 2025 unless another time is given.
inline constexpr LocalTime kMonitorTestNoon{2025, 1, 2, 7, 12, 0, 0, 0};

// The telegram area from "0A 00 00 00 0B 00" (byte 0 in normal order; missing bytes are 0).
MonitorRecord MonitorRecordFromHex(const char* hex, LocalTime time = kMonitorTestNoon);

// The record as the session pushes a telegram that the request queue had repeated that often.
inline MonitorRecord Repeated(MonitorRecord record, std::uint16_t repeatCount)
{
    record.repeatCount = repeatCount;
    return record;
}

// The n-th of a run of acknowledgements between modules 10 and 11, a millisecond apart from noon on.
MonitorRecord NumberedMonitorRecord(std::size_t n);
// A recording file of the first `count` numbered records, scrambled as the program stores them.
void WriteMonitorRecordingFile(const std::filesystem::path& path, std::size_t count);
