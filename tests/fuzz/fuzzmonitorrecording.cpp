// fuzzmonitorrecording.cpp — arbitrary recording files through loading, the lines and both exports.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "telegramtexts/monitor/monitorlines.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    return 0;
}

// Bytes 0-3: the options; the whole input is the file. Every whole record is loaded and shown;
// the exports carry one line end per line and never a format code of the lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t options = 0;
    std::memcpy(&options, data, std::min(size, sizeof options));
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    // Room for the file's records from the start: the live feed's large first step would cost
    // every input far more than its lines.
    MonitorLines monitor(size / kMonitorRecordBytes + 1);
    monitor.options = options;
    for (MonitorRecord& record : ReadMonitorRecords(file)) {
        ScrambleMonitorRecord(record);
        monitor.AddRecord(record, MonitorEntryFlag::kNotLive);
    }
    if (monitor.entries.Count() != size / kMonitorRecordBytes)
        __builtin_trap();
    const MonitorLineTexts lineText = [&monitor](int line) { return monitor.LineText(line); };
    const std::string text = MonitorTextExport(monitor.LineCount(), lineText);
    const std::string csv = MonitorCsvExport(monitor.LineCount(), lineText, options, {"d", "t", "h", "s", "z", "x"});
    std::size_t textEnds = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++textEnds;
    if (textEnds < monitor.lines.size() || csv.find("\r\n") == std::string::npos)
        __builtin_trap();
    return 0;
}
