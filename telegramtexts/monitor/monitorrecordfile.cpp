// monitorrecordfile.cpp — scrambling, names and exports of the bus monitor's recordings.
#include "telegramtexts/monitor/monitorrecordfile.h"

#include <array>
#include <cstring>

#include <fmt/format.h>

#include "common/csvfield.h"

#include "telegramtexts/monitor/monitorcolumns.h"
#include "telegramtexts/monitor/monitorfilter.h"
#include "telegramtexts/monitor/monitorlines.h"

namespace {

// Files written with one key are read only with the same key: never change these bytes.
constexpr std::array<std::uint8_t, kMonitorRecordBytes> kRecordKey = {
    0x4B, 0x93, 0x1E, 0xD7, 0x62, 0xA8, 0x35, 0xF1, 0x0C, 0x7E, 0xB4, 0x59,
    0xE2, 0x27, 0x9D, 0x60, 0xC3, 0x18, 0x8F, 0x4A, 0xF6, 0x31, 0xAD, 0x72,
    0x05, 0xDB, 0x6E, 0x94, 0x3F, 0xB8, 0x51, 0xEC, 0x29, 0x86, 0x13, 0xCA,
};

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kExportLineEnd = "\r\n";

// Byte places of the line layout the CSV cells are cut at.
constexpr std::size_t kCsvDateBytes = 10;
constexpr std::size_t kCsvTimeBytes = 12;
constexpr std::size_t kCsvHexSkip = 3;     // the direction mark
constexpr std::size_t kCsvHexBytes = 61;
constexpr std::size_t kCsvNarrowAddress = 11;
constexpr std::size_t kCsvWideAddress = 32;
// Target starts count from the start of the source cell, text starts from the start of the target
// cell.
constexpr std::size_t kCsvNarrowTargetStart = 15;
constexpr std::size_t kCsvWideTargetStart = 36;
constexpr std::size_t kCsvNarrowTextStart = 12;
constexpr std::size_t kCsvWideTextStart = 33;

// Bytes after the first of a UTF-8 character have 10 as their top two bits: of C3 A9, only A9
// passes.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The cell [begin, end) of the text, both ends moved onto character starts so no cell holds
// half a character; trailing spaces dropped.
std::string_view CsvCellBytes(std::string_view text, std::size_t begin, std::size_t end)
{
    // Clamping the end first keeps the reads below inside the text; a cell that starts beyond a
    // short line comes out empty.
    end = std::min(end, text.size());
    while (begin < end && IsUtf8Continuation(text[begin]))
        ++begin;
    // The end steps back to the first byte of a character it would split: with a character at
    // bytes 9 and 10, an end of 10 becomes 9.
    while (end > begin && end < text.size() && IsUtf8Continuation(text[end]))
        --end;
    if (begin >= end)
        return {};
    std::string_view cell = text.substr(begin, end - begin);
    while (!cell.empty() && cell.back() == ' ')
        cell.remove_suffix(1);
    return cell;
}

// `place` runs along the line and moves on by a column's full width, not by the bytes cut from it.
// The options must be those the line was made with, or each later cell is cut at the wrong place.
void AppendCsvRow(std::string& out, std::string_view text, std::uint32_t options)
{
    std::size_t place = 0;
    if ((options & MonitorOption::kDate) != 0) {
        AppendCsvField(out, CsvCellBytes(text, 0, kCsvDateBytes));
        place = kMonitorDateWidth;
    }
    AppendCsvField(out, CsvCellBytes(text, place, place + kCsvTimeBytes));
    place += kMonitorTimeWidth;
    if ((options & MonitorOption::kHex) != 0) {
        AppendCsvField(out, CsvCellBytes(text, place + kCsvHexSkip, place + kCsvHexSkip + kCsvHexBytes));
        place += kMonitorHexWidth;
    }
    // Counted from the source cell's start, the narrow layout has the source at 0 to 10, the
    // target at 15 to 25 and the text from 27; the wide one has them at 0 to 31, 36 to 67 and from
    // 69.
    const bool wide = (options & MonitorOption::kModuleNames) != 0;
    const std::size_t width = wide ? kCsvWideAddress : kCsvNarrowAddress;
    AppendCsvField(out, CsvCellBytes(text, place, place + width));
    const std::size_t target = place + (wide ? kCsvWideTargetStart : kCsvNarrowTargetStart);
    AppendCsvField(out, CsvCellBytes(text, target, target + width));
    const std::size_t rest = target + (wide ? kCsvWideTextStart : kCsvNarrowTextStart);
    AppendCsvField(out, CsvCellBytes(text, rest, text.size()));
    out += kExportLineEnd;
}

// The stored bytes of a record go in field by field: the repeat count behind them stays.
void SetStoredBytes(MonitorRecord& record, const void* bytes)
{
    std::memcpy(&record.time, bytes, sizeof record.time);
    std::memcpy(&record.telegram, static_cast<const char*>(bytes) + sizeof record.time, sizeof record.telegram);
}

// The view points into the line, so the line has to outlive its use.
std::string_view LineBody(const std::string& line)
{
    return std::string_view(line).substr(MonitorLineBodyStart(line));
}

}  // namespace

// The key starts again with each record, so one can be restored without those before it. XOR twice
// gives the byte back: 0x12 with a key byte 0x0F becomes 0x1D, and 0x1D with 0x0F is 0x12 again.
void ScrambleMonitorRecord(MonitorRecord& record)
{
    std::array<std::uint8_t, kMonitorRecordBytes> bytes;
    std::memcpy(bytes.data(), &record, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= kRecordKey[i];
    SetStoredBytes(record, bytes.data());
}

// The name stops at the minute, so two recordings begun within the same minute get the same one.
std::string MakeDefaultRecordingName(const LocalTime& time)
{
    return fmt::format("BM_{:4d}_{:02d}_{:02d}_{:02d}h{:02d}m.bmo", time.year, time.month, time.day, time.hour,
                       time.minute);
}

std::vector<MonitorRecord> ReadMonitorRecords(std::string_view bytes)
{
    // The division rounds down: 100 bytes give two records, and the last 28 are left out.
    std::vector<MonitorRecord> records(bytes.size() / kMonitorRecordBytes);
    for (std::size_t i = 0; i < records.size(); ++i)
        SetStoredBytes(records[i], bytes.data() + i * kMonitorRecordBytes);
    return records;
}

// To be asked after un-scrambling, since it judges the plain fields. Month and day have no lower
// bound here, so a zero passes, and so does second 60.
bool HasPossibleTime(const MonitorRecord& record)
{
    // The coupler dates its records from the year 2000 and one byte on.
    constexpr int kFirstYear = 1970;
    constexpr int kLastYear = 2000 + 255;
    const LocalTime& t = record.time;
    return t.year >= kFirstYear && t.year <= kLastYear && t.month <= 12 && t.day <= 31 && t.hour <= 23 &&
           t.minute <= 59 && t.second <= 60;
}

std::string MonitorTextExportHead() { return std::string(kUtf8ByteOrderMark); }

void AppendMonitorTextRow(std::string& out, const std::string& line)
{
    out += LineBody(line);
    out += kExportLineEnd;
}

std::string MonitorTextExport(int lineCount, const MonitorLineTexts& lineText)
{
    std::string out = MonitorTextExportHead();
    // Lines are asked for one at a time from 1; a count of zero leaves just the byte-order mark.
    for (int n = 1; n <= lineCount; ++n)
        AppendMonitorTextRow(out, lineText(n));
    return out;
}

// The headings follow the cell order of AppendCsvRow, and both leave out date and hex by the same
// option bits: head and rows need the same options to line up.
std::string MonitorCsvExportHead(std::uint32_t options, const MonitorCsvHeadings& headings)
{
    std::string out(kUtf8ByteOrderMark);
    if ((options & MonitorOption::kDate) != 0)
        out += headings.date + ";";
    out += headings.time + ";";
    if ((options & MonitorOption::kHex) != 0)
        out += headings.hex + ";";
    out += fmt::format("{};{};{}", headings.source, headings.target, headings.text);
    out += kExportLineEnd;
    return out;
}

void AppendMonitorCsvRow(std::string& out, const std::string& line, std::uint32_t options)
{
    AppendCsvRow(out, LineBody(line), options);
}

std::string MonitorCsvExport(int lineCount, const MonitorLineTexts& lineText, std::uint32_t options,
                             const MonitorCsvHeadings& headings)
{
    std::string out = MonitorCsvExportHead(options, headings);
    for (int n = 1; n <= lineCount; ++n)
        AppendMonitorCsvRow(out, lineText(n), options);
    return out;
}

// Copies the record as it stands in memory, so it must be scrambled beforehand if the file is to
// hold it that way. The repeat count lies behind these bytes and is not written.
void AppendMonitorRecordBytes(std::string& out, const MonitorRecord& record)
{
    out.append(reinterpret_cast<const char*>(&record), kMonitorRecordBytes);
}
