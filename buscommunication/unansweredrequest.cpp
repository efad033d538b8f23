// unansweredrequest.cpp — reporting a request that got no answer after all its repeats.
#include "buscommunication/unansweredrequest.h"

#include <mutex>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "buscommunication/requestqueuecommon.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "protocol/commandcodes.h"

namespace {
constexpr int kUnansweredCode = 215;

// The modules whose measured values or thresholds went unanswered while a window asks for them
// at each refresh: (segment byte, module).
std::mutex windowMutex;
std::set<std::pair<int, int>> reportedToWindow;

bool IsWindowRefresh(const Telegram& telegram)
{
    const std::uint8_t command = telegram.bytes[5];
    return command == Command::kMeasuredValue || command == Command::kSetThreshold;
}

// True the first time a refresh request to the module goes unanswered.
bool FirstForWindow(const Telegram& telegram)
{
    std::lock_guard lock(windowMutex);
    return reportedToWindow.emplace(telegram.bytes[3], telegram.bytes[4]).second;
}
}  // namespace

void ReportUnansweredRequest(const Telegram& telegram)
{
    const auto& b = telegram.bytes;
    if (b[5] == 0x6E && b[6] > 248)
        return;
    const bool group = IsGroupTelegram(telegram);
    if (!group && IsWindowRefresh(telegram) && !FirstForWindow(telegram))
        return;
    const std::string where = group ? fmt::format("S{} G{}", b[3], b[4]) : fmt::format("S{} M{}", b[3], b[4]);
    PostErrorMessageWithText(kError, kSessionCategory, kUnansweredCode, where, 0);
}

void ForgetWindowReports(int segment, int module)
{
    std::lock_guard lock(windowMutex);
    reportedToWindow.erase({TableSegmentByte(segment), module});
}
