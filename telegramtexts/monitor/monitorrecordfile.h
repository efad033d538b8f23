// monitorrecordfile.h — the bus monitor's recording files: scrambled 36-byte records, their names, and the text and CSV exports of the lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/localtime.h"
#include "protocol/monitorrecord.h"

// XORs every stored byte of the record (its first kMonitorRecordBytes) with the program's own
// 36-byte key: obfuscation that keeps a recording from being read as plain bytes, not
// protection. Its own inverse.
void ScrambleMonitorRecord(MonitorRecord& record);

// "BM_2025_01_07_09h05m.bmo" for that local time.
std::string MakeDefaultRecordingName(const LocalTime& time);

// The whole records of a file's bytes as stored (still scrambled), without repeat counts; a
// record cut short at the end is ignored.
std::vector<MonitorRecord> ReadMonitorRecords(std::string_view bytes);

// False when the record's time stamp cannot have come from a clock: a file with such a record
// is no recording. Loose where the coupler's own records are (its milliseconds and weekday).
bool HasPossibleTime(const MonitorRecord& record);

// The headings of the CSV export, in the order of its cells.
struct MonitorCsvHeadings {
    std::string date, time, hex, source, target, text;
};

// The text of line n (from 1 to the count) as the list shows it, format codes and all.
using MonitorLineTexts = std::function<std::string(int line)>;

// The lines as shown, without their format codes: UTF-8 byte-order mark, then one line each,
// ended by CR LF.
std::string MonitorTextExport(int lineCount, const MonitorLineTexts& lineText);
// The same in parts, for a save that writes it block by block: the head, and one line's row.
std::string MonitorTextExportHead();
void AppendMonitorTextRow(std::string& out, const std::string& line);
// Byte-order mark, a heading row and one row per line, cut at the column places that the
// options (date 0x100, hex 0x40, module names 0x8) give every line. Cells end with ";"; a cell
// holding ";" or a quote is quoted. Rows end CR LF.
std::string MonitorCsvExport(int lineCount, const MonitorLineTexts& lineText, std::uint32_t options,
                             const MonitorCsvHeadings& headings);
// The same in parts: the head (byte-order mark and heading row), and one line's row.
std::string MonitorCsvExportHead(std::uint32_t options, const MonitorCsvHeadings& headings);
void AppendMonitorCsvRow(std::string& out, const std::string& line, std::uint32_t options);
// A record's stored bytes (the first kMonitorRecordBytes), as a recording file holds them.
void AppendMonitorRecordBytes(std::string& out, const MonitorRecord& record);
