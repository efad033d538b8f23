// unansweredrequest.cpp — reporting a request that got no answer after all its repeats.
#include "buscommunication/unansweredrequest.h"

#include <fmt/format.h>

#include "buscommunication/requestqueuecommon.h"
#include "common/errormessage.h"
#include "common/errorpost.h"

namespace {
constexpr int kUnansweredCode = 215;
}  // namespace

void ReportUnansweredRequest(const Telegram& telegram)
{
    const auto& b = telegram.bytes;
    if (b[5] == 0x6E && b[6] > 248)
        return;
    const std::string where =
        IsGroupTelegram(telegram) ? fmt::format("S{} G{}", b[3], b[4]) : fmt::format("S{} M{}", b[3], b[4]);
    PostErrorMessageWithText(kError, kSessionCategory, kUnansweredCode, where, 0);
}
