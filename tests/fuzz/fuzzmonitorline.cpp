// fuzzmonitorline.cpp — arbitrary telegram areas and buffer sizes through the monitor column and the translator,
// and arbitrary records, options and a filter entry through the monitor's lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "protocol/telegram.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/monitor/monitorcolumns.h"
#include "telegramtexts/monitor/monitorlines.h"
#include "telegramtexts/monitor/monitoraddresscolumn.h"
#include "telegramtexts/telegramtext.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseFuzzFolders();
    return 0;
}

namespace {

// The same bytes as a record with any time stamp, under options and a filter entry taken from
// them; every line stays within its room and toggling the columns twice gives it back.
void FuzzMonitorLines(const std::uint8_t* data, std::size_t size)
{
    MonitorRecord record;
    std::memcpy(&record, data, std::min(size, sizeof record));
    std::uint32_t options = 0;
    std::memcpy(&options, data, std::min(size, sizeof options));
    MonitorFilterEntry filter;
    std::memcpy(&filter, data + std::min<std::size_t>(size, 4), std::min<std::size_t>(size > 4 ? size - 4 : 0, sizeof filter));
    constexpr std::uint8_t kRepeats = 3;
    MonitorLines monitor(kRepeats + 1);  // room for its records only, not the live feed's first step
    monitor.options = options;
    monitor.filters.Add(filter);
    for (std::uint8_t repeats = 0; repeats < kRepeats; ++repeats) {
        record.repeatCount = repeats;
        monitor.AddRecord(record);
    }
    const std::size_t count = monitor.lines.size();
    std::vector<std::string> before;
    for (int n = 1; n <= monitor.LineCount(); ++n) {
        std::string text = monitor.LineText(n);
        if (text.size() - MonitorLineBodyStart(text) > kMonitorLineRoom)
            __builtin_trap();
        before.push_back(std::move(text));
    }
    for (std::uint32_t bit : {MonitorOption::kDate, MonitorOption::kHex, MonitorOption::kModuleNames, MonitorOption::kAlternate})
        for (int pass = 0; pass < 2; ++pass)
            if (monitor.ChangeOption(bit, (monitor.options & bit) == 0))
                monitor.ApplyFilter();
    if ((options & MonitorOption::kGarbage) == 0 && monitor.lines.size() == count)
        for (std::size_t i = 0; i < count; ++i)
            if (monitor.LineText(static_cast<int>(i) + 1) != before[i])
                __builtin_trap();
}

}  // namespace

// Byte 0: the line size (1..256), byte 1: the flags, then up to 20 bytes of the telegram area.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzMonitorLines(data, size);
    if (size < 2)
        return 0;
    const std::size_t lineSize = static_cast<std::size_t>(data[0]) + 1;
    const std::uint8_t flags = data[1];
    Telegram telegram;
    std::copy_n(data + 2, std::min(size - 2, telegram.bytes.size()), telegram.bytes.begin());

    // Exactly sized blocks, so any write or read past them is reported.
    auto line = std::make_unique<char[]>(lineSize);
    const std::size_t used = FormatMonitorAddressColumn(line.get(), lineSize, telegram, (flags & 1) != 0);
    if (used >= lineSize || line[used] != '\0')
        __builtin_trap();
    const std::size_t areaSize = std::min<std::size_t>(size - 2, 20);
    if (areaSize > 5) {
        auto area = std::make_unique<std::uint8_t[]>(areaSize - 5);
        std::memcpy(area.get(), telegram.bytes.data() + 5, areaSize - 5);
        const DecodeContext context = GetDecodeContextByAddress(telegram.bytes[3], telegram.bytes[0], 0, telegram.bytes[4]);
        DecodeTelegramText(line.get() + used, lineSize - used, std::span(area.get(), areaSize - 5),
                           GetTelegramLength(telegram), (flags & 2) != 0, context, (flags & 4) != 0);
        if (std::strlen(line.get()) >= lineSize)
            __builtin_trap();
    }
    return 0;
}
