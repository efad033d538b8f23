// trafficline.cpp — the traffic line's words and figures.
#include "ui/trafficline.h"

#include <cstdint>

#include "buscommunication/sessionbase.h"
#include "common/langformat.h"
#include "common/textnumbers.h"

// Formats a session's counters as two lines of text, with the connected time cut down to whole
// seconds.
std::string TrafficLine(const SessionStatistics& stats)
{
    const int seconds = static_cast<int>(stats.connectedForMs / 1000);
    // 3599 s gives 59 and 59; 3600 s gives 1, 0 and 0.
    const std::string time = seconds < 3600 ? FormatLangText(Text::kMinS, seconds / 60, seconds % 60)
                                            : FormatLangText(Text::kHMinS, seconds / 3600, seconds / 60 % 60, seconds % 60);
    const std::uint32_t count = stats.receivedCount;
    // Without telegrams the share is 0, which avoids dividing by zero; 3 failures in 200 give 1.5.
    const double failedPercent = count == 0 ? 0.0 : stats.failedCount * 100.0 / count;
    return FormatLangText(Text::kTelegramsIn, count, time) + "\n" +
           FormatLangText(Text::kPerSecondFailed, stats.averageRate, stats.failedCount, failedPercent);
}
